#pragma once

#include "Runtime/Transfer/CacheIO/BlockCacheReader.h"
#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"
#include "Runtime/Transfer/Transfer/StreamingInfo.h"
#include "Runtime/Transfer/Transfer/SwapEndian.h"
#include "Runtime/Transfer/Transfer/TransferBase.h"

// Streamed binary read; kSwap reads data written in the other byte order. Never fails by itself:
// past the end of its range it reads zeros (the cursor logs once and keeps an error flag), and the
// caller judges by the bytes consumed.
template <bool kSwap>
class BlockReadTransfer : public TransferBase
{
public:
    explicit BlockReadTransfer(uint32_t flags = 0, MemLabelIdentifier label = kMemDefault)
        : TransferBase(flags | (kSwap ? uint32_t(kSwapEndianess) : 0u), label)
    {
    }

    void SetCacheReader(CacheReaderBase& cacher, uint64_t start, uint64_t size)
    {
        m_Cache.InitRead(cacher, start, size);
    }
    uint64_t EndReading() { return m_Cache.EndReading(); }
    BlockCacheReader& GetCacheReader() { return m_Cache; }
    bool HasError() const { return m_Cache.HasError(); }

    bool IsReading() const { return true; }

    template <typename T>
    void Transfer(T& data, const char*, uint32_t = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <typename T>
    void TransferWithTypeString(T& data, const char*, const char*, uint32_t = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template <typename T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // Any non-zero byte is true; a bool never holds another bit pattern.
            uint8_t byte;
            m_Cache.ReadValue(byte);
            data = byte != 0;
        }
        else
        {
            m_Cache.ReadValue(data);
            if constexpr (kSwap)
                SwapEndianBytes(data);
        }
    }

    // The native reader's direct read of a run.
    void ReadDirect(void* destination, uint64_t size) { m_Cache.Read(destination, size); }

    template <typename Container>
    void TransferSTLStyleArray(Container& data, uint32_t = kNoTransferFlags)
    {
        typedef typename SerializeTraits<Container>::value_type Element;
        int32_t count;
        TransferBasicData(count);
        if (!CheckStoredCount(count, SerializeTraits<Element>::kMinStreamedSize))
            count = 0;
        if (!serialize_detail::ResizeForRead(data, static_cast<size_t>(count), m_MemLabel))
            return;
        if constexpr (!kSwap && SerializeTraits<Element>::kIsBasicType && !std::is_same_v<Element, bool>)
        {
            if (count != 0)
                ReadDirect(data.data(), sizeof(Element) * static_cast<uint64_t>(count));
        }
        else
        {
            for (Element& element : data)
                Transfer(element, "data");
        }
    }

    // A string field (with its padding) read without a copy when the locked block holds all of it: chars
    // stay valid until the next read. False, with nothing consumed, otherwise: then transfer a string.
    bool ReadStringInPlace(const char*& chars, uint32_t& length)
    {
        return m_Cache.ReadStringInPlace(kSwap, chars, length);
    }

    template <typename Reference>
    void TransferObjectReference(Reference& reference)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        TransferBasicData(fileID);
        TransferBasicData(pathID);
        if (NeedsInstanceIDRemapping())
            reference.SetInstanceID(
                GetPersistentReferenceMapping().LocalFileAndPathIDToInstanceID(fileID, pathID));
        else
            reference.SetInstanceID(fileID);
    }

    void Align() { m_Cache.Align(); }

    void TransferTypeless(uint32_t* byteSize, const char*, uint32_t = kNoTransferFlags)
    {
        int32_t count;
        TransferBasicData(count);
        *byteSize = CheckStoredCount(count, 1) ? static_cast<uint32_t>(count) : 0;
    }

    // A null destination skips the bytes.
    void TransferTypelessData(uint32_t byteSize, void* data, uint32_t = kNoTransferFlags)
    {
        if (byteSize == 0)
            return;
        if (data != nullptr)
            m_Cache.Read(data, byteSize);
        else
            m_Cache.Skip(byteSize);
        m_Cache.Align();
    }

    void TransferStreamingInfo(StreamingInfo& info, const char*)
    {
        TransferBasicData(info.offset);
        TransferBasicData(info.size);
        TransferSTLStyleArray(info.path);
        m_Cache.Align();
    }

    // A count read from the stream must fit the bytes still there before anything is sized by it; a count
    // that does not puts the reader in its failed state.
    bool CheckStoredCount(int32_t count, uint64_t minElementSize)
    {
        const uint64_t needed =
            count < 0 ? UINT64_MAX
                      : static_cast<uint64_t>(count) * (minElementSize == 0 ? 1 : minElementSize);
        if (needed == 0 || m_Cache.FitsInBlock(needed))
            return true;
        return m_Cache.CheckBounds(m_Cache.GetPosition(), needed);
    }

private:
    BlockCacheReader m_Cache;
};

typedef BlockReadTransfer<false> StreamedBinaryRead;
typedef BlockReadTransfer<true> StreamedBinaryReadSwapped;

// The names under which objects' virtual transfer operations take the two readers.
class BlockReadTransferNative : public BlockReadTransfer<false>
{
public:
    using BlockReadTransfer<false>::BlockReadTransfer;
};

class BlockReadTransferSwapped : public BlockReadTransfer<true>
{
public:
    using BlockReadTransfer<true>::BlockReadTransfer;
};
