#pragma once

#include "Runtime/Images/TextureFormat.h"

#include <cstddef>
#include <cstdint>

// Gives up to byteCount bytes at destination; answers how many it gave.
typedef uint64_t (*ImageDecoderReadFunction)(void* userData, void* destination, uint64_t byteCount);

struct ImageDecoderReader
{
    void* userData = nullptr;
    ImageDecoderReadFunction read = nullptr;
};

// The state of the in-memory reader.
struct MemorySource
{
    const uint8_t* data = nullptr;
    uint64_t remaining = 0;
};

uint64_t ReadFromMemory(void* userData, void* destination, uint64_t byteCount);

// Decodes one encoded picture: the header first (size, or failure), then every row in a target
// layout. Failure is final: the size becomes 0 and later calls do nothing.
class ImageDecoder
{
public:
    virtual ~ImageDecoder() = default;

    void Open(void* userData, ImageDecoderReadFunction read);
    // Reads the data through the in-memory reader; null data fails before any library call.
    void OpenMemory(const uint8_t* data, uint64_t size);
    virtual void ReadHeader() = 0;
    // Rows of width pixels at rowBytes apart; flipVertically puts the top row of the picture last.
    // A layout the decoder does not produce fails without touching the destination.
    virtual void Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically,
                        TextureFormat format) = 0;

    bool IsFailed() const { return m_Failed; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }

    // Pictures wider or higher than this are refused at the header, as no texture can hold them.
    static constexpr uint32_t kMaxDimension = 16384;

protected:
    void Fail();

    bool m_Failed = false;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    ImageDecoderReader m_Reader;
    MemorySource m_Memory;
};
