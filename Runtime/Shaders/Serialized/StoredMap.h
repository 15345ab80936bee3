#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"

#include <utility>

// The stored form of an ordered map: a "map" node holding an "Array" of "pair" elements, or in a stream
// a 32-bit count and the pairs. Maps pass through it in their own order and are rebuilt from it after a
// read, so each owner decides what a repeated key means.
template <typename Key, typename Value>
class StoredMap : public dynamic_array<std::pair<Key, Value>>
{
public:
    StoredMap() : dynamic_array<std::pair<Key, Value>>(kMemTempAlloc) {}
};

template <typename Key, typename Value>
struct SerializeTraits<StoredMap<Key, Value>>
{
    typedef std::pair<Key, Value> value_type;
    static const char* GetTypeString() { return "map"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = true;
    static constexpr uint64_t kMinStreamedSize = 4;
    template <class TransferFunction>
    static void Transfer(StoredMap<Key, Value>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferFlags);
    }
};

template <typename Key, typename Value>
struct MightContainObjectReference<StoredMap<Key, Value>>
{
    static constexpr bool value =
        MightContainObjectReference<Key>::value || MightContainObjectReference<Value>::value;
};
