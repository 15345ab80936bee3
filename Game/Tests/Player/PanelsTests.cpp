#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The panels scene of the game bundle in the real player, driven by a test script of "MarrowtideTests.dll"
// through the scene's tap simulator and its navigator.

namespace
{
// After the scene's objects, which end at 411; the script names the simulator 339, navigator 362, stack
// 365 with the Footer panel 358, slider 372, press button 378, click button 381, plus button 384, stepper
// 387, sound binder 399, the screens 343 and 348 and the anchored pieces 402, 406 and 410.
const char kPanelsDriver[] = R"(
[
{"localIdentifier":500,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"PanelsScript"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"PanelsScript"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":501,"classID":1,"className":"GameObject","version":5,"fields":[{"name":"m_Component","type":"vector","element":{"type":"ComponentPair","fields":[{"name":"component","type":"PPtr<Component>"}]},"value":[{"component":{"fileID":0,"pathID":502}},{"component":{"fileID":0,"pathID":503}}]},{"name":"m_Layer","type":"unsigned int","value":0},{"name":"m_Name","type":"string","value":"Driver"},{"name":"m_Tag","type":"UInt16","value":0},{"name":"m_IsActive","type":"bool","align":true,"value":true}]},
{"localIdentifier":502,"classID":4,"className":"Transform","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":501}},{"name":"m_LocalRotation","type":"Quaternionf","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"},{"name":"w","type":"float"}],"value":{"x":0,"y":0,"z":0,"w":1}},{"name":"m_LocalPosition","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":0,"y":0,"z":0}},{"name":"m_LocalScale","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":1,"y":1,"z":1}},{"name":"m_Children","type":"vector","element":{"type":"PPtr<Transform>"},"value":[]},{"name":"m_Father","type":"PPtr<Transform>","value":{"fileID":0,"pathID":0}}]},
{"localIdentifier":503,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":501}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":500}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"taps","type":"PPtr<$UiTapSimulator>","value":{"fileID":0,"pathID":339}},{"name":"navigator","type":"PPtr<$UiPageNavigator>","value":{"fileID":0,"pathID":362}},{"name":"stack","type":"PPtr<$UiPanelStack>","value":{"fileID":0,"pathID":365}},{"name":"stacked","type":"PPtr<$UiPanel>","value":{"fileID":0,"pathID":358}},{"name":"slider","type":"PPtr<$UiSlider>","value":{"fileID":0,"pathID":372}},{"name":"fire","type":"PPtr<$UiPressButton>","value":{"fileID":0,"pathID":378}},{"name":"click","type":"PPtr<$UiButton>","value":{"fileID":0,"pathID":381}},{"name":"plus","type":"PPtr<$UiButton>","value":{"fileID":0,"pathID":384}},{"name":"stepper","type":"PPtr<$UiStepper>","value":{"fileID":0,"pathID":387}},{"name":"binder","type":"PPtr<$UiSoundBinder>","value":{"fileID":0,"pathID":399}},{"name":"screens","type":"vector","element":{"type":"PPtr<$UiScreen>"},"value":[{"fileID":0,"pathID":343},{"fileID":0,"pathID":348}]},{"name":"anchored","type":"vector","element":{"type":"PPtr<$ScreenAnchor>"},"value":[{"fileID":0,"pathID":402},{"fileID":0,"pathID":406},{"fileID":0,"pathID":410}]}]}
]
)";
} // namespace

