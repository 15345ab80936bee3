/*
 * Inserts queued pairs into their categories in one pass instead of shifting the arrays for each
 * addition. AddPending leaves the arrays and category ends untouched, so indices stay valid during
 * a walk; MergePending then counts the additions, opens gaps, fills them and empties the queue.
 */
#include "Runtime/GfxDevice/CategorizedPairList.h"

CategorizedPairList::CategorizedPairList(MemLabelIdentifier label)
    : m_First(label), m_Second(label), m_CategoryEnd(), m_Pending(label)
{
}

void CategorizedPairList::AddPending(int category, int32_t a, int32_t b)
{
    if (category < 0 || category >= kCategoryCount)
        return;
    m_Pending.push_back(Pending{category, a, b});
}

void CategorizedPairList::MergePending()
{
    if (m_Pending.empty())
        return;
    size_t added[kCategoryCount] = {};
    for (const Pending& pending : m_Pending)
        ++added[pending.category];

    const size_t oldCount = m_First.size();
    const size_t newCount = oldCount + m_Pending.size();
    m_First.resize_initialized(newCount, 0);
    m_Second.resize_initialized(newCount, 0);

    // Each category moves up by what the categories before it gained; walking from the end backwards
    // never overwrites an entry that has yet to move.
    size_t shift[kCategoryCount];
    size_t before = 0;
    for (int c = 0; c < kCategoryCount; ++c)
    {
        shift[c] = before;
        before += added[c];
    }
    for (int c = kCategoryCount - 1; c > 0; --c)
    {
        if (shift[c] == 0)
            continue;
        for (size_t i = m_CategoryEnd[c]; i-- > m_CategoryEnd[c - 1];)
        {
            m_First[i + shift[c]] = m_First[i];
            m_Second[i + shift[c]] = m_Second[i];
        }
    }

    size_t writeAt[kCategoryCount];
    for (int c = 0; c < kCategoryCount; ++c)
    {
        // With ends 2, 3, 4 and one pair queued for category 0, the shifts are 0, 1, 1: entry 3
        // moves to 4, entry 2 to 3, the new pair lands at 2 and the ends become 3, 4, 5.
        writeAt[c] = m_CategoryEnd[c] + shift[c];
        m_CategoryEnd[c] += shift[c] + added[c];
    }
    for (const Pending& pending : m_Pending)
    {
        const size_t at = writeAt[pending.category]++;
        m_First[at] = pending.a;
        m_Second[at] = pending.b;
    }
    m_Pending.clear();
}
