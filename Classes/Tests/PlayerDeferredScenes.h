#pragma once

#include <gtest/gtest.h>

#include <string>

// Sample levels for the deferred paths' player cases.

// The sample level with its camera on the rendering path, perspective or not; the perspective camera
// looks down on the crate from above, as the shadow frames do.
std::string SampleLevelOnPath(int path, bool perspective);
// A copy of the sample's sun as a local light without shadows: its game object, transform and light take
// the ids from firstId on, and sit right after the sun in the level.
void AddLocalLight(std::string& level, int firstId, int type, const std::string& position,
                   const std::string& rotation, const std::string& color, const std::string& range);
// A dimmed sun casting the crate's shadow to its right, a bright red point light left of the crate and a
// bright blue spot shining down right of it, the camera on the rendering path.
std::string SceneOfThreeLights(int path);
// Where the crate's shadow lies on the ground in the three lights' frame.
constexpr int kSunShadowX = 615;
constexpr int kSunShadowY = 337;

// The sample's managers with the player test assembly.
std::string TestManagers();

// A frame the player saved.
struct DeferredFrame
{
    std::string rgba;
    int width = 0;
    int height = 0;
};
// Frame 3 of the player run on the sample bundle with the level, the managers and, when given, other
// shared assets, ended by the test script on frame 5.
testing::AssertionResult CaptureDeferredFrame(const std::string& name, const std::string& level,
                                              DeferredFrame& frame, const std::string& managers = TestManagers(),
                                              const std::string& sharedAssets = "");
