/*
 * Moves a hash-to-name table and arrays of object references through a transfer back end. The two
 * entry functions at the end wrap the caller's container in a proxy on the stack and hand it to
 * the back end; SerializeTraits for the proxy then forwards to the matching Entries routine. That
 * routine picks its branch at compile time from the kind of back end: describe the layout, read,
 * write or, for references, visit. The streamed read and write branches must keep the same order
 * of fields, since no names are stored between them.
 */
#pragma once

#include "Runtime/Animation/Kinevra/Transfer/TransferKinds.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <map>
#include <utility>

// The containers the animation assets keep beside their blobs: the table of names by hash and the lists of
// object references.

// Names by their 32-bit hash, unique keys in ascending order.
typedef std::map<uint32_t, core::string, std::less<uint32_t>,
                 stl_allocator<std::pair<const uint32_t, core::string>, kMemAnimation>>
    StringTable;

namespace kinevra_transfer_detail
{
// Gives the table a type of its own on which SerializeTraits can be specialised. It borrows the
// table, which must outlive it.
struct StringTableProxy
{
    StringTable* table;
};

// Carries the element type name along with the array, because the static Transfer in the traits
// receives only the data and the back end.
template <typename Reference>
struct ReferenceArrayProxy
{
    dynamic_array<Reference>* array;
    const char* elementType;
};

// A back end that neither builds a type tree, reads nor writes a stream matches no branch here, so
// the table passes through it untouched.
template <class TransferFunction>
void TransferStringTableEntries(StringTableProxy& proxy, TransferFunction& transfer)
{
    using namespace kinevra;
    typedef std::pair<uint32_t, core::string> Entry;
    StringTable& table = *proxy.table;
    if constexpr (kIsTypeTreeBuild<TransferFunction>)
    {
        // One default entry is enough to describe the element layout; the table itself is not
        // looked at.
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", &size, kNoTransferFlags);
        Entry entry;
        transfer.Transfer(entry, "data");
        transfer.EndArrayTransfer();
    }
    else if constexpr (kIsReader<TransferFunction>)
    {
        // Cleared before the count is read, so both early returns below leave an empty table and
        // not the former names.
        table.clear();
        int32_t count = 0;
        if constexpr (kIsTypeTreeRead<TransferFunction>)
        {
            if (!transfer.BeginArrayTransfer("Array", "Array", count))
                return;
        }
        else
        {
            transfer.TransferBasicData(count);
            if (!transfer.CheckStoredCount(count, SerializeTraits<Entry>::kMinStreamedSize))
                return;
        }
        // One entry reused: an element missing from stored data leaves it as the previous one was.
        Entry entry;
        for (int32_t i = 0; i < count; ++i)
        {
            if constexpr (kIsTypeTreeRead<TransferFunction>)
                transfer.Transfer(entry, "data");
            else
            {
                // The two halves are read directly as hash, then name, mirroring the write branch.
                transfer.Transfer(entry.first, "first");
                transfer.Transfer(entry.second, "second");
            }
            // The first stored entry of a key wins.
            table.emplace(entry.first, entry.second);
        }
        // Closes the array opened above; the return on a failed Begin skips it, so only an opened
        // array is ended.
        if constexpr (kIsTypeTreeRead<TransferFunction>)
            transfer.EndArrayTransfer();
    }
    else if constexpr (kIsStreamedWrite<TransferFunction>)
    {
        int32_t count = static_cast<int32_t>(table.size());
        transfer.TransferBasicData(count);
        // The map iterates by ascending hash, so equal tables give the same entry order however
        // they were filled.
        for (auto& entry : table)
        {
            // Map keys are const, so the back end gets a mutable copy.
            uint32_t key = entry.first;
            transfer.Transfer(key, "first");
            transfer.Transfer(entry.second, "second");
        }
    }
}

// Unlike the string table, this has a last branch for the remaining back ends, which need to see
// each reference.
template <typename Reference, class TransferFunction>
void TransferReferenceEntries(ReferenceArrayProxy<Reference>& proxy, TransferFunction& transfer)
{
    using namespace kinevra;
    dynamic_array<Reference>& array = *proxy.array;
    if constexpr (kIsTypeTreeBuild<TransferFunction>)
    {
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", &size, kNoTransferFlags);
        Reference element;
        transfer.TransferWithTypeString(element, "data", proxy.elementType);
        transfer.EndArrayTransfer();
    }
    else if constexpr (kIsReader<TransferFunction>)
    {
        int32_t count = 0;
        if constexpr (kIsTypeTreeRead<TransferFunction>)
        {
            if (!transfer.BeginArrayTransfer("Array", "Array", count))
                return;
        }
        else
        {
            transfer.TransferBasicData(count);
            // A refused count becomes zero instead of returning, so the resize below still runs
            // and drops the former references.
            if (!transfer.CheckStoredCount(count, 12))
                count = 0;
        }
        // A failed resize marks the reader as failed but does not return, so an opened type tree
        // array is still ended below.
        if (serialize_detail::ResizeForRead(array, static_cast<size_t>(count), transfer.GetMemoryLabel()))
        {
            for (Reference& element : array)
                transfer.TransferWithTypeString(element, "data", proxy.elementType);
        }
        else
            FailRead(transfer);
        if constexpr (kIsTypeTreeRead<TransferFunction>)
            transfer.EndArrayTransfer();
    }
    else if constexpr (kIsStreamedWrite<TransferFunction>)
    {
        int32_t count = static_cast<int32_t>(array.size());
        transfer.TransferBasicData(count);
        for (Reference& element : array)
            transfer.Transfer(element, "data");
    }
    else
    {
        // No count is passed here: the elements are visited in place and the array keeps its
        // length.
        for (Reference& element : array)
            transfer.Transfer(element, "data");
    }
}
} // namespace kinevra_transfer_detail

