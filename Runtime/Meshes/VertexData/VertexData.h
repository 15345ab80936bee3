#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"

#include <cstddef>
#include <cstdint>

struct VertexStream
{
    uint32_t channelMask;
    uint32_t offset;
    uint8_t reserved[2];
    uint8_t stride;
    uint8_t reserved2;
};

// A channel's first element and the step to the next vertex; null when the channel is not there.
struct StrideIterator
{
    uint8_t* pointer;
    uint32_t stride;

    template <class T>
    T* As() const
    {
        return reinterpret_cast<T*>(pointer);
    }
};

// The CPU store of a mesh's vertices: up to eight channels, each in one of up to four interleaved streams
// of one zero-filled block (16 spare bytes, 32-byte aligned). A record with no vertices has no block.
class VertexData
{
public:
    explicit VertexData(MemLabelIdentifier label = kMemVertexData);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Rebuilds the channel and stream records; the block is left alone.
    void UpdateLayout(uint32_t vertexCount, uint32_t channelsWithNewFormat, uint32_t channelsToRemove,
                      const uint32_t streamMasks[kMaxVertexStreams],
                      const ChannelFormat formats[kVertexChannelCount]);
    // The layout, then the block: kept and zero-extended when only the count changed, else converted into
    // a new block. False, with no vertices left, when the block cannot be allocated.
    bool Resize(uint32_t vertexCount, uint32_t channelsWithNewFormat, uint32_t channelsToRemove,
                const uint32_t streamMasks[kMaxVertexStreams], const ChannelFormat formats[kVertexChannelCount]);
    // Another record's vertices in this record's label, with every current channel.
    bool CopyFrom(const VertexData& source);
    // The source's vertices restricted to the mask, copied when the sizes agree, else converted.
    bool CopyWithChannels(const VertexData& source, uint32_t channelMask);
    // Describes caller memory holding one tightly packed channel; owns nothing.
    void InitExternal(void* data, uint32_t vertexCount, int channel, uint8_t format, uint8_t dimension);
    void Swap(VertexData& other);
    // Drops the block; the channels, the vertex count and the size stay.
    void ReleaseData();
    // Everything back to an empty record.
    void Clear();
    // After a byte-swapped read: Float and Half components are reversed, the rest are left as stored.
    void SwapByteOrder();
    // The colour channel's bytes to 0xFF and those of every other channel in the mask to 0.
    void FillDefaults(uint32_t firstVertex, uint32_t count, uint32_t channelMask);

    StrideIterator MakeStrideIterator(int channel, uint32_t firstVertex = 0) const;
    void GetChannelFormats(ChannelFormat out[kVertexChannelCount]) const;
    void GetStreamMasks(uint32_t out[kMaxVertexStreams]) const;

    bool HasChannel(int channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const VertexStream& GetStream(int stream) const { return m_Streams[stream]; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint64_t GetDataSize() const { return m_DataSize; }
    uint32_t GetTotalStride() const { return m_TotalStride; }
    uint8_t* GetData() const { return m_Data; }
    bool GetLayoutFlag() const { return m_LayoutFlag; }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    // The size the layout needs for its vertex count.
    uint64_t ComputeDataSize() const;

    // The serialized record. A stored layout that is damaged or whose byte count does not match what it
    // describes is reported naming the owner and read as empty vertex data.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer, int32_t ownerInstanceID = 0);
    static const char* GetTypeString() { return "VertexData"; }

private:
    // Takes channels and formats as they were read; false when a record is outside the tables.
    bool ApplyStoredChannels(const ChannelInfo* stored, int storedCount, uint32_t storedMask,
                             int32_t ownerInstanceID);
    bool AllocateBlock(uint64_t size);
    void FreeBlock();

    ChannelInfo m_Channels[kVertexChannelCount];
    VertexStream m_Streams[kMaxVertexStreams];
    uint32_t m_TotalStride;
    uint8_t* m_Data;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint64_t m_DataSize;
    bool m_LayoutFlag;
    bool m_OwnsData;
    MemLabelIdentifier m_Label;
};
