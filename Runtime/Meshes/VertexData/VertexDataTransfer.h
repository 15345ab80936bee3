/*
 * Reads and writes the serialized form of VertexData through one templated function, in the fixed
 * order mask, vertex count, channel records, byte count, bytes. Writing stops after the bytes.
 * Reading goes on to clear the record, rebuild the layout from the stored channels and check the
 * byte count against it, and only then allocates the block and fills it.
 */
#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Meshes/VertexData/VertexData.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// One stored channel record.
struct SerializedChannelInfo
{
    DECLARE_SERIALIZE_TYPE("ChannelInfo")

    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(stream);
        TRANSFER(offset);
        TRANSFER(format);
        TRANSFER(dimension);
    }
};

// Offsets and strides are always recomputed from the channel records; the stored byte count must be what
// the recomputed layout needs for the vertex count, or the record is read as empty.
template <class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer, int32_t ownerInstanceID)
{
    // Locals take the stored values, so the members change only once the header has been read.
    uint32_t currentChannels = m_CurrentChannels;
    uint32_t vertexCount = m_VertexCount;
    transfer.Transfer(currentChannels, "m_CurrentChannels");
    transfer.Transfer(vertexCount, "m_VertexCount");

    dynamic_array<SerializedChannelInfo> channels(kMemTempAlloc);
    if (!transfer.IsReading())
    {
        channels.resize_uninitialized(kVertexChannelCount);
        for (int c = 0; c < kVertexChannelCount; ++c)
            channels[c] = SerializedChannelInfo{m_Channels[c].stream, m_Channels[c].offset, m_Channels[c].format,
                                                m_Channels[c].dimension};
    }
    transfer.Transfer(channels, "m_Channels");
    transfer.Align();

    // A record without a block writes a count of 0; the stored count is 32 bits wide.
    uint32_t byteCount = m_Data != nullptr ? uint32_t(m_DataSize) : 0u;
    transfer.TransferTypeless(&byteCount, "m_DataSize");
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(byteCount, m_Data);
        return;
    }

    Clear();
    m_VertexCount = vertexCount;
    const int storedCount = int(channels.size());
    bool valid = true;
    // Besides an empty table, only 6 or kVertexChannelCount records are accepted. This also bounds
    // the copy into the fixed array below.
    if (storedCount != 0 && storedCount != 6 && storedCount != kVertexChannelCount)
    {
        LogReport(kLogModeError, ownerInstanceID, "Unknown shader channel count");
        currentChannels = 0;
        channels.clear();
    }
    // Zero-initialised, so channels beyond a six-record table have dimension 0.
    ChannelInfo stored[kVertexChannelCount] = {};
    for (size_t c = 0; c < channels.size(); ++c)
        stored[c] = ChannelInfo{channels[c].stream, channels[c].offset, channels[c].format, channels[c].dimension};
    valid = ApplyStoredChannels(stored, int(channels.size()), currentChannels, ownerInstanceID);
    // The size compared here is the one ApplyStoredChannels left behind, so this test has to
    // follow that call.
    if (!valid || byteCount != m_DataSize || (m_DataSize == 0) != (byteCount == 0))
    {
        LogReport(kLogModeError, ownerInstanceID,
                  "Vertex data of object %d is damaged (%u stored bytes for %u vertices) and is left empty",
                  ownerInstanceID, byteCount, vertexCount);
        Clear();
        // The stored bytes come next in the record, so the transfer call is still made, with the
        // stored count and no destination.
        transfer.TransferTypelessData(byteCount, nullptr);
        return;
    }
    if (m_DataSize != 0 && !AllocateBlock(m_DataSize))
    {
        Clear();
        transfer.TransferTypelessData(byteCount, nullptr);
        return;
    }
    transfer.TransferTypelessData(byteCount, m_Data);
}
