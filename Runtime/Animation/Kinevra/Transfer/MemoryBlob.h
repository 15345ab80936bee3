#pragma once

#include "Runtime/Animation/Kinevra/Transfer/ConstantTransfers.h"
#include "Runtime/Transfer/CacheIO/ConstantBlobWriter.h"

#include <type_traits>

// Packing a memory record and everything it points to into one block: a sizing pass gives each record's
// block, and the writer lays the records out depth first with self-relative offsets.

namespace kinevra
{
namespace blob_detail
{
template <typename T>
struct IsOffsetPtr : std::false_type
{
};
template <typename T>
struct IsOffsetPtr<OffsetPtr<T>> : std::true_type
{
};
template <typename T>
struct IsOffsetPtrArray : std::false_type
{
};
template <typename T>
struct IsOffsetPtrArray<OffsetPtrArray<T>> : std::true_type
{
};
template <typename T>
constexpr bool kIsVector = std::is_same_v<T, float3> || std::is_same_v<T, float4>;

inline uint64_t RoundUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}
} // namespace blob_detail

// The size of one record's own block (not of its targets).
class BlobSizeTransfer : public TransferBase
{
public:
    template <typename T>
    void Transfer(T& data, const char*, uint32_t = kNoTransferFlags)
    {
        using namespace blob_detail;
        if constexpr (SerializeTraits<T>::kIsBasicType)
            Add(sizeof(T), std::is_same_v<T, bool> ? 1 : sizeof(T));
        else if constexpr (kIsVector<T>)
            Add(16, 16);
        else if constexpr (std::is_same_v<T, xform>)
            Add(48, 16);
        else if constexpr (IsOffsetPtr<T>::value)
            Add(8, 8);
        else if constexpr (IsOffsetPtrArray<T>::value)
        {
            Add(4, 4);
            Add(8, 8);
        }
        else
            data.Transfer(*this);
    }
    void Align() {}
    uint64_t GetSize() const { return m_Size; }

private:
    void Add(uint64_t size, uint64_t alignment)
    {
        m_Size = blob_detail::RoundUp(m_Size, alignment) + size;
    }
    uint64_t m_Size = 0;
};

template <typename T>
uint32_t ComputeBlobSize(T& record)
{
    BlobSizeTransfer counter;
    record.Transfer(counter);
    return static_cast<uint32_t>(blob_detail::RoundUp(counter.GetSize(), alignof(T)));
}

// Drives the constant-blob writer through a record: scalars aligned to their size, vectors to 16,
// offset pointers to 8 with their targets pushed as new blocks after the record.
class BlobWriteTransfer : public TransferBase
{
public:
    explicit BlobWriteTransfer(ConstantBlobWriter& writer) : m_Writer(&writer) {}

    bool IsWriting() const { return true; }

    template <typename T>
    void Transfer(T& data, const char*, uint32_t = kNoTransferFlags)
    {
        using namespace blob_detail;
        if constexpr (SerializeTraits<T>::kIsBasicType)
        {
            if constexpr (!std::is_same_v<T, bool>)
                m_Writer->AlignWritePosition(sizeof(T));
            m_Writer->WriteValue(data);
        }
        else if constexpr (kIsVector<T>)
            WriteVector(data.x, data.y, data.z, data.w);
        else if constexpr (std::is_same_v<T, xform>)
        {
            WriteVector(data.t.x, data.t.y, data.t.z, data.t.w);
            WriteVector(data.q.x, data.q.y, data.q.z, data.q.w);
            WriteVector(data.s.x, data.s.y, data.s.z, data.s.w);
        }
        else if constexpr (IsOffsetPtr<T>::value)
        {
            typedef typename T::value_type Target;
            m_Writer->AlignWritePosition(8);
            Target* target = data.Get();
            m_Writer->EndOffsetPtr(target != nullptr, nullptr, alignof(Target));
            if (target != nullptr)
            {
                m_WaitingForBlock = true;
                Transfer(*target, "data");
            }
        }
        else if constexpr (IsOffsetPtrArray<T>::value)
        {
            typedef typename T::value_type Element;
            uint32_t count = data.data->IsNull() ? 0 : *data.count;
            Transfer(count, "size");
            m_Writer->AlignWritePosition(8);
            m_Writer->EndOffsetPtr(count != 0, nullptr, alignof(Element));
            if (count != 0)
            {
                Element* elements = data.data->Get();
                m_Writer->Push(static_cast<uint32_t>(sizeof(Element) * count), elements, alignof(Element));
                for (uint32_t i = 0; i < count; ++i)
                {
                    m_WaitingForBlock = false;
                    Transfer(elements[i], "data");
                }
                m_Writer->Pop();
            }
        }
        else if (m_WaitingForBlock)
        {
            m_WaitingForBlock = false;
            m_Writer->Push(ComputeBlobSize(data), &data, alignof(T));
            data.Transfer(*this);
            m_Writer->Pop();
        }
        else
            data.Transfer(*this);
    }
    void Align() {}

private:
    void WriteVector(float x, float y, float z, float w)
    {
        m_Writer->AlignWritePosition(16);
        m_Writer->WriteValue(x);
        m_Writer->WriteValue(y);
        m_Writer->WriteValue(z);
        m_Writer->WriteValue(w);
    }

    ConstantBlobWriter* m_Writer;
    bool m_WaitingForBlock = true;
};

// Writes the record into a blob with 64-bit offsets, no byte swap and no sharing of equal data, then
// copies the blob into one block (alignment 16) from the target allocator. size receives the blob's
// length also when that allocation fails; the result is then null.
void* CopyRecordToBlob(memory::Allocator& target, size_t& size,
                       void (*write)(void* record, BlobWriteTransfer& transfer), void* record);

AvatarMemory* CopyAvatarMemoryToBlob(AvatarMemory& memory, memory::Allocator& target, size_t& size);
ControllerRuntimeMemory* CopyControllerMemoryToBlob(ControllerRuntimeMemory& memory, memory::Allocator& target,
                                                    size_t& size);
} // namespace kinevra
