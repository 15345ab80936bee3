/*
 * Keeps vertex data as up to four interleaved streams inside one memory block and carries the
 * contents over when the layout changes. UpdateLayout turns channel and stream masks into offsets,
 * strides and a total size without touching the block, and AllocateBlock then provides zeroed
 * memory of that size. Resize saves the old layout first, because the old block can't be read
 * without it, and then reallocates or converts channel by channel. The block may belong to the
 * caller, so an ownership flag decides whether it is freed. When Resize or a copy can't allocate,
 * the object ends up cleared.
 */
#include "Runtime/Meshes/VertexData/VertexData.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Meshes/VertexData/VertexDataConversion.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
const size_t kBlockAlignment = 32;
// Owned blocks carry this many zeroed bytes past m_DataSize, which does not count them.
const size_t kBlockSpareBytes = 16;

uint32_t ChannelBytes(const ChannelInfo& channel)
{
    return GetVertexFormatSize(channel.format) * channel.dimension;
}
} // namespace

VertexData::VertexData(MemLabelIdentifier label)
    : m_Channels(), m_Streams(), m_TotalStride(0), m_Data(nullptr), m_CurrentChannels(0), m_VertexCount(0),
      m_DataSize(0), m_LayoutFlag(true), m_OwnsData(true), m_Label(label)
{
}

VertexData::~VertexData()
{
    FreeBlock();
}

// Computes the layout only; the caller must bring the block into line with it. A channel that
// appears in no stream mask is dropped, even if it is listed as new.
void VertexData::UpdateLayout(uint32_t vertexCount, uint32_t channelsWithNewFormat, uint32_t channelsToRemove,
                              const uint32_t streamMasks[kMaxVertexStreams],
                              const ChannelFormat formats[kVertexChannelCount])
{
    const uint32_t oldMask = m_CurrentChannels;
    ChannelInfo oldChannels[kVertexChannelCount];
    std::memcpy(oldChannels, m_Channels, sizeof(m_Channels));

    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_TotalStride = 0;
    uint64_t runningOffset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        VertexStream& stream = m_Streams[s];
        stream = VertexStream{};
        // New channels are added after the removal, so one that is in both masks stays and takes
        // its new format. Excluding m_CurrentChannels, which holds what earlier streams took,
        // gives a channel listed in two streams to the lower one.
        const uint32_t mask = (channelsWithNewFormat | (oldMask & ~channelsToRemove)) & streamMasks[s] &
                              kVertexChannelMaskAll & ~m_CurrentChannels;
        if (mask == 0)
            continue;
        m_CurrentChannels |= mask;
        uint32_t stride = 0;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            ChannelInfo& channel = m_Channels[c];
            const bool newFormat = (channelsWithNewFormat & (1u << c)) != 0;
            channel.stream = uint8_t(s);
            channel.offset = uint8_t(stride);
            channel.format = newFormat ? formats[c].format : oldChannels[c].format;
            channel.dimension = newFormat ? formats[c].dimension : oldChannels[c].dimension;
            stride += ChannelBytes(channel);
        }
        stream.channelMask = mask;
        stream.stride = uint8_t(stride);
        // Streams start on 16-byte boundaries: 3 vertices of stride 12 end at 36, so the next
        // stream begins at 48. No padding follows the last stream.
        runningOffset = (runningOffset + 15) & ~uint64_t(15);
        stream.offset = uint32_t(runningOffset);
        runningOffset += uint64_t(vertexCount) * stride;
        m_TotalStride += stride;
    }
    // Dimension 0 has to agree with a cleared mask bit, since other methods test either one for
    // presence.
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((m_CurrentChannels & (1u << c)) == 0)
            m_Channels[c] = ChannelInfo{0, 0, 0, 0};
    }
    m_DataSize = runningOffset;

    // The flag needs position, normal and tangent to be Float or absent, and the texture
    // coordinates to total a multiple of 4 bytes. Only the sum counts: one (UNorm8, 2) set gives 2
    // and fails, two give 4 and pass.
    bool flag = true;
    for (int c : {int(kVertexChannelPosition), int(kVertexChannelNormal), int(kVertexChannelTangent)})
    {
        if (m_Channels[c].dimension != 0 && m_Channels[c].format != kComponentFormatFloat)
            flag = false;
    }
    uint32_t texCoordBytes = 0;
    for (int c = kVertexChannelTexCoord0; c <= kVertexChannelTexCoord3; ++c)
        texCoordBytes += ChannelBytes(m_Channels[c]);
    m_LayoutFlag = flag && texCoordBytes % 4 == 0;
}

