/*
 * Writes raw byte blocks and streaming records in the layout that BlockReadTransfer reads back.
 */
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"

void BlockWriteTransfer::TransferTypeless(uint32_t* byteSize, const char*, uint32_t)
{
    const int32_t count = static_cast<int32_t>(*byteSize);
    m_Cache.WriteValue(count);
}

void BlockWriteTransfer::TransferTypelessData(uint32_t byteSize, const void* data, uint32_t)
{
    // An empty block gets no padding either; the reader returns early in the same case.
    if (byteSize == 0)
        return;
    m_Cache.Write(data, byteSize);
    m_Cache.Align();
}

void BlockWriteTransfer::TransferStreamingInfo(StreamingInfo& info, const char*)
{
    m_Cache.WriteValue(info.offset);
    m_Cache.WriteValue(info.size);
    TransferSTLStyleArray(info.path);
    m_Cache.Align();
}
