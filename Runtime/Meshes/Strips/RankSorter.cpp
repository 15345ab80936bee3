/*
 * Sorts by counting bytes: one sweep over the keys fills four histograms, then up to four passes,
 * lowest byte first, redistribute the ranks. The keys are never moved, and the two rank arrays
 * swap roles after each pass made.
 */
#include "Runtime/Meshes/Strips/RankSorter.h"

#include <cstring>

RankSorter::RankSorter() : m_Ranks(kMemTempAlloc), m_Ranks2(kMemTempAlloc)
{
}

void RankSorter::Sort(const int32_t* keys, uint32_t count)
{
    // Only a change of count resets the ranks. An unrelated sort of the same size starts from the
    // old order, which then decides ties.
    if (count != m_Ranks.size())
    {
        m_Ranks.resize_uninitialized(count);
        m_Ranks2.resize_uninitialized(count);
        for (uint32_t i = 0; i < count; ++i)
            m_Ranks[i] = i;
    }
    if (count == 0)
        return;

    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    bool ordered = true;
    int32_t previous = keys[m_Ranks[0]];
    for (uint32_t i = 0; i < count; ++i)
    {
        // Order is tested through the ranks, while the histograms read the keys directly, since
        // counts do not depend on order.
        const int32_t key = keys[m_Ranks[i]];
        ordered = ordered && key >= previous;
        previous = key;
        const uint32_t bits = uint32_t(keys[i]);
        ++m_Histogram[0][bits & 0xFF];
        ++m_Histogram[1][(bits >> 8) & 0xFF];
        ++m_Histogram[2][(bits >> 16) & 0xFF];
        ++m_Histogram[3][bits >> 24];
    }
    if (ordered)
        return;

    for (int pass = 0; pass < 4; ++pass)
    {
        const uint32_t* histogram = m_Histogram[pass];
        const int shift = pass * 8;
        if (histogram[(uint32_t(keys[0]) >> shift) & 0xFF] == count)
            continue;
        if (pass < 3)
        {
            m_Offsets[0] = 0;
            for (int b = 1; b < 256; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
        }
        else
        {
            // The top byte carries the sign: negative keys go first.
            m_Offsets[128] = 0;
            for (int b = 129; b < 256; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
            // Bucket 0 starts where bucket 255 ends, so -1 (top byte 0xFF) lands before 0.
            m_Offsets[0] = m_Offsets[255] + histogram[255];
            for (int b = 1; b < 128; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
        }
        // Taking the ranks in their present order keeps equal bytes in the order of the earlier
        // passes.
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t rank = m_Ranks[i];
            m_Ranks2[m_Offsets[(uint32_t(keys[rank]) >> shift) & 0xFF]++] = rank;
        }
        m_Ranks.swap(m_Ranks2);
    }
}