// Derives the size from the streams instead of reading m_DataSize: the furthest stream end, or 0
// when no stream has channels.
uint64_t VertexData::ComputeDataSize() const
{
    uint64_t end = 0;
    for (const VertexStream& stream : m_Streams)
    {
        if (stream.channelMask != 0)
            end = std::max<uint64_t>(end, stream.offset + uint64_t(m_VertexCount) * stream.stride);
    }
    return end;
}

// Frees the current block before allocating, so its contents are lost even on failure. Size 0
// succeeds and leaves m_Data null.
bool VertexData::AllocateBlock(uint64_t size)
{
    FreeBlock();
    if (size == 0)
        return true;
    void* block = AllocateWithLabel(size_t(size) + kBlockSpareBytes, kBlockAlignment, m_Label,
                                    kAllocateOptionMayFail, __FILE__, __LINE__);
    if (block == nullptr)
        return false;
    std::memset(block, 0, size_t(size) + kBlockSpareBytes);
    m_Data = static_cast<uint8_t*>(block);
    m_OwnsData = true;
    return true;
}

void VertexData::FreeBlock()
{
    // Memory handed in through InitExternal is only forgotten here, not freed.
    if (m_Data != nullptr && m_OwnsData)
        FreeWithLabel(m_Data, m_Label);
    m_Data = nullptr;
    m_OwnsData = true;
}

// Keeps the values of surviving channels for the vertices common to both counts; added channels
// and vertices read as zero. On false the old contents and layout are gone too.
bool VertexData::Resize(uint32_t vertexCount, uint32_t channelsWithNewFormat, uint32_t channelsToRemove,
                        const uint32_t streamMasks[kMaxVertexStreams],
                        const ChannelFormat formats[kVertexChannelCount])
{
    ChannelInfo oldChannels[kVertexChannelCount];
    VertexStream oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(m_Channels));
    std::memcpy(oldStreams, m_Streams, sizeof(m_Streams));
    const uint32_t oldCount = m_VertexCount;
    const uint32_t oldMask = m_CurrentChannels;
    const uint64_t oldSize = m_DataSize;

    UpdateLayout(vertexCount, channelsWithNewFormat, channelsToRemove, streamMasks, formats);
    // The new layout and vertex count stay in place even though there is no block.
    if (vertexCount == 0 || m_DataSize == 0)
    {
        FreeBlock();
        return true;
    }

    // Stream offsets are compared as well, since a changed vertex count can move later streams.
    // With a single stream the offset stays 0, so a pure count change takes the reallocation path.
    const bool sameLayout = std::memcmp(oldChannels, m_Channels, sizeof(m_Channels)) == 0 &&
                            std::memcmp(oldStreams, m_Streams, sizeof(m_Streams)) == 0;
    if (m_Data != nullptr && m_OwnsData && sameLayout)
    {
        void* grown = ReallocateWithLabel(m_Data, size_t(m_DataSize) + kBlockSpareBytes, kBlockAlignment,
                                          m_Label, kAllocateOptionMayFail, __FILE__, __LINE__);
        if (grown == nullptr)
        {
            Clear();
            return false;
        }
        m_Data = static_cast<uint8_t*>(grown);
        // Only the bytes beyond the old data are new; everything before them is kept.
        if (m_DataSize > oldSize)
            std::memset(m_Data + oldSize, 0, size_t(m_DataSize - oldSize));
        // After shrinking, these bytes still hold old vertex data, so they must be cleared again.
        std::memset(m_Data + m_DataSize, 0, kBlockSpareBytes);
        return true;
    }

    // The old block is detached because AllocateBlock would otherwise free it before conversion.
    // Its ownership is saved for the same reason: FreeBlock resets the flag.
    uint8_t* oldData = m_Data;
    const bool ownedOld = m_OwnsData;
    m_Data = nullptr;
    if (!AllocateBlock(m_DataSize))
    {
        if (ownedOld && oldData != nullptr)
            FreeWithLabel(oldData, m_Label);
        Clear();
        return false;
    }
    if (oldData != nullptr)
    {
        // Only channels present in both layouts have something to convert; the rest keep the zeros
        // from AllocateBlock.
        ConvertChannels(std::min(oldCount, vertexCount), oldMask & m_CurrentChannels, oldChannels, oldStreams,
                        oldData, m_Channels, m_Streams, m_Data);
        if (ownedOld)
            FreeWithLabel(oldData, m_Label);
    }
    return true;
}

