#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// A stable radix sort of signed 32-bit keys that only permutes a rank array. The ranks carry over from
// one sort to the next (while the count stays), so sorting by several keys in turn orders by the last key
// with ties broken by the earlier ones. Already ordered keys and bytes equal in every key cost no pass.
class RankSorter
{
public:
    RankSorter();
    void Sort(const int32_t* keys, uint32_t count);
    // Key indices in sorted order.
    const uint32_t* GetRanks() const { return m_Ranks.data(); }

private:
    dynamic_array<uint32_t> m_Ranks;
    dynamic_array<uint32_t> m_Ranks2;
    uint32_t m_Histogram[4][256];
    uint32_t m_Offsets[256];
};
