// The map lookup and the cache accesses answer from an index; their answers
// must be those of a scan from the first row, for every key there is.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "ParamsFixture.h"

namespace {

class KeyIndexTest : public ParamsTest {
  protected:
    // The first map row with the key, or -1.
    int scanMap(u32 p_nKey) {
        for (u32 i = 0; i < g_nKeyCmdNum; ++i)
            if (peer.keyCmdMap()[i].key == p_nKey) return (int)i;
        return -1;
    }
    int scanRow(u32 p_nRow, u32 p_nKey) {
        for (u32 i = 0; i < peer.keyValSum(); ++i)
            if (peer.rows()[p_nRow][i].key == p_nKey) return (int)i;
        return -1;
    }

    void expectScanResults(u32 p_nKey) {
        keycmd stOut, stExpected;
        memset(&stOut, 'x', sizeof(stOut));
        memset(&stExpected, 'x', sizeof(stExpected));
        int nRow = scanMap(p_nKey);
        if (nRow >= 0) {
            const keycmd& stRow = peer.keyCmdMap()[nRow];
            stExpected.key = stRow.key;
            stExpected.ia_cmd = stRow.ia_cmd;
            stExpected.func = stRow.func;
            memcpy(stExpected.key_name, stRow.key_name, strlen(stRow.key_name) + 1);
            memcpy(stExpected.func_name, stRow.func_name, strlen(stRow.func_name) + 1);
        }
        ASSERT_EQ(nRow, ctrl.findFromKeyCmdMap(peer.keyCmdMap(), p_nKey, stOut)) << p_nKey;
        ASSERT_EQ(0, memcmp(&stExpected, &stOut, sizeof(stOut))) << p_nKey;

        for (u32 nScheme = 0; nScheme <= kSchemeSum; ++nScheme) {
            int nPlace = scanRow(nScheme, p_nKey);
            u32 nValue = 0xABCD;
            ASSERT_EQ(nPlace, ctrl.getKeyValFromCache(nScheme, p_nKey, nValue))
                << p_nKey << " row " << nScheme;
            ASSERT_EQ(nPlace >= 0 ? peer.rows()[nScheme][nPlace].value : 0xABCD, nValue)
                << p_nKey << " row " << nScheme;
            ASSERT_EQ(nPlace, ctrl.setKeyValToCache(nScheme, p_nKey, p_nKey ^ 0x5A5A, true))
                << p_nKey << " row " << nScheme;
            if (nPlace >= 0) {
                ASSERT_EQ(p_nKey ^ 0x5A5A, peer.rows()[nScheme][nPlace].value);
            }
        }
    }
};

// Every map key and more in a row of another order, with a key twice (the
// first place wins) and keys the map does not have.
TEST_F(KeyIndexTest, AnswersAsTheScansForEveryKeyPresentOrNot) {
    std::vector<KeyVal> vecRow = {{8000, 1}, {8001, 0}, {8002, 0}, {8003, 23}, {8004, 59}};
    for (u32 i = KEY_CMD_MAP_ROWS; i-- > 0;) vecRow.push_back({peer.keyCmdMap()[i].key, i});
    for (u32 nKey : {34u, 9999u, 0u, 83u, 0xFFFFFFFFu, 34u}) vecRow.push_back({nKey, nKey + 1});
    setRows(vecRow);
    for (u32 nKey = 0; nKey <= 9000; ++nKey) expectScanResults(nKey);
    for (u32 nKey : {0x7FFFFFFFu, 0x80000000u, 0x80000022u, 0xFFFFFFFEu, 0xFFFFFFFFu})
        expectScanResults(nKey);
}

// Rows laid out after the map, or a count changed since, are still searched.
TEST_F(KeyIndexTest, AnswersAsTheScansForRowsAndCountsItWasNotBuiltFor) {
    const std::vector<KeyVal> vecRow = {{8000, 1},  {8001, 0}, {8002, 0}, {8003, 23},
                                        {8004, 59}, {2337, 1}, {9999, 2}};
    setRows(vecRow);
    peer.keyValSum() = 6;
    expectScanResults(9999);
    expectScanResults(2337);
    peer.keyValSum() = 7;
    g_nKeyCmdNum = 4;
    expectScanResults(96);
    expectScanResults(34);
    g_nKeyCmdNum = KEY_CMD_MAP_ROWS;
}

}  // namespace
