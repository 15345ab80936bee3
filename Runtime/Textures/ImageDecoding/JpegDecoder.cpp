#include "Runtime/Textures/ImageDecoding/JpegDecoder.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

// The library's standard error routine followed by the jump buffer its error exit returns through.
struct JpegErrorManager
{
    jpeg_error_mgr standard;
    jmp_buf jump;
};

// libjpeg leaves an error by longjmp from JpegErrorExit: the functions that arm the jump work on plain
// data only, so no destructor is skipped, and keep nothing in locals changed after it.
namespace
{
const size_t kSourceBufferSize = 65536;

struct JpegSource
{
    jpeg_source_mgr manager;
    ImageDecoderReader* reader;
    JOCTET buffer[kSourceBufferSize + 2];
};

void JpegErrorExit(j_common_ptr info)
{
    JpegErrorManager* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    errors->standard.output_message(info);
    longjmp(errors->jump, 1);
}

void JpegInitSource(j_decompress_ptr)
{
}

void JpegTermSource(j_decompress_ptr)
{
}

// A short read ends in an end-of-image marker, so the library sees the picture end instead of running
// out of data.
boolean JpegFillInputBuffer(j_decompress_ptr info)
{
    JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
    size_t count = static_cast<size_t>(
        source->reader->read(source->reader->userData, source->buffer, kSourceBufferSize));
    if (count < kSourceBufferSize)
    {
        source->buffer[count] = 0xFF;
        source->buffer[count + 1] = JPEG_EOI;
        count += 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = count;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    size_t remaining = static_cast<size_t>(count);
    while (remaining > source->bytes_in_buffer)
    {
        remaining -= source->bytes_in_buffer;
        source->fill_input_buffer(info);
    }
    source->next_input_byte += remaining;
    source->bytes_in_buffer -= remaining;
}

void JpegSetMemorySource(j_decompress_ptr info, ImageDecoderReader* reader)
{
    if (info->src == nullptr)
        info->src = static_cast<jpeg_source_mgr*>(info->mem->alloc_small(
            reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegSource)));
    JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
    source->manager.init_source = JpegInitSource;
    source->manager.term_source = JpegTermSource;
    source->manager.fill_input_buffer = JpegFillInputBuffer;
    source->manager.skip_input_data = JpegSkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->reader = reader;
    JpegFillInputBuffer(info);
}

bool ReadJpegHeader(jpeg_decompress_struct* info, JpegErrorManager* errors, ImageDecoderReader* reader)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_CreateDecompress(info, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    JpegSetMemorySource(info, reader);
    return jpeg_read_header(info, TRUE) == JPEG_HEADER_OK && info->image_height != 0;
}

J_COLOR_SPACE OutputColorSpace(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatRGB24:
        return JCS_RGB;
    case kTexFormatBGR24:
        return JCS_EXT_BGR;
    case kTexFormatRGBA32:
        return JCS_EXT_RGBA;
    case kTexFormatBGRA32:
        return JCS_EXT_BGRA;
    case kTexFormatARGB32:
        return JCS_EXT_ARGB;
    default:
        return JCS_UNKNOWN;
    }
}

bool IsCmyk(const jpeg_decompress_struct* info)
{
    return info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
}

// One row of CMYK (the library turns YCCK into it) as the target's colour layout. Files with an Adobe
// marker store the inks inverted, as Photoshop writes them.
void CmykRowToColour(const uint8_t* cmyk, uint8_t* out, uint32_t width, J_COLOR_SPACE colorSpace,
                     bool inverted)
{
    for (uint32_t x = 0; x < width; ++x, cmyk += 4)
    {
        const int c = inverted ? cmyk[0] : 255 - cmyk[0];
        const int m = inverted ? cmyk[1] : 255 - cmyk[1];
        const int y = inverted ? cmyk[2] : 255 - cmyk[2];
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        const uint8_t r = static_cast<uint8_t>((c * k + 127) / 255);
        const uint8_t g = static_cast<uint8_t>((m * k + 127) / 255);
        const uint8_t b = static_cast<uint8_t>((y * k + 127) / 255);
        switch (colorSpace)
        {
        case JCS_EXT_BGR:
            *out++ = b, *out++ = g, *out++ = r;
            break;
        case JCS_EXT_RGBA:
            *out++ = r, *out++ = g, *out++ = b, *out++ = 255;
            break;
        case JCS_EXT_BGRA:
            *out++ = b, *out++ = g, *out++ = r, *out++ = 255;
            break;
        case JCS_EXT_ARGB:
            *out++ = 255, *out++ = r, *out++ = g, *out++ = b;
            break;
        default:
            *out++ = r, *out++ = g, *out++ = b;
            break;
        }
    }
}

