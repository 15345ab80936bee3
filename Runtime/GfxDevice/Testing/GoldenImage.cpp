#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
struct File
{
    explicit File(FILE* file) : handle(file) {}
    ~File()
    {
        if (handle != nullptr)
            std::fclose(handle);
    }
    FILE* handle;
};
} // namespace

bool WritePngRGBA8(const std::string& path, const uint8_t* rgba, int width, int height)
{
    File file(std::fopen(path.c_str(), "wb"));
    if (file.handle == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.handle);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < height; ++row)
        png_write_row(png, rgba + static_cast<size_t>(row) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool ReadPngRGBA8(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

testing::AssertionResult MatchesGoldenImage(const std::string& name, const uint8_t* rgba, int width, int height,
                                            int tolerance)
{
    const std::string golden = std::string(PLIMO_GL_GOLDEN_DIR) + "/" + name + ".png";
    const char* update = std::getenv("PLIMO_UPDATE_GOLDEN");
    if (update != nullptr && std::strcmp(update, "1") == 0)
    {
        if (!WritePngRGBA8(golden, rgba, width, height))
            return testing::AssertionFailure() << "could not write " << golden;
        return testing::AssertionSuccess();
    }

    const auto fail = [&](testing::AssertionResult result) {
        const std::string actual = name + ".actual.png";
        WritePngRGBA8(actual, rgba, width, height);
        return result << " (the image is in " << actual << ")";
    };
    std::vector<uint8_t> expected;
    int goldenWidth = 0;
    int goldenHeight = 0;
    if (!ReadPngRGBA8(golden, expected, goldenWidth, goldenHeight))
        return fail(testing::AssertionFailure() << "no golden image " << golden);
    if (goldenWidth != width || goldenHeight != height)
        return fail(testing::AssertionFailure() << "the golden image is " << goldenWidth << "x" << goldenHeight
                                                << ", the image " << width << "x" << height);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        if (std::abs(static_cast<int>(expected[i]) - static_cast<int>(rgba[i])) > tolerance)
        {
            const size_t texel = i / 4;
            return fail(testing::AssertionFailure()
                        << "texel (" << texel % width << ", " << texel / width << ") channel " << i % 4 << " is "
                        << static_cast<int>(rgba[i]) << ", the golden image has " << static_cast<int>(expected[i]));
        }
    }
    return testing::AssertionSuccess();
}

std::vector<uint8_t> FlipRowsRGBA8(const std::vector<uint8_t>& rgba, int width, int height)
{
    std::vector<uint8_t> flipped(rgba.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(flipped.data() + row * (height - 1 - y), rgba.data() + row * y, row);
    return flipped;
}
