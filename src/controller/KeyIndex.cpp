#include "controller/KeyIndex.h"

namespace {

// Rows longer than any style yields are left to the linear scan; the rest
// fit a slot's 16 bits.
const u32 kMaxIndexed = 4096;
const uint16_t kEmpty = 0xFFFF;

// At most three quarters of the slots in use keeps the probe sequences short.
u32 slotBits(u32 p_nKeys) {
    u32 nBits = 3;
    while ((1u << nBits) * 3 < 4 * p_nKeys) ++nBits;
    return nBits;
}

}  // namespace

KeyIndex::KeyIndex(const keycmd* p_pMap, u32 p_nMapRows, KeyVal* const* p_ppRows, u32 p_nPairs)
    : m_pMap(p_pMap),
      m_nMapRows(p_pMap && p_nMapRows <= kMaxIndexed ? p_nMapRows : 0),
      m_ppRows(p_ppRows && p_ppRows[0] && p_nPairs <= kMaxIndexed ? p_ppRows : nullptr),
      m_nPairs(m_ppRows ? p_nPairs : 0),
      m_stMap{0, slotBits(m_nMapRows)},
      m_stRows{(size_t)1 << m_stMap.nBits, slotBits(m_nPairs)},
      m_vecSlots(m_stRows.nFirst + ((size_t)1 << m_stRows.nBits), kEmpty) {
    for (u32 i = 0; i < m_nMapRows; ++i) insert(m_stMap, i);
    for (u32 i = 0; i < m_nPairs; ++i) insert(m_stRows, i);
}

u32 KeyIndex::keyAt(const Table& p_stTable, u32 p_nRow) const {
    return &p_stTable == &m_stMap ? m_pMap[p_nRow].key : m_ppRows[0][p_nRow].key;
}

size_t KeyIndex::probe(const Table& p_stTable, u32 p_nKey) const {
    const size_t nMask = ((size_t)1 << p_stTable.nBits) - 1;
    // Fibonacci hashing spreads the small, clustered key numbers.
    for (size_t i = (p_nKey * 2654435769u) >> (32 - p_stTable.nBits);; i = (i + 1) & nMask) {
        const uint16_t nRow = m_vecSlots[p_stTable.nFirst + i];
        if (kEmpty == nRow || keyAt(p_stTable, nRow) == p_nKey) return p_stTable.nFirst + i;
    }
}

void KeyIndex::insert(const Table& p_stTable, u32 p_nRow) {
    // A key already there keeps its first row.
    const size_t nSlot = probe(p_stTable, keyAt(p_stTable, p_nRow));
    if (kEmpty == m_vecSlots[nSlot]) m_vecSlots[nSlot] = (uint16_t)p_nRow;
}

int KeyIndex::find(const Table& p_stTable, u32 p_nKey) const {
    const uint16_t nRow = m_vecSlots[probe(p_stTable, p_nKey)];
    return kEmpty == nRow ? -1 : nRow;
}
