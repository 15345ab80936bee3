#pragma once

#include "Runtime/Animation/Kinevra/Constants/Math.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Animation/Kinevra/Constants/OffsetPtr.h"
#include "Runtime/Animation/Kinevra/Transfer/TransferKinds.h"
#include "Runtime/Core/Math/Vector2.h"

#include <algorithm>
#include <cstring>

namespace kinevra
{
template <class TransferFunction>
void TransferFloat3(float3& value, TransferFunction& transfer);
template <class TransferFunction>
void TransferFloat4(float4& value, TransferFunction& transfer);
template <class TransferFunction>
void TransferXform(xform& value, TransferFunction& transfer);
} // namespace kinevra

// The SIMD types serialize only the components they use.
#define KINEVRA_VALUE_SERIALIZE_TRAITS(Type, Name, Function, MinSize)                                          \
    template <>                                                                                              \
    struct SerializeTraits<kinevra::Type>                                                                    \
    {                                                                                                        \
        static const char* GetTypeString() { return Name; }                                                  \
        static constexpr bool kIsBasicType = false;                                                          \
        static constexpr bool kIsContainer = false;                                                          \
        static constexpr uint64_t kMinStreamedSize = MinSize;                                                \
        template <class TransferFunction>                                                                    \
        static void Transfer(kinevra::Type& data, TransferFunction& transfer)                                \
        {                                                                                                    \
            kinevra::Function(data, transfer);                                                               \
        }                                                                                                    \
    };                                                                                                       \
    template <>                                                                                              \
    struct MightContainObjectReference<kinevra::Type>                                                        \
    {                                                                                                        \
        static constexpr bool value = false;                                                                 \
    };

KINEVRA_VALUE_SERIALIZE_TRAITS(float3, "float3", TransferFloat3, 12)
KINEVRA_VALUE_SERIALIZE_TRAITS(float4, "float4", TransferFloat4, 16)
KINEVRA_VALUE_SERIALIZE_TRAITS(xform, "xform", TransferXform, 40)
#undef KINEVRA_VALUE_SERIALIZE_TRAITS

namespace kinevra
{
// How elements of a blob array lie in a stream: values of a plain element are 32-bit (or one byte for
// bool) and can be located by stride in stored data whose element layout matches.
template <typename T>
struct BlobElement
{
    static constexpr bool kPlain = SerializeTraits<T>::kIsBasicType;
    static constexpr int kComponents = 1;
    static constexpr uint64_t kStreamSize = SerializeTraits<T>::kMinStreamedSize;
    // Native streams hold the element exactly as memory does.
    static constexpr bool kBulk = SerializeTraits<T>::kIsBasicType && !std::is_same_v<T, bool>;
    static float* Component(T&, int) { return nullptr; }
};

template <int kCount, typename T, bool kBulkCopy>
struct FloatBlobElement
{
    static constexpr bool kPlain = true;
    static constexpr int kComponents = kCount;
    static constexpr uint64_t kStreamSize = 4 * kCount;
    static constexpr bool kBulk = kBulkCopy;
    static float* Component(T& value, int index) { return reinterpret_cast<float*>(&value) + index; }
};
template <>
struct BlobElement<Vector2f> : FloatBlobElement<2, Vector2f, true>
{
};
template <>
struct BlobElement<float3> : FloatBlobElement<3, float3, false>
{
};
template <>
struct BlobElement<float4> : FloatBlobElement<4, float4, true>
{
};

// Transfer proxy of a blob array: its element pointer, its count and where new elements come from.
template <typename T>
struct OffsetPtrArray
{
    typedef T value_type;
    OffsetPtr<T>* data;
    uint32_t* count;
    memory::Allocator* allocator;

    OffsetPtrArray(OffsetPtr<T>& data_, uint32_t& count_, memory::Allocator* allocator_)
        : data(&data_), count(&count_), allocator(allocator_)
    {
    }
    T* begin() const { return data->Get(); }
    T* end() const { return data->Get() == nullptr ? nullptr : data->Get() + *count; }