// Five clicks rotate over the three sources from the second one; the slider takes the value under each
// tap at once while its knob glides; screens tell of every open and close as the pages change and go
// back; the anchored pieces sit at the edges of the 1136 x 640 screen (HUD half-height 320, half-width
// 568).
TEST(GamePlayer, PanelsScenePagesSlidersSoundsAndAnchors)
{
    BundleFiles files = SampleFiles();
    GameSceneFileInto(files, "level0", "panels.json", kPanelsDriver);
    // Game time moves at most 0.05 s a frame, so taps 0.3 s apart land in frames of their own however slow
    // the frames are.
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.05");
    const fs::path bundle = MakeBundle("Panels", files, false);
    const PlayerRun run = RunPlayer(bundle, kBatchUntilTheScriptQuits);
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Sound on source 1", "Sound on source 2", "Sound on source 0",
                               "Sound on source 1", "Sound on source 2", "Slider 5 animated",
                               "Slider 8 animated", "Press fired", "Sound on source 0", "Stepped 1"});
    ExpectInOrder(run.output, {"Opened Menu", "Page Menu history 1", "Closed Menu", "Opened Options",
                               "Page Options history 2", "Closed Options", "Page Credits history 3",
                               "Opened Options", "Page Options history 2", "Closed Options", "Opened Menu",
                               "Page Menu history 1", "Stacked Footer open 1", "Unstacked Footer open 0"});
    ExpectInOrder(run.output, {"Anchor LeftPiece at -528 0", "Anchor TopPiece at 0 256",
                               "Anchor CornerPiece at 548 -300"});
    EXPECT_EQ(CountOf(run.output, "Slider 5 animated"), 1u) << "the held finger keeps the value";
    EXPECT_EQ(CountOf(run.output, "Press fired"), 1u);
    for (const char* unexpected : {"Exception", "rror", "no audio source"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}

namespace
{
// The mixed sound as the player captured it: 32-bit float frames after the 44-byte header, interleaved
// channels; one block of 1024 frames a frame of the player's.
constexpr size_t kPanelsBlockFrames = 1024;

std::vector<float> PanelsWavSamples(const fs::path& wav, int& channels)
{
    std::ifstream in(wav, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string bytes = content.str();
    std::vector<float> samples;
    if (bytes.size() < 44)
        return samples;
    uint16_t count = 0;
    std::memcpy(&count, bytes.data() + 22, 2);
    channels = count;
    samples.resize((bytes.size() - 44) / 4);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 4);
    return samples;
}

// The frames the binder's sounds went out in, from the script's "Sound on source N in frame F" lines.
std::vector<size_t> PanelsSoundFrames(const std::string& output)
{
    std::vector<size_t> frames;
    const std::string marker = " in frame ";
    for (size_t at = output.find("Sound on source "); at != std::string::npos;
         at = output.find("Sound on source ", at + 1))
    {
        const size_t frame = output.find(marker, at);
        if (frame != std::string::npos && frame < output.find('\n', at))
            frames.push_back(std::stoul(output.substr(frame + marker.size())));
    }
    return frames;
}

bool PanelsBlockSounds(const std::vector<float>& samples, int channels, size_t block)
{
    const size_t begin = block * kPanelsBlockFrames * channels;
    for (size_t i = begin; i < begin + kPanelsBlockFrames * channels && i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            return true;
    return false;
}
} // namespace

// The same taps heard: with the mix captured, the scene is silent until the first tapped sound, which
// starts within two blocks of the frame it went out in, and every later sound is heard within two blocks of
// its frame.
TEST(GamePlayer, PanelsSceneClicksAreInTheCapturedSoundWithinTwoBlocks)
{
    BundleFiles files = SampleFiles();
    GameSceneFileInto(files, "level0", "panels.json", kPanelsDriver);
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.05");
    const fs::path bundle = MakeBundle("PanelsHeard", files, false);
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, kBatchUntilTheScriptQuits + SoundCapturedInGameTime(wav));
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<size_t> frames = PanelsSoundFrames(run.output);
    // Five clicks, a press and a step at least, besides the screens' open and close sounds.
    ASSERT_GE(frames.size(), 6u) << run.output;
    int channels = 0;
    const std::vector<float> samples = PanelsWavSamples(wav, channels);
    ASSERT_GT(channels, 0);
    size_t first = 0;
    while (first * kPanelsBlockFrames * channels < samples.size() && !PanelsBlockSounds(samples, channels, first))
        ++first;
    EXPECT_LE(first, frames[0] + 2) << "the first sound went out in frame " << frames[0];
    EXPECT_GE(first + 2, frames[0]) << "heard before it went out";
    for (size_t frame : frames)
    {
        bool heard = false;
        for (size_t block = frame >= 2 ? frame - 2 : 0; block <= frame + 2; ++block)
            heard = heard || PanelsBlockSounds(samples, channels, block);
        EXPECT_TRUE(heard) << "frame " << frame;
    }
}
