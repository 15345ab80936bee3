#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"

#include <set>

// An ordered set is stored like an array: a "set" node holding an "Array" of "data" elements, or in a
// stream a 32-bit count and the elements in ascending order. It passes through a temporary array, so a
// read rebuilds the set and repeated stored values collapse into one.
template <typename T, typename Compare, typename Allocator>
struct SerializeTraits<std::set<T, Compare, Allocator>>
{
    typedef T value_type;
    static const char* GetTypeString() { return "set"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = true;
    static constexpr uint64_t kMinStreamedSize = 4;
    template <class TransferFunction>
    static void Transfer(std::set<T, Compare, Allocator>& data, TransferFunction& transfer)
    {
        dynamic_array<T> elements(kMemTempAlloc);
        if (!transfer.IsReading())
        {
            elements.reserve(data.size());
            for (const T& element : data)
                elements.push_back(element);
        }
        transfer.TransferSTLStyleArray(elements, kNoTransferFlags);
        if (!transfer.IsReading())
            return;
        data.clear();
        for (const T& element : elements)
            data.insert(element);
    }
};

template <typename T, typename Compare, typename Allocator>
struct MightContainObjectReference<std::set<T, Compare, Allocator>>
{
    static constexpr bool value = MightContainObjectReference<T>::value;
};
