/*
 * Gives each test its own audio manager that mixes into memory, and takes it down again
 * afterwards. SetUp prepares the folder and the output driver before it loads the manager that
 * uses them. Tests then write tones with ToneResource, wrap them in clips with NewClip where
 * needed, and move time on with Frame. Much of this state is global, so a derived fixture calls
 * this SetUp before its own work and this TearDown after it.
 */
#pragma once

#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Platform/AudioKit/AudioKitTesting.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Sound/SoundChannel.h"
#include "Runtime/Audio/Sound/SoundManager.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Tools/DataWriter/SoundBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// The audio manager started on a memory driver as the game's audio manager, so that clips, sounds and
// channels find the running kit and its sound manager; each Frame mixes one block. Resource files are
// written into a scratch folder made the engine's current folder, where the player reads its data from.
namespace soundtests
{
class SoundKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's files.
        m_Folder = std::filesystem::temp_directory_path() / ("PlimoSoundTests-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_Folder);
        // An existing file system is used as it is; the flag makes TearDown destroy only one made
        // here.
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            m_MadeFileSystem = true;
        }
        m_PreviousFolder = FileSystem::SetCurrentDirectory(m_Folder.string().c_str());
        // Armed failures and drivers are global, so anything left by an earlier test is cleared
        // first.
        audiokit::testing::ClearFailures();
        audiokit::UnregisterAllOutputDrivers();
        audiokit::DriverRecord driver = {};
        std::snprintf(driver.name, sizeof(driver.name), "memory");
        driver.speakerMode = 2;
        driver.sink = m_Sink.Sink();
        audiokit::RegisterOutputDriver(driver);
        m_Manager = static_cast<AudioManager*>(
            Object::CreateObjectOfType(AudioManager::GetClassTypeRecord(), 0, kMemBaseObject));
        SetGameManager(kAudioManager, m_Manager);
        m_Manager->PostLoad(kPostLoadFromFile);
        // After a fatal failure in SetUp, GoogleTest skips the test body but still runs TearDown.
        ASSERT_NE(GetSoundManager(), nullptr);
        Frame();
    }
    void TearDown() override
    {
        // Clips hold sound handles, so they go before the manager.
        for (Object* clip : m_Clips)
            Object::DestroyAndFree(clip);
        Object::DestroyAndFree(m_Manager);
        SetGameManager(kAudioManager, nullptr);
        audiokit::UnregisterAllOutputDrivers();
        audiokit::testing::ClearFailures();
        audiokit::testing::SetChannelCallObserver(nullptr);
        // The engine leaves the scratch folder before it is removed.
        FileSystem::SetCurrentDirectory(m_PreviousFolder.c_str());
        if (m_MadeFileSystem)
            DestroyFileSystem();
        std::filesystem::remove_all(m_Folder);
    }

    void Frame() { m_Manager->Update(); }
    SoundManager& Sounds() { return *GetSoundManager(); }
    audiokit::System& Kit() { return *m_Manager->GetFMODSystem(); }

    // A resource file in the current folder holding a one-member bank of a tone; its range.
    StreamedResource ToneResource(const std::string& name, const std::string& format = "wav",
                                  double seconds = 0.1, int channels = 1)
    {
        std::vector<uint8_t> member;
        std::string error;
        EXPECT_TRUE(EncodeTone(440.0, seconds, 48000, channels, format, member, error)) << error;
        return WriteResource(name, MakeSampleBank({member}));
    }
    StreamedResource WriteResource(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its range is returned.
        std::ofstream((m_Folder / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        StreamedResource resource;
        // A bare name, which resolves against the current folder set in SetUp.
        resource.m_Source = name.c_str();
        resource.m_Size = bytes.size();
        return resource;
    }
    AudioClip& NewClip(const StreamedResource& resource, SampleClip::Description description = {})
    {
        AudioClip& clip = *static_cast<AudioClip*>(
            Object::CreateObjectOfType(AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
        clip.SetDescription(description, resource);
        m_Clips.push_back(&clip);
        return clip;
    }
    void DestroyClip(AudioClip& clip)
    {
        // The clip must come from NewClip and still be listed, as erasing end() is undefined.
        // Unlisting it keeps TearDown from freeing it twice.
        m_Clips.erase(std::find(m_Clips.begin(), m_Clips.end(), &clip));
        Object::DestroyAndFree(&clip);
    }
    // Runs the manager's frames until the handle's sound left the loading states.
    void UntilLoaded(const SoundHandle& handle)
    {
        // Gives up silently after 5000 rounds, at least five seconds of sleeping. A failed load
        // ends the loop too, so callers check the state themselves.
        for (int i = 0; i < 5000 && (handle.GetLoadState() == SoundHandle::kLoadStateLoadingContainer ||
                                     handle.GetLoadState() == SoundHandle::kLoadStateLoadingSubsound);
             ++i)
        {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    audiokit::MemorySink m_Sink;
    AudioManager* m_Manager = nullptr;
    // Clips made by NewClip, owned by the fixture until DestroyClip or TearDown frees them.
    std::vector<Object*> m_Clips;
    std::filesystem::path m_Folder;
    core::string m_PreviousFolder;
    bool m_MadeFileSystem = false;
};
} // namespace soundtests
