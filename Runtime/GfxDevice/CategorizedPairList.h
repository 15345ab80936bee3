#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// Pairs kept in two parallel arrays and split into three consecutive categories. Render loops queue
// additions while they walk the list and merge them afterwards, each at the end of its category.
class CategorizedPairList
{
public:
    enum
    {
        kCategoryCount = 3
    };

    explicit CategorizedPairList(MemLabelIdentifier label);

    // Queued until MergePending; a category outside 0..2 is ignored.
    void AddPending(int category, int32_t a, int32_t b);
    void MergePending();

    size_t GetCount() const { return m_First.size(); }
    size_t GetCategoryBegin(int category) const { return category == 0 ? 0 : m_CategoryEnd[category - 1]; }
    size_t GetCategoryEnd(int category) const { return m_CategoryEnd[category]; }
    int32_t GetFirst(size_t index) const { return m_First[index]; }
    int32_t GetSecond(size_t index) const { return m_Second[index]; }
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    struct Pending
    {
        int32_t category;
        int32_t a;
        int32_t b;
    };

    dynamic_array<int32_t> m_First;
    dynamic_array<int32_t> m_Second;
    size_t m_CategoryEnd[kCategoryCount];
    dynamic_array<Pending> m_Pending;
};