// The source must be a different object, because this one's block is freed first. The copy owns
// its block even if the source wraps external memory, and it keeps its own label.
bool VertexData::CopyFrom(const VertexData& source)
{
    FreeBlock();
    std::memcpy(m_Channels, source.m_Channels, sizeof(m_Channels));
    std::memcpy(m_Streams, source.m_Streams, sizeof(m_Streams));
    m_TotalStride = source.m_TotalStride;
    m_CurrentChannels = source.m_CurrentChannels;
    m_VertexCount = source.m_VertexCount;
    m_DataSize = source.m_DataSize;
    m_LayoutFlag = source.m_LayoutFlag;
    if (source.m_Data == nullptr)
        return true;
    if (!AllocateBlock(m_DataSize))
    {
        Clear();
        return false;
    }
    std::memcpy(m_Data, source.m_Data, size_t(m_DataSize));
    return true;
}

bool VertexData::CopyWithChannels(const VertexData& source, uint32_t channelMask)
{
    Clear();
    ChannelFormat formats[kVertexChannelCount];
    uint32_t streams[kMaxVertexStreams];
    source.GetChannelFormats(formats);
    source.GetStreamMasks(streams);
    const uint32_t mask = channelMask & source.m_CurrentChannels;
    // Clear has emptied the current mask, so every wanted channel is passed as new to bring the
    // source's format along. Stream assignments are kept, while offsets and strides are packed
    // afresh.
    UpdateLayout(source.m_VertexCount, mask, 0, streams, formats);
    if (source.m_Data == nullptr || m_DataSize == 0)
        return true;
    if (!AllocateBlock(m_DataSize))
    {
        Clear();
        return false;
    }
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, size_t(m_DataSize));
    else
        ConvertChannelsFrom(m_VertexCount, mask, source, *this);
    return true;
}

// Wraps caller memory as one tightly packed channel in stream 0. The caller keeps ownership and
// must keep the memory alive while it is used here. For example, (Half, 4) with 100 vertices gives
// stride 8 and size 800. A channel out of range leaves the object empty.
void VertexData::InitExternal(void* data, uint32_t vertexCount, int channel, uint8_t format, uint8_t dimension)
{
    Clear();
    if (channel < 0 || channel >= kVertexChannelCount)
        return;
    const uint32_t stride = GetVertexFormatSize(format) * dimension;
    m_Channels[channel] = ChannelInfo{0, 0, format, dimension};
    m_Streams[0].channelMask = 1u << channel;
    m_Streams[0].stride = uint8_t(stride);
    m_TotalStride = stride;
    m_CurrentChannels = 1u << channel;
    m_VertexCount = vertexCount;
    m_DataSize = uint64_t(vertexCount) * stride;
    m_Data = static_cast<uint8_t*>(data);
    m_OwnsData = false;
}

void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_TotalStride, other.m_TotalStride);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_LayoutFlag, other.m_LayoutFlag);
    std::swap(m_OwnsData, other.m_OwnsData);
    // The label must travel with the block, which is later freed under it.
    std::swap(m_Label, other.m_Label);
}

// Unlike Clear, this leaves the layout, vertex count and m_DataSize as they were.
void VertexData::ReleaseData()
{
    FreeBlock();
}

void VertexData::Clear()
{
    FreeBlock();
    std::memset(m_Channels, 0, sizeof(m_Channels));
    std::memset(m_Streams, 0, sizeof(m_Streams));
    m_TotalStride = 0;
    m_CurrentChannels = 0;
    m_VertexCount = 0;
    m_DataSize = 0;
    m_LayoutFlag = true;
}

// Works in place on Float and Half channels, so a second call restores the bytes.
void VertexData::SwapByteOrder()
{
    if (m_Data == nullptr)
        return;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (channel.dimension == 0 ||
            (channel.format != kComponentFormatFloat && channel.format != kComponentFormatHalf))
            continue;
        const uint32_t size = GetVertexFormatSize(channel.format);
        StrideIterator it = MakeStrideIterator(c);
        for (uint32_t v = 0; v < m_VertexCount; ++v, it.pointer += it.stride)
        {
            // Each component is reversed on its own: for (Half, 2), bytes 0 and 1 trade places,
            // then 2 and 3.
            for (uint32_t k = 0; k < channel.dimension; ++k)
                std::reverse(it.pointer + k * size, it.pointer + (k + 1) * size);
        }
    }
}

