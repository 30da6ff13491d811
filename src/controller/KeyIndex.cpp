#include "controller/KeyIndex.h"

namespace {

// Rows longer than any style yields are left to the linear scan.
const u32 kMaxIndexed = 4096;

// At most half the slots in use keeps the probe sequences short.
u32 slotBits(u32 p_nKeys) {
    u32 nBits = 4;
    while ((1u << nBits) < 2 * p_nKeys) ++nBits;
    return nBits;
}

}  // namespace

KeyIndex::KeyIndex(const keycmd* p_pMap, u32 p_nMapRows, KeyVal* const* p_ppRows, u32 p_nPairs)
    : m_pMap(p_pMap),
      m_nMapRows(p_pMap && p_nMapRows <= kMaxIndexed ? p_nMapRows : 0),
      m_ppRows(p_ppRows && p_ppRows[0] && p_nPairs <= kMaxIndexed ? p_ppRows : nullptr),
      m_nPairs(m_ppRows ? p_nPairs : 0) {
    const u32 nBits = slotBits(m_nMapRows + m_nPairs);
    m_nShift = 32 - nBits;
    m_vecSlots.assign((size_t)1 << nBits, Slot{0, -1, -1});
    for (u32 i = 0; i < m_nMapRows; ++i) {
        Slot& stSlot = claim(p_pMap[i].key);
        if (stSlot.nMapRow < 0) stSlot.nMapRow = (int)i;
    }
    for (u32 i = 0; i < m_nPairs; ++i) {
        Slot& stSlot = claim(m_ppRows[0][i].key);
        if (stSlot.nPlace < 0) stSlot.nPlace = (int)i;
    }
}

size_t KeyIndex::home(u32 p_nKey) const {
    // Fibonacci hashing spreads the small, clustered key numbers.
    return (size_t)((p_nKey * 2654435769u) >> m_nShift);
}

KeyIndex::Slot& KeyIndex::claim(u32 p_nKey) {
    const size_t nMask = m_vecSlots.size() - 1;
    for (size_t i = home(p_nKey);; i = (i + 1) & nMask) {
        Slot& stSlot = m_vecSlots[i];
        if (stSlot.empty()) stSlot.nKey = p_nKey;
        if (stSlot.nKey == p_nKey) return stSlot;
    }
}

const KeyIndex::Slot& KeyIndex::slot(u32 p_nKey) const {
    const size_t nMask = m_vecSlots.size() - 1;
    for (size_t i = home(p_nKey);; i = (i + 1) & nMask) {
        const Slot& stSlot = m_vecSlots[i];
        if (stSlot.empty() || stSlot.nKey == p_nKey) return stSlot;
    }
}
