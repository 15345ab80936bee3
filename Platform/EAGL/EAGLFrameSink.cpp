/*
 * Holds the last presented frame and its counters in file-level state, and separately converts
 * between RGBA memory and PNG files. A present calls BeginFrame, writes the pixels to the returned
 * memory and calls EndFrame, or else calls CountFrame alone; both ways advance the frame number by
 * one. Rows stay bottom-up until EAGLGetLastFrame turns them in place. Nothing here is locked, so
 * the frame functions have to be called from one thread at a time.
 */
#include "Platform/EAGL/EAGLFrameSink.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Empty after a present that was only counted, and after a reset.
std::vector<uint8_t> s_Pixels;
std::vector<uint8_t> s_Row;
int s_Width = 0;
int s_Height = 0;
uint64_t s_Number = 0;
// Stays set after its frame has passed and also through a reset, so it can match again once
// counting restarts.
uint64_t s_WantedFrame = 0;
uint64_t s_ReadBacks = 0;
bool s_KeepEveryFrame = true;
// Presenting reads bottom-up rows; they are turned once, when the frame is looked at.
bool s_BottomUp = false;

// Closes the file on every return path of the PNG writer.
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

// Swaps rows from the outside in through one spare row. With height 5, rows 0 and 4 then 1 and 3
// change places, and the middle row stays.
void FlipRows()
{
    const size_t row = static_cast<size_t>(s_Width) * 4;
    s_Row.resize(row);
    for (int y = 0; y < s_Height / 2; ++y)
    {
        uint8_t* top = s_Pixels.data() + row * static_cast<size_t>(y);
        uint8_t* bottom = s_Pixels.data() + row * static_cast<size_t>(s_Height - 1 - y);
        std::memcpy(s_Row.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, s_Row.data(), row);
    }
}
} // namespace

EAGLFrame EAGLGetLastFrame()
{
    // Clearing the flag keeps a second call from turning the same frame upside down again.
    if (s_BottomUp)
    {
        FlipRows();
        s_BottomUp = false;
    }
    EAGLFrame frame;
    frame.width = s_Width;
    frame.height = s_Height;
    frame.number = s_Number;
    frame.rgba = s_Pixels.empty() ? nullptr : s_Pixels.data();
    return frame;
}

void EAGLFrameSinkSetWantedFrame(uint64_t number)
{
    s_WantedFrame = number;
}

// Compares with the number the next present will get: with 10 wanted, this is true only while the
// count is 9.
bool EAGLFrameSinkWantsNextFrame()
{
    return s_WantedFrame != 0 && s_WantedFrame == s_Number + 1;
}

void EAGLFrameSinkSetKeepEveryFrame(bool keep)
{
    s_KeepEveryFrame = keep;
}

bool EAGLFrameSinkKeepsEveryFrame()
{
    return s_KeepEveryFrame;
}

uint64_t EAGLFrameSinkPresentedCount()
{
    return s_Number;
}

uint64_t EAGLFrameSinkReadBackCount()
{
    return s_ReadBacks;
}

// The returned pointer holds until the buffer is next resized or released. The read-back is
// counted here, the presentation only in EndFrame.
uint8_t* EAGLFrameSinkBeginFrame(int width, int height)
{
    ++s_ReadBacks;
    s_Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    s_Width = width;
    s_Height = height;
    return s_Pixels.data();
}

void EAGLFrameSinkEndFrame()
{
    s_BottomUp = true;
    ++s_Number;
}

void EAGLFrameSinkCountFrame(int width, int height)
{
    // Swapping with an empty vector gives the memory back, which clear() would not do. The flag
    // below must drop too, or the next EAGLGetLastFrame would flip rows that no longer exist.
    std::vector<uint8_t>().swap(s_Pixels);
    s_Width = width;
    s_Height = height;
    s_BottomUp = false;
    ++s_Number;
}

void EAGLFrameSinkReset()
{
    std::vector<uint8_t>().swap(s_Pixels);
    std::vector<uint8_t>().swap(s_Row);
    s_Width = s_Height = 0;
    s_Number = 0;
    s_ReadBacks = 0;
    s_BottomUp = false;
}

bool EAGLWritePNG(const char* path, const uint8_t* rgba, int width, int height, std::string& error)
{
    // Checked before the file is opened, because "wb" would already have emptied an existing one.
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
    // Buffered bytes may fail to reach the file only now; the result of the later fclose is not
    // looked at.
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
    // Set between the two libpng calls: it selects the conversion to RGBA, and PNG_IMAGE_SIZE
    // computes the buffer size from it. Width and height are passed out only on success, while
    // rgba has already been overwritten if decoding fails.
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