void VertexData::FillDefaults(uint32_t firstVertex, uint32_t count, uint32_t channelMask)
{
    if (m_Data == nullptr || firstVertex >= m_VertexCount)
        return;
    // Subtracting avoids the overflow that firstVertex + count could cause. With 10 vertices,
    // first 8 and count 5, two are filled.
    count = std::min(count, m_VertexCount - firstVertex);
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & m_CurrentChannels & (1u << c)) == 0)
            continue;
        const uint8_t value = c == kVertexChannelColor ? 0xFF : 0;
        const uint32_t bytes = ChannelBytes(m_Channels[c]);
        StrideIterator it = MakeStrideIterator(c, firstVertex);
        for (uint32_t v = 0; v < count; ++v, it.pointer += it.stride)
            std::memset(it.pointer, value, bytes);
    }
}

// Absent channels and a missing block yield a null pointer, so callers must check before reading.
// firstVertex is not checked against the vertex count. With stream offset 48, channel offset 12,
// stride 24 and first vertex 2, the pointer lands at byte 108.
StrideIterator VertexData::MakeStrideIterator(int channel, uint32_t firstVertex) const
{
    if (channel < 0 || channel >= kVertexChannelCount || m_Data == nullptr ||
        m_Channels[channel].dimension == 0)
        return StrideIterator{nullptr, 1};
    const ChannelInfo& info = m_Channels[channel];
    const VertexStream& stream = m_Streams[info.stream];
    return StrideIterator{m_Data + stream.offset + info.offset + size_t(firstVertex) * stream.stride,
                          stream.stride};
}

void VertexData::GetChannelFormats(ChannelFormat out[kVertexChannelCount]) const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
        out[c] = ChannelFormat{m_Channels[c].format, m_Channels[c].dimension};
}

// Together with GetChannelFormats this yields the arrays UpdateLayout takes, which is how
// CopyWithChannels reproduces a layout.
void VertexData::GetStreamMasks(uint32_t out[kMaxVertexStreams]) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        out[s] = m_Streams[s].channelMask;
}

// Rebuilds the layout from a stored channel list of 8 or 6 entries, or from the mask alone.
// m_VertexCount must be set beforehand because the sizes depend on it. No block is allocated, and
// a rejected list leaves the object unchanged.
bool VertexData::ApplyStoredChannels(const ChannelInfo* stored, int storedCount, uint32_t storedMask,
                                     int32_t)
{
    ChannelInfo channels[kVertexChannelCount] = {};
    // The mask matters only when no stored channel is present. For counts other than 8 and 6, bit
    // 5 means the tangent and moves to bit 7, so 0x2B becomes 0x8B.
    uint32_t mask = storedMask;
    if (storedCount == kVertexChannelCount)
        std::memcpy(channels, stored, sizeof(channels));
    else if (storedCount == 6)
    {
        // In the six-entry form the first five entries match today's indices and the sixth is the
        // tangent.
        for (int c = 0; c < 5; ++c)
            channels[c] = stored[c];
        channels[kVertexChannelTangent] = stored[5];
        // Color takes one byte per component, so a stored dimension of 1 would count 1 byte
        // instead of 4.
        if (channels[kVertexChannelColor].format == kComponentFormatColor &&
            channels[kVertexChannelColor].dimension != 0)
            channels[kVertexChannelColor].dimension = 4;
    }
    else
        mask = (storedMask & 0x1F) | ((storedMask & 0x20) != 0 ? 0x80u : 0u);

    bool anyPresent = false;
    for (const ChannelInfo& channel : channels)
    {
        if (channel.dimension == 0)
            continue;
        anyPresent = true;
        // The stream later indexes a four-entry array, so it has to be checked first. Absent
        // entries are skipped, as their other fields have no effect on the layout.
        if (channel.stream >= kMaxVertexStreams || channel.format >= kComponentFormatCount ||
            channel.dimension > kMaxChannelDimension)
            return false;
    }

    ChannelFormat formats[kVertexChannelCount];
    uint32_t streams[kMaxVertexStreams] = {};
    uint32_t present = 0;
    if (anyPresent)
    {
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            formats[c] = ChannelFormat{channels[c].format, channels[c].dimension};
            if (channels[c].dimension == 0)
                continue;
            present |= 1u << c;
            // Only the stream number is used; stored offsets are ignored and UpdateLayout packs
            // them again.
            streams[channels[c].stream] |= 1u << c;
        }
    }
    else
    {
        // With no channel described, the mask's channels get default formats in stream 0; mask
        // 0x0B gives a stride of 32.
        GetDefaultChannelFormats(formats);
        streams[0] = kVertexChannelMaskAll;
        present = mask & kVertexChannelMaskAll;
    }
    // Removing all while passing the present ones as new replaces the previous channel set
    // completely.
    UpdateLayout(m_VertexCount, present, kVertexChannelMaskAll, streams, formats);
    return true;
}
