#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
fs::path InputBundle(const std::string& name, const std::string& className, const std::string& fields)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript(className, fields));
    return MakeBundle(name, files, false);
}

// The frame after which a scheduled touch event was delivered; -1 when it was not.
int DeliveredAfter(const std::string& output, int tick, int finger)
{
    char prefix[96];
    std::snprintf(prefix, sizeof(prefix), "TouchScript: tick %d finger %d phase ", tick, finger);
    const size_t at = output.find(prefix);
    const size_t frame = at == std::string::npos ? at : output.find("after frame ", at);
    return frame == std::string::npos ? -1 : std::stoi(output.substr(frame + 12));
}

// The frame's line of a finger ("phase P at X Y delta DX DY"), empty when the frame did not show it.
std::string TouchLine(const std::string& output, int frame, int finger)
{
    char prefix[96];
    std::snprintf(prefix, sizeof(prefix), "TouchScript: frame %d finger %d ", frame, finger);
    const size_t at = output.find(prefix);
    if (at == std::string::npos)
        return "";
    const size_t start = at + std::string(prefix).size();
    return output.substr(start, output.find('\n', start) - start);
}
} // namespace

// A tap and a drag from the test script's table reach the game view between frames: the tap shows Began,
// then Ended one frame later; the drag's positions are pixels with the origin at the bottom left.
TEST(PlayerInput, TouchesFromTheTableReachTheScriptsFrameByFrame)
{
    const fs::path bundle = InputBundle("Touches", "TouchScript", R"(,
    {"name": "touches", "type": "vector", "element": {"type": "string"}, "value": [
      "10 began 0 100 100 1", "10 ended 0 100 100 1",
      "20 began 1 10 10 1", "21 moved 1 20 10 1", "22 moved 1 30 20 1", "23 ended 1 30 20 1"], "align": true},
    {"name": "quitAt", "type": "int", "value": 40})");
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 200");
    ASSERT_EQ(0, run.status) << run.output;

    double viewWidth = 0, viewHeight = 0;
    int screenWidth = 0, screenHeight = 0;
    const size_t sizes = run.output.find("TouchScript: view ");
    ASSERT_NE(std::string::npos, sizes) << run.output;
    ASSERT_EQ(4, std::sscanf(run.output.c_str() + sizes,
                             "TouchScript: view %lf x %lf points, screen %d x %d pixels", &viewWidth,
                             &viewHeight, &screenWidth, &screenHeight))
        << run.output;
    ASSERT_GT(viewWidth, 0);
    ASSERT_GT(screenWidth, 0);

    const int tapped = DeliveredAfter(run.output, 10, 0);
    ASSERT_GT(tapped, 0) << run.output;
    EXPECT_EQ(0u, TouchLine(run.output, tapped + 1, 0).find("phase 0 ")) << run.output;
    EXPECT_EQ(0u, TouchLine(run.output, tapped + 2, 0).find("phase 3 ")) << run.output;
    EXPECT_EQ("", TouchLine(run.output, tapped + 3, 0)) << "the finger is gone\n" << run.output;

    const int began = DeliveredAfter(run.output, 20, 1);
    ASSERT_GT(began, tapped) << run.output;
    // Points to pixels: x scaled, y from the bottom.
    auto pixels = [&](double x, double y)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "at %.1f %.1f", screenWidth * (x / viewWidth),
                      screenHeight * (1.0 - y / viewHeight));
        return std::string(text);
    };
    const struct
    {
        int phase;
        double x, y;
    } drag[] = {{0, 10, 10}, {1, 20, 10}, {1, 30, 20}, {3, 30, 20}};
    for (int i = 0; i < 4; ++i)
    {
        const std::string line = TouchLine(run.output, began + 1 + i, 0);
        EXPECT_EQ(0u,
                  line.find("phase " + std::to_string(drag[i].phase) + " " + pixels(drag[i].x, drag[i].y)))
            << "frame " << began + 1 + i << ": " << line << "\n"
            << run.output;
    }
}

// A recording controller installed by a test script: holding A shows the aggregated "joystick button 14"
// and the controller's own button down from the next frame's poll, and both up the frame after release;
// the pause button reads pressed for exactly one frame, and pressed twice before a frame not at all; the
// stick pushed up reads -1 on axis 1.
TEST(PlayerInput, AControllersButtonsPauseAndStick)
{
    const fs::path bundle = InputBundle("Controller", "ControllerScript", R"(,
    {"name": "holdFrom", "type": "int", "value": 5},
    {"name": "holdUntil", "type": "int", "value": 8},
    {"name": "pauseOnce", "type": "int", "value": 10},
    {"name": "pauseTwice", "type": "int", "value": 13},
    {"name": "quitAt", "type": "int", "value": 16})");
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 100");
    ASSERT_EQ(0, run.status) << run.output;
    for (int frame = 3; frame <= 15; ++frame)
    {
        const std::string state = frame >= 6 && frame <= 8 ? "down" : "up";
        const std::string pause = frame == 11 ? "down" : "up";
        const std::string axis = frame >= 6 ? "-1.0" : "0.0";
        const std::string line = "ControllerScript: frame " + std::to_string(frame) + " joystick button 14 " +
                                 state + ", joystick 1 button 14 " + state + ", pause " + pause +
                                 ", axis 1 " + axis + "\n";
        EXPECT_NE(std::string::npos, run.output.find(line)) << line << run.output;
    }
}
