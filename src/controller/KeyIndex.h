// Where each key sits: its row of the key-command map and its place in the
// parameter rows, which all hold the same keys in the same order. Built with
// the map, so that looking a key up costs the same for 85 rows as for one.
#ifndef KEYINDEX_H
#define KEYINDEX_H

#include <stdint.h>

#include <vector>

#include "ISensorController.h"

class KeyIndex {
  public:
    // The first map row and the first row place of every key, as the linear
    // scans find them. Rows may be null (none yet): only the map is indexed.
    KeyIndex(const keycmd* p_pMap, u32 p_nMapRows, KeyVal* const* p_ppRows, u32 p_nPairs);

    // True when built for exactly this table and row count.
    bool coversMap(const keycmd* p_pMap, u32 p_nMapRows) const {
        return p_pMap == m_pMap && p_nMapRows == m_nMapRows;
    }
    bool coversRows(KeyVal* const* p_ppRows, u32 p_nPairs) const {
        return m_ppRows && p_ppRows == m_ppRows && p_nPairs == m_nPairs;
    }
    // -1 when the key is not there.
    int mapRow(u32 p_nKey) const { return find(m_stMap, p_nKey); }
    int place(u32 p_nKey) const { return find(m_stRows, p_nKey); }

  private:
    // One open-addressing table of row numbers; the keys are read from the
    // rows themselves, so that the index stays a small part of the heap.
    struct Table {
        size_t nFirst;
        u32 nBits;
    };

    u32 keyAt(const Table& p_stTable, u32 p_nRow) const;
    // The slot that holds the key's row, or the empty slot where it would go.
    size_t probe(const Table& p_stTable, u32 p_nKey) const;
    void insert(const Table& p_stTable, u32 p_nRow);
    int find(const Table& p_stTable, u32 p_nKey) const;

    const keycmd* m_pMap;
    u32 m_nMapRows;
    KeyVal* const* m_ppRows;
    u32 m_nPairs;
    Table m_stMap;
    Table m_stRows;
    std::vector<uint16_t> m_vecSlots;
};

// The first row of the map with the key, through the index when it covers
// the map (else by a scan); -1, with a report, when there is none.
int keyCmdRow(const KeyIndex* p_pIndex, const keycmd* p_pKeyCmdMap, u32 p_nKey);

#endif
