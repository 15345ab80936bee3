/*
 * Opens a written clip with its track 0 routed to an audio source and checks that the loader makes
 * a tap for it and lists no direct track. It then runs the tap by hand, before and after
 * StopOutput, and expects the buffers back with no bytes. What the case sets up is taken down in
 * turn: loader, queues, source, clip file, file system, object model.
 */
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Video/AVFoundationMediaLoader.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Audio/Video/AVFoundationVideoPlayback.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"
#include "Tools/ClipWriter/ClipWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// A track routed to an audio source gets a tap that takes the decoded samples and leaves silence for the
// player's own output; with no audio manager here the source makes no channel, so the samples are dropped.
TEST(VideoAudioTap, ARoutedTrackIsTappedAndTheDirectOneIsNot)
{
    if (RunCaseInOwnProcess())
        return;
    ObjectModelTestEnvironment objectModel;
    objectModel.SetUp();
    // Remembered so that the end destroys the file system just when this case made it.
    const bool madeFiles = GetFileSystem() == nullptr;
    if (madeFiles)
        CreateFileSystem();
    const std::string path =
        (std::filesystem::path(testing::TempDir()) / ("audio-tap-" + std::to_string(getpid()) + ".mov")).string();
    std::string error;
    ASSERT_TRUE(WriteClip(path, ClipSettings(), error)) << error;

    AudioSource* source =
        static_cast<AudioSource*>(Object::CreateObjectOfType(AudioSource::GetClassTypeRecord(), 0, kMemBaseObject));
    ASSERT_NE(source, nullptr);
    AVFoundationVideoPlayback playback;
    // The routing is in place before the open, so it is already known when the tracks load.
    playback.SetAudioTrack(0, source, true);
    PlayerPriv priv;
    priv.playback = &playback;
    AVFoundationMediaLoader* loader = AVFoundationMediaLoader::Create(&priv, false);
    ASSERT_TRUE(loader->OpenWithURL(path.c_str()));
    const auto start = std::chrono::steady_clock::now();
    // Completions on the main queue run when this loop drains it. The five-second limit turns a
    // load that hangs into a failed assertion below.
    while (!loader->IsReady() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    {
        dispatch::DrainMainQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(loader->IsReady());
    ASSERT_EQ(loader->GetNumAudioTracks(), 1u);
    avf::AudioProcessingTap* tap = loader->GetAudioTaps()[0];
    ASSERT_NE(tap, nullptr);
    EXPECT_TRUE(loader->GetDirectAudioInfos().empty()) << "a routed track is not a direct one";
    const avf::AudioMix& mix = loader->GetPlayerItem()->audioMix();
    ASSERT_EQ(mix.inputParameters.size(), 1u);
    EXPECT_EQ(mix.inputParameters[0].audioTapProcessor, tap);
    EXPECT_EQ(playback.GetAudioTracks()[0].channelCount, 2u);

    // One round of the player's audio thread: two channels of 256 frames.
    std::vector<float> left(256, 0.5f), right(256, -0.5f);
    avf::AudioBufferList buffers = {};
    buffers.numberBuffers = 2;
    // One channel per buffer: 256 floats of 4 bytes, 1024 bytes each.
    buffers.buffers[0] = {1, 256 * 4, left.data()};
    buffers.buffers[1] = {1, 256 * 4, right.data()};
    const avf::AudioStreamDescription format = {44100, 2};
    EXPECT_EQ(avf::AudioProcessingTapRun(tap, format, &buffers, 256), 0);
    EXPECT_EQ(buffers.buffers[0].dataByteSize, 0u) << "the player's own output of the track is silence";
    EXPECT_EQ(buffers.buffers[1].dataByteSize, 0u);
    // Stopped taps still silence the player.
    loader->StopOutput();
    // The first run left both sizes at 0. They are set to 1024 again so that the 0 expected next
    // can come from the stopped tap alone.
    buffers.buffers[0].dataByteSize = buffers.buffers[1].dataByteSize = 256 * 4;
    EXPECT_EQ(avf::AudioProcessingTapRun(tap, format, &buffers, 256), 0);
    EXPECT_EQ(buffers.buffers[0].dataByteSize, 0u);

    // Work on the global queues may post to the main queue and the other way round, so several
    // rounds run before the loader is released.
    for (int i = 0; i < 3; ++i)
    {
        dispatch::WaitForGlobalQueues();
        dispatch::DrainMainQueue();
    }
    loader->Release();
    dispatch::StopGlobalQueues();
    DestroyObjectImmediateChecked(source, true);
    std::filesystem::remove(path);
    if (madeFiles)
        DestroyFileSystem();
    objectModel.TearDown();
}
