#include "Runtime/Textures/ImageDecoding/PngDecoder.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <png.h>

#include <csetjmp>

// libpng leaves a library error by longjmp to the point armed with setjmp: the functions that arm it
// work on plain data only, so no destructor is skipped, and keep nothing in locals changed after it.
namespace
{
void PngReadCallback(png_structp png, png_bytep destination, png_size_t length)
{
    const ImageDecoderReader* reader = static_cast<const ImageDecoderReader*>(png_get_io_ptr(png));
    if (reader->read(reader->userData, destination, length) != length)
        png_error(png, "Read Error");
}

void PngIgnoreWarning(png_structp, png_const_charp)
{
}

png_voidp PngAllocate(png_structp, png_alloc_size_t size)
{
    return AllocateWithLabel(size, 16, kMemTempAlloc, kAllocateOptionMayFail);
}

void PngFree(png_structp, png_voidp p)
{
    FreeWithLabel(p, kMemTempAlloc);
}

bool ReadPngInfo(png_structp png, png_infop info, ImageDecoderReader* reader, bool checkCrc,
                 png_uint_32* width, png_uint_32* height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, reader, PngReadCallback);
    // Set before the first chunk, so that the header chunks are covered too.
    if (!checkCrc)
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_user_limits(png, ImageDecoder::kMaxDimension, ImageDecoder::kMaxDimension);
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    return true;
}

// Sets up the transformations that give four bytes per pixel in the order of format; false for a
// layout this decoder does not produce or a library error.
bool SetPngTransforms(png_structp png, png_infop info, TextureFormat format)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (format == kTexFormatARGB32)
    {
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
    }
    else if (format == kTexFormatRGBA32 || format == kTexFormatBGRA32)
    {
        if (format == kTexFormatBGRA32)
            png_set_bgr(png);
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    else
        return false;
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double gamma = 0.0;
    if (png_get_gAMA(png, info, &gamma))
        png_set_gamma(png, 2.0, gamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Whatever the file's layout, the destination holds exactly four bytes a pixel.
    return png_get_rowbytes(png, info) == static_cast<png_size_t>(png_get_image_width(png, info)) * 4;
}

bool ReadPngRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}
} // namespace

PngDecoder::~PngDecoder()
{
    Destroy();
}

void PngDecoder::Destroy()
{
    if (m_Png != nullptr)
        png_destroy_read_struct(&m_Png, m_Info != nullptr ? &m_Info : nullptr, nullptr);
    m_Png = nullptr;
    m_Info = nullptr;
}

void PngDecoder::ReadHeader()
{
    if (m_Failed)
        return;
    m_Png =
        png_create_read_struct_2("1.6.10", nullptr, nullptr, PngIgnoreWarning, nullptr, PngAllocate, PngFree);
    if (m_Png == nullptr)
        return Fail();
    m_Info = png_create_info_struct(m_Png);
    if (m_Info == nullptr)
    {
        Destroy();
        return Fail();
    }
    png_uint_32 width = 0, height = 0;
    if (!ReadPngInfo(m_Png, m_Info, &m_Reader, m_CheckCrc, &width, &height))
    {
        Destroy();
        return Fail();
    }
    m_Width = width;
    m_Height = height;
}

void PngDecoder::Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically, TextureFormat format)
{
    if (m_Failed)
        return;
    if (destination == nullptr || rowBytes < static_cast<int64_t>(m_Width) * 4 ||
        !SetPngTransforms(m_Png, m_Info, format))
    {
        Destroy();
        return Fail();
    }
    png_bytepp rows =
        static_cast<png_bytepp>(AllocateWithLabel(sizeof(png_bytep) * m_Height, 16, kMemTempAlloc));
    for (uint32_t y = 0; y < m_Height; ++y)
    {
        const uint32_t row = flipVertically ? m_Height - 1 - y : y;
        rows[y] = destination + static_cast<size_t>(row) * static_cast<size_t>(rowBytes);
    }
    const bool read = ReadPngRows(m_Png, rows);
    FreeWithLabel(rows, kMemTempAlloc);
    if (!read)
    {
        Destroy();
        Fail();
    }
}
