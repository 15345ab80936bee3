#include "Runtime/Textures/ImageDecoding/ImageDecoder.h"

#include <algorithm>
#include <cstring>

uint64_t ReadFromMemory(void* userData, void* destination, uint64_t byteCount)
{
    MemorySource& source = *static_cast<MemorySource*>(userData);
    const uint64_t count = std::min(source.remaining, byteCount);
    if (count != 0)
        std::memcpy(destination, source.data, count);
    source.data += count;
    source.remaining -= count;
    return count;
}

void ImageDecoder::Open(void* userData, ImageDecoderReadFunction read)
{
    m_Reader.userData = userData;
    m_Reader.read = read;
    ReadHeader();
}

void ImageDecoder::OpenMemory(const uint8_t* data, uint64_t size)
{
    if (data == nullptr)
    {
        Fail();
        return;
    }
    m_Memory.data = data;
    m_Memory.remaining = size;
    Open(&m_Memory, ReadFromMemory);
}

void ImageDecoder::Fail()
{
    m_Failed = true;
    m_Width = 0;
    m_Height = 0;
}
