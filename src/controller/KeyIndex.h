// Where each key sits: its row of the key-command map and its place in the
// parameter rows, which all hold the same keys in the same order. Built with
// the map, so that looking a key up costs the same for 85 rows as for one.
#ifndef KEYINDEX_H
#define KEYINDEX_H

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
    int mapRow(u32 p_nKey) const { return slot(p_nKey).nMapRow; }
    int place(u32 p_nKey) const { return slot(p_nKey).nPlace; }

  private:
    struct Slot {
        u32 nKey;
        int nMapRow;
        int nPlace;
        bool empty() const { return nMapRow < 0 && nPlace < 0; }
    };

    Slot& claim(u32 p_nKey);
    const Slot& slot(u32 p_nKey) const;
    size_t home(u32 p_nKey) const;

    const keycmd* m_pMap;
    u32 m_nMapRows;
    KeyVal* const* m_ppRows;
    u32 m_nPairs;
    u32 m_nShift;
    std::vector<Slot> m_vecSlots;
};

#endif
