#pragma once

#include <cstddef>
#include <utility>

// Introspective sort of the particle draw records ({index, key} pairs): quick sort while the depth budget
// lasts, heap sort once it is spent, insertion sort for short ranges. Equal records keep no defined order.
namespace particle_sort_detail
{
constexpr std::ptrdiff_t kInsertionSortLimit = 31;
constexpr std::ptrdiff_t kNintherLimit = 65;

template <class T, class Less>
T* MedianOfThree(T* a, T* b, T* c, Less& less)
{
    if (less(*a, *b))
        return less(*b, *c) ? b : (less(*a, *c) ? c : a);
    return less(*a, *c) ? a : (less(*b, *c) ? c : b);
}

// The pivot of [first, last): median of first, middle and last, or above 65 records the median of the
// medians of three groups of three spread over the range.
template <class T, class Less>
T* ChoosePivot(T* first, T* last, Less& less)
{
    const std::ptrdiff_t count = last - first;
    T* middle = first + count / 2;
    T* back = last - 1;
    if (count <= kNintherLimit)
        return MedianOfThree(first, middle, back, less);
    const std::ptrdiff_t step = count / 8;
    T* a = MedianOfThree(first, first + step, first + 2 * step, less);
    T* b = MedianOfThree(middle - step, middle, middle + step, less);
    T* c = MedianOfThree(back - 2 * step, back - step, back, less);
    return MedianOfThree(a, b, c, less);
}

template <class T, class Less>
void InsertionSort(T* first, T* last, Less& less)
{
    if (last - first < 2)
        return;
    for (T* i = first + 1; i < last; ++i)
    {
        T value = std::move(*i);
        T* j = i;
        for (; j > first && less(value, *(j - 1)); --j)
            *j = std::move(*(j - 1));
        *j = std::move(value);
    }
}

template <class T, class Less>
void SiftDown(T* heap, std::ptrdiff_t root, std::ptrdiff_t count, Less& less)
{
    for (;;)
    {
        std::ptrdiff_t child = 2 * root + 1;
        if (child >= count)
            return;
        if (child + 1 < count && less(heap[child], heap[child + 1]))
            ++child;
        if (!less(heap[root], heap[child]))
            return;
        std::swap(heap[root], heap[child]);
        root = child;
    }
}

template <class T, class Less>
void HeapSort(T* first, T* last, Less& less)
{
    const std::ptrdiff_t count = last - first;
    for (std::ptrdiff_t i = count / 2 - 1; i >= 0; --i)
        SiftDown(first, i, count, less);
    for (std::ptrdiff_t end = count - 1; end > 0; --end)
    {
        std::swap(first[0], first[end]);
        SiftDown(first, 0, end, less);
    }
}

// Partitions around the chosen pivot; returns the first record of the upper part. Both parts are
// non-empty, so every step shrinks the range.
template <class T, class Less>
T* Partition(T* first, T* last, Less& less)
{
    std::swap(*first, *ChoosePivot(first, last, less));
    T* lo = first + 1;
    T* hi = last - 1;
    for (;;)
    {
        while (lo <= hi && less(*lo, *first))
            ++lo;
        while (lo <= hi && less(*first, *hi))
            --hi;
        if (lo >= hi)
            break;
        std::swap(*lo++, *hi--);
    }
    std::swap(*first, *hi);
    return hi + 1 < last ? hi + 1 : hi;
}
} // namespace particle_sort_detail

template <class T, class Less>
void SortParticleKeys(T* first, T* last, std::ptrdiff_t budget, Less less)
{
    using namespace particle_sort_detail;
    while (last - first > kInsertionSortLimit)
    {
        if (budget < 1)
        {
            HeapSort(first, last, less);
            return;
        }
        T* split = Partition(first, last, less);
        budget = budget / 2 + budget / 4;
        if (split - first < last - split)
        {
            SortParticleKeys(first, split, budget, less);
            first = split;
        }
        else
        {
            SortParticleKeys(split, last, budget, less);
            last = split;
        }
    }
    InsertionSort(first, last, less);
}