    // New default elements, or null for 0; storage held before stays with the allocator. False when the
    // elements cannot be had: the array is then empty.
    bool Resize(uint32_t newCount)
    {
        *count = 0;
        data->Set(nullptr);
        if (newCount == 0)
            return true;
        T* elements = allocator != nullptr ? NewRecords<T>(*allocator, newCount) : nullptr;
        if (elements == nullptr)
            return false;
        data->Set(elements);
        *count = newCount;
        return true;
    }
};

// A fixed-capacity array held inline: N slots, a count only in the serialized form.
template <typename T, uint32_t N>
struct StaticArray
{
    typedef T value_type;
    T* data;
    // The count the data held (set by readers); the capacity when the field was not read.
    int32_t storedCount = static_cast<int32_t>(N);
    explicit StaticArray(T (&array)[N]) : data(array) {}
};

namespace blob_detail
{
// A stored element node whose children are exactly the float components the code expects.
template <typename T>
bool StoredComponentsMatch(const TypeTreeIterator& element)
{
    if constexpr (BlobElement<T>::kComponents == 1)
        return true;
    else
    {
        static const char* const kNames[] = {"x", "y", "z", "w"};
        int index = 0;
        for (TypeTreeIterator child = element.Children(); !child.IsNull(); child = child.Next(), ++index)
        {
            if (index >= BlobElement<T>::kComponents || std::strcmp(child.Name(), kNames[index]) != 0 ||
                std::strcmp(child.Type(), "float") != 0 || child.GetNode().m_ByteSize != 4)
                return false;
        }
        return index == BlobElement<T>::kComponents;
    }
}

// Whether two nodes have the same fields below them: types, names, sizes, arrays and alignment.
bool SameStoredLayout(const TypeTreeIterator& expected, const TypeTreeIterator& stored);

// Compound elements stored exactly as the code lays them out are read as one run of streamed data, with
// no name search per element. False, with nothing read, when the layouts differ.
template <typename T>
bool ReadMatchingRecords(TypeTreeReadTransfer& transfer, T* elements, uint32_t count, uint64_t start,
                         const TypeTreeIterator& stored)
{
    TypeTree expected(kMemTempAlloc);
    T fresh;
    GenerateTypeTree(fresh, expected, 0);
    if (!SameStoredLayout(expected.Root(), stored))
        return false;
    const uint64_t size = static_cast<uint64_t>(count) * static_cast<uint32_t>(stored.GetNode().m_ByteSize);
    dynamic_array<uint8_t> run(kMemTempAlloc);
    if (!run.resize_uninitialized(static_cast<size_t>(size)))
        return false;
    transfer.GetCacheReader().ReadAt(run.data(), size, start);
    MemoryCacheReader cacher(run);
    auto readAll = [&](auto& reader) {
        reader.SetUserData(transfer.GetUserData());
        reader.SetCacheReader(cacher, 0, size);
        for (uint32_t i = 0; i < count; ++i)
            reader.Transfer(elements[i], "data");
        reader.EndReading();
    };
    if (transfer.ConvertEndianess())
    {
        BlockReadTransfer<true> reader(transfer.GetFlags() & ~uint32_t(kSwapEndianess), transfer.GetMemoryLabel());
        readAll(reader);
    }
    else
    {
        BlockReadTransfer<false> reader(transfer.GetFlags(), transfer.GetMemoryLabel());
        readAll(reader);
    }
    return true;
}

template <typename T>
void ReadPlainAt(TypeTreeReadTransfer& transfer, T& value, uint64_t position)
{
    BlockCacheReader& cache = transfer.GetCacheReader();
    if constexpr (std::is_same_v<T, bool>)
    {
        uint8_t byte = 0;
        cache.ReadAt(&byte, 1, position);
        value = byte != 0;
    }
    else if constexpr (BlobElement<T>::kComponents == 1)
    {
        cache.ReadAt(&value, sizeof(T), position);
        if (transfer.ConvertEndianess())
            SwapEndianBytes(value);
    }
    else
    {
        for (int i = 0; i < BlobElement<T>::kComponents; ++i)
        {
            float* component = BlobElement<T>::Component(value, i);
            cache.ReadAt(component, 4, position + 4 * static_cast<uint64_t>(i));
            if (transfer.ConvertEndianess())
                SwapEndianBytes(*component);
        }
    }
}

// Reads elements 0..count-1 of the current stored array: by stride when the stored element matches the
// expected one exactly, else each element looked up as "data" (converted or skipped).
template <typename T>
void ReadStoredElements(TypeTreeReadTransfer& transfer, T* elements, uint32_t count)
{
    if (count == 0)
        return;
    const char* elementType = SerializeTraits<T>::GetTypeString();
    ConversionFunction conversion = nullptr;
    const int result = transfer.BeginTransfer("data", elementType, &conversion, false);
    if constexpr (BlobElement<T>::kPlain)
    {
        if (result == 2 && transfer.CurrentNode().GetNode().m_ByteSize == int32_t(BlobElement<T>::kStreamSize) &&
            StoredComponentsMatch<T>(transfer.CurrentNode()))
        {
            const uint64_t start = transfer.CurrentPosition();
            const uint64_t stride = BlobElement<T>::kStreamSize;
            transfer.EndTransfer();
            for (uint32_t i = 0; i < count; ++i)
                ReadPlainAt(transfer, elements[i], start + i * stride);
            return;
        }
    }
    else
    {
        // Only records of fixed size lie at a stride; one holding an array has no stored size.
        if (result == 2 && transfer.CurrentNode().GetNode().m_ByteSize > 0)
        {
            const TypeTreeIterator stored = transfer.CurrentNode();
            const uint64_t start = transfer.CurrentPosition();
            if (ReadMatchingRecords(transfer, elements, count, start, stored))
            {
                transfer.EndTransfer();
                return;
            }
        }
    }
    if (result < 0 && conversion != nullptr)
        conversion(&elements[0], transfer);
    else if (result > 0)
        SerializeTraits<T>::Transfer(elements[0], transfer);
    if (result != 0)
        transfer.EndTransfer();
    for (uint32_t i = 1; i < count; ++i)
        transfer.TransferWithTypeString(elements[i], "data", elementType);
}

template <typename T, class TransferFunction>
bool ReadStreamedCount(TransferFunction& transfer, int32_t& count)
{
    transfer.TransferBasicData(count);
    if (transfer.CheckStoredCount(count, BlobElement<T>::kStreamSize))
        return true;
    count = 0;
    return false;
}

template <typename T, class TransferFunction>
void ReadStreamedElements(TransferFunction& transfer, T* elements, uint32_t count)
{
    if constexpr (!kIsSwappedRead<TransferFunction> && BlobElement<T>::kBulk)
    {
        if (count != 0)
            transfer.ReadDirect(elements, sizeof(T) * static_cast<uint64_t>(count));
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
            transfer.Transfer(elements[i], "data");
    }
}
} // namespace blob_detail

template <typename T, class TransferFunction>
void TransferBlobArray(OffsetPtrArray<T>& array, TransferFunction& transfer)
{
    if constexpr (kIsTypeTreeBuild<TransferFunction>)
    {
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", &size, kNoTransferFlags);
        T element{};
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
    }
    else if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        int32_t count = 0;
        if (!transfer.BeginArrayTransfer("Array", "Array", count))
            return;
        if (!array.Resize(static_cast<uint32_t>(count)))
            FailRead(transfer);
        else
            blob_detail::ReadStoredElements(transfer, array.data->Get(), *array.count);
        transfer.EndArrayTransfer();
    }
    else if constexpr (kIsStreamedRead<TransferFunction>)
    {
        int32_t count = 0;
        if (!blob_detail::ReadStreamedCount<T>(transfer, count))
        {
            array.Resize(0);
            return;
        }
        if (!array.Resize(static_cast<uint32_t>(count)))
        {
            FailRead(transfer);
            return;
        }
        blob_detail::ReadStreamedElements(transfer, array.data->Get(), *array.count);
    }
    else if constexpr (kIsStreamedWrite<TransferFunction>)
    {
        int32_t count = static_cast<int32_t>(array.data->IsNull() ? 0 : *array.count);
        transfer.TransferBasicData(count);
        T* elements = array.data->Get();
        for (int32_t i = 0; i < count; ++i)
            transfer.Transfer(elements[i], "data");
    }
    else
    {
        // Plain arrays hold no references; the blob back ends have their own routine.
        static_assert(!kIsReader<TransferFunction>);
    }
}

