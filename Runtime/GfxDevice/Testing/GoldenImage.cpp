/*
 * Checks rendered pixels against a stored PNG, or rewrites that PNG when the environment asks for
 * it. A comparison reads the golden file, then checks the size, then the channels, and stops at
 * the first difference. Each way to fail goes through one helper, which saves the actual image so
 * that the two can be looked at side by side.
 */
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include "Platform/EAGL/EAGLFrameSink.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
std::string GoldenPath(const char* name)
{
    return std::string(PLIMO_GOLDEN_DIR) + "/" + name + ".png";
}

std::string ActualPath(const char* name)
{
    std::filesystem::create_directories(PLIMO_GOLDEN_ACTUAL_DIR);
    return std::string(PLIMO_GOLDEN_ACTUAL_DIR) + "/" + name + ".png";
}

bool UpdateRequested()
{
    // Only the exact value "1" counts; "0", "true" or an empty value leave the comparison on.
    const char* value = std::getenv("PLIMO_UPDATE_GOLDEN");
    return value != nullptr && std::strcmp(value, "1") == 0;
}
} // namespace

testing::AssertionResult MatchesGoldenImage(const char* name, const uint8_t* rgba, int width, int height,
                                            int tolerance)
{
    std::string error;
    if (UpdateRequested())
    {
        if (!EAGLWritePNG(GoldenPath(name).c_str(), rgba, width, height, error))
            return testing::AssertionFailure() << error;
        return testing::AssertionSuccess() << "golden image " << name << " rewritten";
    }
    std::string golden;
    int goldenWidth = 0;
    int goldenHeight = 0;
    const bool read = EAGLReadPNG(GoldenPath(name).c_str(), golden, goldenWidth, goldenHeight, error);
    // The writer gets a string of its own for errors, because `why` may refer to `error` itself
    // and must keep the first reason.
    const auto failWith = [&](const std::string& why)
    {
        std::string written;
        const std::string actual = ActualPath(name);
        EAGLWritePNG(actual.c_str(), rgba, width, height, written);
        return testing::AssertionFailure() << why << "; actual image written to " << actual;
    };
    if (!read)
        return failWith(error);
    // Must precede the loop, which indexes the golden bytes by the actual image's size.
    if (goldenWidth != width || goldenHeight != height)
        return failWith(std::string("golden image ") + name + " is " + std::to_string(goldenWidth) + " x " +
                        std::to_string(goldenHeight) + ", actual " + std::to_string(width) + " x " +
                        std::to_string(height));
    for (int i = 0; i < width * height * 4; ++i)
    {
        // char may be signed, so the golden byte is cast first: 200 would otherwise read as -56
        // and differ from an equal byte by 256.
        const int difference = std::abs(int(rgba[i]) - int(static_cast<uint8_t>(golden[i])));
        if (difference > tolerance)
        {
            // Turns the byte index back into a position. At width 10, i = 94 is pixel 23, that is
            // (3, 2), channel 2.
            const int pixel = i / 4;
            return failWith("pixel (" + std::to_string(pixel % width) + ", " + std::to_string(pixel / width) +
                            ") channel " + std::to_string(i % 4) + " is " + std::to_string(rgba[i]) +
                            ", golden " + std::to_string(static_cast<uint8_t>(golden[i])));
        }
    }
    return testing::AssertionSuccess();
}

void FlipRows(uint8_t* rgba, int width, int height)
{
    // Rows are swapped in pairs from the outside in. With height 5, rows 0 and 4 and rows 1 and 3
    // change places, and row 2 stays.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> swap(row);
    for (int y = 0; y < height / 2; ++y)
    {
        uint8_t* top = rgba + row * static_cast<size_t>(y);
        uint8_t* bottom = rgba + row * static_cast<size_t>(height - 1 - y);
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
}