// cmykRow: four bytes a pixel of the picture's width, used for a CMYK or YCCK file only.
bool ReadJpegRows(jpeg_decompress_struct* info, JpegErrorManager* errors, J_COLOR_SPACE colorSpace,
                  uint8_t* destination, int32_t rowBytes, bool flipVertically, uint32_t width,
                  uint32_t height, uint8_t* cmykRow)
{
    if (setjmp(errors->jump))
        return false;
    // The library converts no ink colours to RGB: they are read as CMYK and converted here.
    const bool cmyk = IsCmyk(info);
    info->out_color_space = cmyk ? JCS_CMYK : colorSpace;
    if (!jpeg_start_decompress(info))
        return false;
    const int32_t targetComponents = colorSpace == JCS_RGB || colorSpace == JCS_EXT_BGR ? 3 : 4;
    // The rows must be exactly what the destination was sized for.
    if (info->output_width != width || info->output_height != height ||
        static_cast<int64_t>(info->output_width) * (cmyk ? targetComponents : info->output_components) >
            rowBytes)
        return false;
    while (info->output_scanline < info->output_height)
    {
        const uint32_t row = flipVertically ? height - 1 - info->output_scanline : info->output_scanline;
        uint8_t* target = destination + static_cast<size_t>(row) * static_cast<size_t>(rowBytes);
        JSAMPROW read = cmyk ? cmykRow : target;
        if (jpeg_read_scanlines(info, &read, 1) != 1)
            return false;
        if (cmyk)
            CmykRowToColour(cmykRow, target, width, colorSpace, info->saw_Adobe_marker);
    }
    jpeg_finish_decompress(info);
    return true;
}
} // namespace

JpegDecoder::~JpegDecoder()
{
    ReleaseDecompressor();
}

void JpegDecoder::ReleaseDecompressor()
{
    if (m_Decompressor != nullptr)
    {
        // Destroying a record that was never created is safe: its memory manager is still null.
        jpeg_destroy_decompress(m_Decompressor);
        FreeWithLabel(m_Decompressor, kMemTempAlloc);
        m_Decompressor = nullptr;
    }
    if (m_ErrorManager != nullptr)
    {
        FreeWithLabel(m_ErrorManager, kMemTempAlloc);
        m_ErrorManager = nullptr;
    }
}

void JpegDecoder::ReadHeader()
{
    if (m_Failed)
        return;
    m_Decompressor = static_cast<jpeg_decompress_struct*>(
        AllocateWithLabel(sizeof(jpeg_decompress_struct), 16, kMemTempAlloc));
    m_ErrorManager =
        static_cast<JpegErrorManager*>(AllocateWithLabel(sizeof(JpegErrorManager), 16, kMemTempAlloc));
    std::memset(static_cast<void*>(m_Decompressor), 0, sizeof(jpeg_decompress_struct));
    std::memset(static_cast<void*>(m_ErrorManager), 0, sizeof(JpegErrorManager));
    m_Decompressor->err = jpeg_std_error(&m_ErrorManager->standard);
    m_ErrorManager->standard.error_exit = JpegErrorExit;
    if (!ReadJpegHeader(m_Decompressor, m_ErrorManager, &m_Reader) ||
        m_Decompressor->image_width > kMaxDimension || m_Decompressor->image_height > kMaxDimension)
    {
        ReleaseDecompressor();
        return Fail();
    }
    m_Width = m_Decompressor->image_width;
    m_Height = m_Decompressor->image_height;
}

void JpegDecoder::Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically, TextureFormat format)
{
    if (m_Failed || m_Decompressor == nullptr)
        return;
    const J_COLOR_SPACE colorSpace = OutputColorSpace(format);
    uint8_t* cmykRow =
        IsCmyk(m_Decompressor)
            ? static_cast<uint8_t*>(AllocateWithLabel(static_cast<size_t>(m_Width) * 4, 16, kMemTempAlloc))
            : nullptr;
    const bool read = destination != nullptr && colorSpace != JCS_UNKNOWN &&
                      ReadJpegRows(m_Decompressor, m_ErrorManager, colorSpace, destination, rowBytes,
                                   flipVertically, m_Width, m_Height, cmykRow);
    if (cmykRow != nullptr)
        FreeWithLabel(cmykRow, kMemTempAlloc);
    ReleaseDecompressor();
    if (!read)
        Fail();
}