template <typename T, uint32_t N, class TransferFunction>
void TransferStaticArray(StaticArray<T, N>& array, TransferFunction& transfer)
{
    if constexpr (kIsTypeTreeBuild<TransferFunction>)
    {
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", &size, kNoTransferFlags);
        T element{};
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
    }
    else if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        int32_t count = 0;
        if (!transfer.BeginArrayTransfer("Array", "Array", count))
            return;
        array.storedCount = count;
        // The excess of a longer stored array is passed over with the array node.
        blob_detail::ReadStoredElements(transfer, array.data, std::min<uint32_t>(static_cast<uint32_t>(count), N));
        transfer.EndArrayTransfer();
    }
    else if constexpr (kIsStreamedRead<TransferFunction>)
    {
        int32_t count = 0;
        if (!blob_detail::ReadStreamedCount<T>(transfer, count))
            return;
        array.storedCount = count;
        const uint32_t kept = std::min<uint32_t>(static_cast<uint32_t>(count), N);
        blob_detail::ReadStreamedElements(transfer, array.data, kept);
        // Skip the rest so that the following fields stay in step.
        T ignored{};
        for (uint32_t i = kept; i < static_cast<uint32_t>(count) && !transfer.HasError(); ++i)
            transfer.Transfer(ignored, "data");
    }
    else if constexpr (kIsStreamedWrite<TransferFunction>)
    {
        int32_t count = static_cast<int32_t>(N);
        transfer.TransferBasicData(count);
        for (uint32_t i = 0; i < N; ++i)
            transfer.Transfer(array.data[i], "data");
    }
}

