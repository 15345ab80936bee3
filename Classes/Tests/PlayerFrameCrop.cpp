/*
 * Plays the bundle with frame capture on, decodes the PNG saved in the bundle's own folder and
 * cuts the requested square out of its pixels.
 */
#include "Classes/Tests/PlayerFrameCrop.h"

#include "Platform/EAGL/EAGLFrameSink.h"

#include <gtest/gtest.h>

#include <string>

std::vector<uint8_t> CapturedFrameCrop(const fs::path& bundle, int x, int y, int side)
{
    const fs::path png = bundle / "frame.png";
    const PlayerRun run = RunPlayer(bundle, "-frames 4 -capture-frame 3 -capture-file '" + png.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("different serialization layout"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Shader error"), std::string::npos) << run.output;
    std::string rgba;
    int width = 0;
    int height = 0;
    std::string error;
    // The checks above only record failures, so a failed run still gets here; an unreadable PNG is
    // what ends in the empty result.
    if (!EAGLReadPNG(png.c_str(), rgba, width, height, error))
    {
        ADD_FAILURE() << error;
        return {};
    }
    EXPECT_EQ(width, 1136);
    return CropRGBAAround(rgba, width, x, y, side);
}
