#include "Platform/EAGL/EAGLFrameSink.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
std::vector<uint8_t> s_Pixels;
int s_Width = 0;
int s_Height = 0;
uint64_t s_Number = 0;

struct File
{
    explicit File(FILE* f) : file(f) {}
    ~File()
    {
        if (file != nullptr)
            std::fclose(file);
    }
    FILE* file;
};
} // namespace

EAGLFrame EAGLGetLastFrame()
{
    EAGLFrame frame;
    frame.width = s_Width;
    frame.height = s_Height;
    frame.number = s_Number;
    frame.rgba = s_Pixels.empty() ? nullptr : s_Pixels.data();
    return frame;
}

void EAGLFrameSinkReceive(const uint8_t* bottomUpRGBA, int width, int height)
{
    const size_t row = static_cast<size_t>(width) * 4;
    s_Pixels.resize(row * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(s_Pixels.data() + row * static_cast<size_t>(y),
                    bottomUpRGBA + row * static_cast<size_t>(height - 1 - y), row);
    s_Width = width;
    s_Height = height;
    ++s_Number;
}

void EAGLFrameSinkReset()
{
    std::vector<uint8_t>().swap(s_Pixels);
    s_Width = s_Height = 0;
    s_Number = 0;
}

bool EAGLWritePNG(const char* path, const uint8_t* rgba, int width, int height, std::string& error)
{
    if (rgba == nullptr || width <= 0 || height <= 0)
    {
        error = "no frame to write";
        return false;
    }
    File out(std::fopen(path, "wb"));
    if (out.file == nullptr)
    {
        error = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_stdio(&image, out.file, 0, rgba, width * 4, nullptr))
    {
        error = std::string("cannot write ") + path + ": " + image.message;
        return false;
    }
    if (std::fflush(out.file) != 0)
    {
        error = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool EAGLReadPNG(const char* path, std::string& rgba, int& width, int& height, std::string& error)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
    {
        error = std::string("cannot read ") + path + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(image), '\0');
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
    {
        error = std::string("cannot read ") + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}
