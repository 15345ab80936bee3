/*
 * Encodes raw pixels into PNG and JPEG files held in memory, and makes a picture to feed them.
 * WritePng streams libpng's output into a vector through a callback, while both JPEG entry points
 * choose colour spaces and share WriteJpegAs. Errors end the process instead of returning a
 * result, so callers have nothing to check.
 */
#include "Runtime/Textures/Testing/EncodedImageWriter.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace
{
void WriteToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed explicitly because libpng's default flush would treat the vector pointer as a FILE.
void FlushNothing(png_structp)
{
}

// The writers are given well-formed input: a library error is a broken test, not a case to recover from.
[[noreturn]] void AbortOnPngError(png_structp, png_const_charp message)
{
    // libpng requires its error handler not to return; aborting here is why WritePng needs no
    // setjmp.
    std::fprintf(stderr, "PNG writer: %s\n", message);
    std::abort();
}
} // namespace

std::vector<uint8_t> WritePng(int32_t width, int32_t height, const PngWriteOptions& options,
                              const uint8_t* rows)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, AbortOnPngError, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, WriteToVector, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 options.bitDepth, options.colorType,
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!options.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(options.palette.data()),
                     static_cast<int>(options.palette.size() / 3));
    if (!options.transparency.empty())
    {
        // A palette image takes one alpha per palette entry; other types take a single colour key.
        if (options.colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_tRNS(png, info, options.transparency.data(),
                         static_cast<int>(options.transparency.size()), nullptr);
        else
        {
            png_color_16 colour{};
            // libpng reads gray for grey images and red, green and blue for RGB ones, so the first
            // sample fills both.
            colour.gray = colour.red = options.transparency[0];
            if (options.transparency.size() >= 3)
            {
                colour.green = options.transparency[1];
                colour.blue = options.transparency[2];
            }
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    if (options.gamma != 0.0)
        png_set_gAMA(png, info, options.gamma);
    // Writes the header chunks, so the palette, transparency and gamma must be set before it.
    png_write_info(png, info);
    // Follows from the header: 10 pixels of 1-bit grey take 2 bytes. The caller's rows must be
    // packed to exactly this size.
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> pointers(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        pointers[y] = const_cast<png_bytep>(rows) + y * rowBytes;
    // Takes all rows at once because Adam7 goes over the image several times.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace
{
std::vector<uint8_t> WriteJpegAs(int32_t width, int32_t height, int32_t components, J_COLOR_SPACE input,
                                 J_COLOR_SPACE stored, const uint8_t* pixels, int32_t quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler must be in place before jpeg_create_compress, which can already report
    // errors.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // A null buffer makes libjpeg allocate and grow the memory itself; it belongs to this
    // function, which frees it at the end.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = input;
    // Reads in_color_space to choose the stored one, so it comes after that field and before the
    // overrides. RGB input is stored as YCbCr by default, and equal input and stored arguments
    // keep that default.
    jpeg_set_defaults(&info);
    if (stored != input)
        jpeg_set_colorspace(&info, stored);
    // Follows jpeg_set_defaults, which would reset the quality.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row =
            const_cast<JSAMPROW>(pixels) + static_cast<size_t>(info.next_scanline) * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Buffer and size are final only after this call, so the copy waits for it.
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}
} // namespace

std::vector<uint8_t> WriteJpeg(int32_t width, int32_t height, int32_t components, const uint8_t* pixels,
                               int32_t quality)
{
    const J_COLOR_SPACE space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    return WriteJpegAs(width, height, components, space, space, pixels, quality);
}

std::vector<uint8_t> WriteCmykJpeg(int32_t width, int32_t height, const uint8_t* pixels, bool ycck)
{
    return WriteJpegAs(width, height, 4, JCS_CMYK, ycck ? JCS_YCCK : JCS_CMYK, pixels, 95);
}

std::vector<uint8_t> MakeTestPicture(int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            // Runs from 0 to exactly 255 across the width; the max avoids dividing by zero for a
            // single column.
            p[0] = static_cast<uint8_t>(x * 255 / std::max(width - 1, 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(height - 1, 1));
            // 16-pixel checkerboard: 40 at (0, 0), 200 at (16, 0).
            p[2] = ((x / 16 + y / 16) & 1) != 0 ? 200 : 40;
        }
    return pixels;
}