// The target of an offset pointer, serialized inline as "data". Readers and the streamed writer create a
// default target when the pointer is null; the writer stores it into the record it writes.
template <typename T, class TransferFunction>
void TransferOffsetPtr(OffsetPtr<T>& pointer, TransferFunction& transfer)
{
    if constexpr (kIsTypeTreeBuild<TransferFunction>)
    {
        T fresh;
        transfer.Transfer(fresh, "data");
    }
    else if constexpr (kIsReader<TransferFunction> || kIsStreamedWrite<TransferFunction>)
    {
        if (pointer.IsNull())
        {
            memory::Allocator* allocator = GetTransferAllocator(transfer);
            pointer.Set(allocator != nullptr ? NewRecords<T>(*allocator, 1) : nullptr);
        }
        if (!pointer.IsNull())
            transfer.Transfer(*pointer, "data");
        else if constexpr (kIsStreamedWrite<TransferFunction>)
        {
            // Without an allocator the default target is written from the side.
            T fresh;
            transfer.Transfer(fresh, "data");
        }
        else
            FailRead(transfer);
    }
}
} // namespace kinevra

template <typename T>
struct SerializeTraits<kinevra::OffsetPtrArray<T>>
{
    typedef T value_type;
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = true;
    static constexpr uint64_t kMinStreamedSize = 4;
    template <class TransferFunction>
    static void Transfer(kinevra::OffsetPtrArray<T>& data, TransferFunction& transfer)
    {
        kinevra::TransferBlobArray(data, transfer);
    }
};

template <typename T, uint32_t N>
struct SerializeTraits<kinevra::StaticArray<T, N>>
{
    typedef T value_type;
    static const char* GetTypeString() { return "staticvector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = true;
    static constexpr uint64_t kMinStreamedSize = 4;
    template <class TransferFunction>
    static void Transfer(kinevra::StaticArray<T, N>& data, TransferFunction& transfer)
    {
        kinevra::TransferStaticArray(data, transfer);
    }
};

template <typename T>
struct SerializeTraits<kinevra::OffsetPtr<T>>
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static constexpr uint64_t kMinStreamedSize = SerializeTraits<T>::kMinStreamedSize;
    template <class TransferFunction>
    static void Transfer(kinevra::OffsetPtr<T>& data, TransferFunction& transfer)
    {
        kinevra::TransferOffsetPtr(data, transfer);
    }
};
