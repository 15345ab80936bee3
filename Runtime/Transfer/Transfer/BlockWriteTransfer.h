/*
 * Writes objects as a stream of values without names or types, so a reader has to know their order
 * and widths from elsewhere. SerializeTraits directs each value to the functions here, which pass
 * its bytes to the one cache writer, m_Cache. SetCacheWriter has to come first and CompleteWriting
 * last.
 */
#pragma once

#include "Runtime/Transfer/CacheIO/BlockCacheWriter.h"
#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"
#include "Runtime/Transfer/Transfer/StreamingInfo.h"
#include "Runtime/Transfer/Transfer/TransferBase.h"

// Streamed binary write in this machine's byte order (little-endian).
class BlockWriteTransfer : public TransferBase
{
public:
    explicit BlockWriteTransfer(uint32_t flags = 0) : TransferBase(flags) {}

    void SetCacheWriter(CacheWriterBase& cacher) { m_Cache.InitWrite(cacher); }
    // The mapping of this write's references; without one the installed mapping is used.
    void SetReferenceMapping(const PersistentReferenceMapping& mapping) { m_ReferenceMapping = &mapping; }
    bool CompleteWriting() { return m_Cache.CompleteWriting(); }
    BlockCacheWriter& GetCacheWriter() { return m_Cache; }

    bool IsWriting() const { return true; }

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
        m_Cache.WriteValue(data);
    }

    template <typename Container>
    void TransferSTLStyleArray(Container& data, uint32_t = kNoTransferFlags)
    {
        typedef typename SerializeTraits<Container>::value_type Element;
        // Stored even when zero, because the reader takes the count before anything else. It is
        // signed and 32 bits wide, so the container must not hold more than 2147483647 elements.
        const int32_t count = static_cast<int32_t>(data.size());
        m_Cache.WriteValue(count);
        // Basic elements lie side by side in memory just as they do in the stream, so one write
        // does the work of the loop.
        if constexpr (SerializeTraits<Element>::kIsBasicType)
        {
            if (count != 0)
                m_Cache.Write(static_cast<const Container&>(data).data(), sizeof(Element) * data.size());
        }
        else
        {
            for (Element& element : data)
                Transfer(element, "data");
        }
    }

    template <typename Reference>
    void TransferObjectReference(Reference& reference)
    {
        if (NeedsInstanceIDRemapping())
        {
            const PersistentReferenceMapping& mapping =
                m_ReferenceMapping != nullptr ? *m_ReferenceMapping : GetPersistentReferenceMapping();
            const LocalFileAndPathID local =
                mapping.InstanceIDToLocalFileAndPathID(reference.GetInstanceID());
            m_Cache.WriteValue(local.fileID);
            m_Cache.WriteValue(local.pathID);
        }
        else
        {
            // Takes the same 12 bytes as the branch above, with the raw instance ID in the place
            // of the file ID and a path ID of 0; a reader without remapping takes that first value
            // back as the instance ID.
            const int32_t instanceID = reference.GetInstanceID();
            const int64_t pathID = 0;
            m_Cache.WriteValue(instanceID);
            m_Cache.WriteValue(pathID);
        }
    }

    void Align() { m_Cache.Align(); }
    void TransferTypeless(uint32_t* byteSize, const char* name, uint32_t metaFlags = kNoTransferFlags);
    void TransferTypelessData(uint32_t byteSize, const void* data, uint32_t metaFlags = kNoTransferFlags);
    void TransferStreamingInfo(StreamingInfo& info, const char* name);

    // Set to -2 and 0 by in-memory copies and passed on to transfer routines unchanged.
    int64_t m_CopyReferenceID = 0;
    uint32_t m_CopyOptions = 0;

private:
    BlockCacheWriter m_Cache;
    // Not owned: a mapping that is set must outlive the writes that use it.
    const PersistentReferenceMapping* m_ReferenceMapping = nullptr;
};
