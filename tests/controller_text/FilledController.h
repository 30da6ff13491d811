// A controller whose rows, work array and key-command map are filled by hand,
// as init would leave them, without the style and the files init needs.
#ifndef FILLEDCONTROLLER_H
#define FILLEDCONTROLLER_H

#include <memory>
#include <string>
#include <vector>

#include "ControllerPeer.h"
#include "ISensorController.h"
#include "SensorTest.h"
#include "sensor.h"

class FilledControllerTest : public SensorTest {
  protected:
    static constexpr u32 kSchemeSum = 2;

    void SetUp() override {
        SensorTest::SetUp();
        g_stSysConf.nSchemeSum = kSchemeSum;
        ctrl = std::make_unique<ISensorController>();
        ASSERT_EQ(ctrl->buildKeyCmdMap(), SNS_SUCCESS);
        fillRows(defaultRow());
    }

    void TearDown() override {
        ISensorControllerPeer peer(*ctrl);
        ctrl->releaseKeyCmdMap();
        peer.rows() = nullptr;
        peer.work() = nullptr;
        peer.factory() = nullptr;
        peer.keyValSum() = 0;
        ctrl.reset();
        g_stSysConf.szUIStyle = nullptr;
        g_stSysConf.pstLanguage = nullptr;
        g_stSysConf.nLanguageSum = 0;
        SensorTest::TearDown();
    }

    // Scheme keys first, as in every row, then a few plain ISP keys.
    static std::vector<KeyVal> defaultRow() {
        return {{8000, 1}, {8001, 0},  {8002, 0}, {8003, 23}, {8004, 59},
                {34, 50},  {2337, 60}, {2321, 4}, {16, 0},    {1536, 0}};
    }

    // Every scheme and the factory row get `row`; scheme 0 is in force.
    void fillRows(const std::vector<KeyVal>& row) {
        u32 sum = (u32)row.size();
        block.clear();
        for (u32 i = 0; i <= kSchemeSum; ++i) block.insert(block.end(), row.begin(), row.end());
        rowPtrs.assign(kSchemeSum + 1, nullptr);
        for (u32 i = 0; i <= kSchemeSum; ++i) rowPtrs[i] = block.data() + i * sum;
        work.assign(sum, KeyVal{0, 0});
        ISensorControllerPeer peer(*ctrl);
        peer.rows() = rowPtrs.data();
        peer.work() = work.data();
        peer.factory() = rowPtrs[kSchemeSum];
        peer.keyValSum() = sum;
        peer.curScheme() = 0;
    }

    // Value of `key` in row `scheme`; 0xDEADBEEF when the row lacks it.
    u32 stored(u32 scheme, u32 key) const {
        u32 sum = (u32)(block.size() / (kSchemeSum + 1));
        for (u32 i = 0; i < sum; ++i)
            if (rowPtrs[scheme][i].key == key) return rowPtrs[scheme][i].value;
        return 0xDEADBEEFu;
    }

    std::unique_ptr<ISensorController> ctrl;
    std::vector<KeyVal> block;
    std::vector<KeyVal*> rowPtrs;
    std::vector<KeyVal> work;
};

#endif