template <>
struct SerializeTraits<kinevra_transfer_detail::StringTableProxy>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = true;
    // The count alone: an empty table streams as one 32-bit zero.
    static constexpr uint64_t kMinStreamedSize = 4;
    template <class TransferFunction>
    static void Transfer(kinevra_transfer_detail::StringTableProxy& data, TransferFunction& transfer)
    {
        kinevra_transfer_detail::TransferStringTableEntries(data, transfer);
    }
};

template <>
struct MightContainObjectReference<kinevra_transfer_detail::StringTableProxy>
{
    // Hashes and names hold no references, which agrees with the missing visiting branch in
    // TransferStringTableEntries.
    static constexpr bool value = false;
};

template <typename Reference>
struct SerializeTraits<kinevra_transfer_detail::ReferenceArrayProxy<Reference>>
{
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = true;
    static constexpr uint64_t kMinStreamedSize = 4;
    template <class TransferFunction>
    static void Transfer(kinevra_transfer_detail::ReferenceArrayProxy<Reference>& data, TransferFunction& transfer)
    {
        kinevra_transfer_detail::TransferReferenceEntries(data, transfer);
    }
};

// The string table as the field name ("m_TOS"): a "map" of (hash, name) pairs.
template <class TransferFunction>
void TransferStringTable(TransferFunction& transfer, StringTable& table, const char* name)
{
    kinevra_transfer_detail::StringTableProxy proxy{&table};
    transfer.Transfer(proxy, name);
}

// A list of object references whose elements are stored under elementType ("PPtr<AnimationClip>"). Extra
// meta flags hold for the whole list in the remap back end.
template <typename Reference, class TransferFunction>
void TransferReferenceArray(TransferFunction& transfer, dynamic_array<Reference>& array, const char* name,
                            const char* elementType, uint32_t metaFlags = kNoTransferFlags)
{
    // The proxy lives only for this call and holds elementType as a bare pointer.
    kinevra_transfer_detail::ReferenceArrayProxy<Reference> proxy{&array, elementType};
    transfer.Transfer(proxy, name, metaFlags);
}
