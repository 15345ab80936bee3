/*
 * Checks the audio module through the interface pointer GetIAudio returns: its answers without a
 * manager and with a disabled one, its format lookup, and filters made without a kit. The module
 * slot and the registered manager are shared by the whole process, so each test has to put back
 * what it sets.
 */
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Module/AudioModule.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"

#include <gtest/gtest.h>

// The module behind IAudio, with and without a manager of disabled audio.

namespace
{
// Ties the module to the test's scope, so it is destroyed even when a failed ASSERT returns early.
// The next test can then start with an empty slot.
struct ModuleInSlot
{
    ModuleInSlot() { CreateAudioModule(); }
    ~ModuleInSlot() { DestroyAudioModule(); }
};
} // namespace

TEST(AudioModule, DisabledAudioAnswersTrueAndZeroes)
{
    EXPECT_EQ(GetIAudio(), nullptr);
    ModuleInSlot module;
    IAudio* audio = GetIAudio();
    ASSERT_NE(audio, nullptr);
    // No manager at all.
    EXPECT_TRUE(audio->IsAudioDisabled());
    EXPECT_EQ(audio->GetDSPClock(), 0u);
    EXPECT_EQ(audio->GetOutputSampleRate(), 0);
    EXPECT_EQ(audio->GetDSPBufferSize(), 0);
    EXPECT_EQ(audio->GetOutputDriverCount(), 0);
    EXPECT_FALSE(audio->SetOutputDevice(nullptr));

    AudioManager& manager =
        *static_cast<AudioManager*>(Object::CreateObjectOfType(AudioManager::GetClassTypeRecord(), 0, kMemBaseObject));
    // Set before the settings are applied, so that applying them makes no FMOD system.
    manager.SetDisableAudio(true);
    SetGameManager(kAudioManager, &manager);
    audio->ApplyAudioSettings(kPostLoadDefault);
    audio->Update();
    EXPECT_TRUE(audio->IsAudioDisabled());
    EXPECT_EQ(audio->GetDSPClock(), 0u);
    EXPECT_EQ(audio->GetOutputSampleRate(), 0);
    EXPECT_EQ(audio->GetDSPBufferSize(), 0);
    EXPECT_EQ(manager.GetFMODSystem(), nullptr);
    // Unregistered before it is destroyed, so the manager slot never holds a dangling pointer.
    SetGameManager(kAudioManager, nullptr);
    Object::DestroyAndFree(&manager);
}

TEST(AudioModule, FormatsAreKnownByExtensionWhateverTheCase)
{
    ModuleInSlot module;
    IAudio& audio = *GetIAudio();
    // "Mod" covers mixed case, and "og" shows that a mere prefix of a known extension is not
    // enough.
    const struct
    {
        const char* extension;
        bool supported;
    } cases[] = {{"ogg", true}, {"OGG", true}, {"wav", true}, {"it", true},   {"xm", true},  {"s3m", true},
                 {"Mod", true}, {"mp3", false}, {"mp2", false}, {"flac", false}, {"", false}, {"og", false}};
    for (const auto& c : cases)
        EXPECT_EQ(audio.IsFormatSupported(c.extension), c.supported) << c.extension;
    EXPECT_FALSE(audio.IsFormatSupported(nullptr));
}

TEST(AudioModule, FiltersWithoutAKitMakeNoUnitAndANullOneIsDestroyedQuietly)
{
    ModuleInSlot module;
    IAudio& audio = *GetIAudio();
    audio.DestroyFilter(nullptr);
    // The filter handle is real even though no unit can be made for it, so it still has to be
    // destroyed below.
    void* filter = audio.CreateFilter(nullptr);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(audio.GetOrCreateFilterDSP(filter), nullptr);
    EXPECT_EQ(audio.GetFilterDSP(filter), nullptr);
    EXPECT_EQ(audio.SetDSPBypass(nullptr, true), audiokit::kErrInvalidHandle);
    audio.DestroyFilter(filter);
    // Destroying the module empties the slot.
}
