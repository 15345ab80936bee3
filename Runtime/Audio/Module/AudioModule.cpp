/*
 * Connects the engine's IAudio interface to the audio manager, the video playback list, custom
 * filters and the kit's DSP units. The module object holds no state: calls that need the manager
 * look it up afresh, so without one they do nothing or return zero or false. CreateAudioModule
 * registers the single instance through SetIAudio and DestroyAudioModule withdraws it. Filters and
 * DSP units cross the interface as void pointers, so a caller has to pass back the same kind of
 * pointer it received.
 */
#include "Runtime/Audio/Module/AudioModule.h"

#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Video/VideoPlayback.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"

#include <strings.h>

namespace
{
class AudioModule final : public IAudio
{
public:
    void SetListenerPause(bool pause) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPause(pause);
    }
    void SetPlayerPause(bool pause) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetSystemPause(pause);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->FixedUpdate();
    }
    void Update() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->Update();
    }
    uint64_t GetDSPClock() override
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr ? manager->GetDSPClock() : 0;
    }
    int GetOutputSampleRate() override
    {
        AudioManager* manager = GetAudioManagerPtr();
        // Without a manager the rate is 0, so a caller must check it before dividing by it.
        return manager != nullptr ? manager->GetOutputSampleRate() : 0;
    }
    int GetDSPBufferSize() override
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr ? manager->GetDSPBufferSize() : 0;
    }
    // The live video playbacks, in the order of the interface.
    void VideoApplicationStateChanged() override { VideoPlaybackList::OnQuit(); }
    void VideoGraphicsUpdate() override { VideoPlaybackList::UpdateAll(); }
    void VideoSceneLoaded() override { VideoPlaybackList::OnSceneReplaced(); }
    void VideoPlaybackPause() override { VideoPlaybackList::PauseAll(); }
    void VideoPlaybackResume() override { VideoPlaybackList::ResumeAll(); }
    void* CreateStreamedClip() override { return nullptr; }
    bool IsFormatSupported(const char* extension) override
    {
        if (extension == nullptr)
            return false;
        // The whole string is compared without regard to case and without a leading dot: "OGG"
        // matches, ".ogg" and "mp3" do not.
        for (const char* known : {"ogg", "wav", "it", "xm", "s3m", "mod"})
            if (strcasecmp(extension, known) == 0)
                return true;
        return false;
    }
    void* GetOrCreateFilterDSP(void* filter) override
    {
        return filter != nullptr ? static_cast<AudioCustomFilter*>(filter)->GetOrCreateDSP() : nullptr;
    }
    void* CreateFilter(void* scriptComponent) override
    {
        // A cast from void* adjusts nothing, so the caller must have converted an Object* to
        // void*, not a pointer to some other base or derived type.
        return PLIMO_NEW(AudioCustomFilter, kMemAudio)(static_cast<Object*>(scriptComponent));
    }
    void DestroyFilter(void* filter) override { PLIMO_DELETE(static_cast<AudioCustomFilter*>(filter), kMemAudio); }
    void* GetFilterDSP(void* filter) override
    {
        return filter != nullptr ? static_cast<AudioCustomFilter*>(filter)->GetDSP() : nullptr;
    }
    int SetDSPBypass(void* dsp, bool bypass) override
    {
        // A null unit is answered with a kit error code, so the caller reads one kind of result in
        // both cases.
        if (dsp == nullptr)
            return audiokit::kErrInvalidHandle;
        return static_cast<audiokit::DSP*>(dsp)->setBypass(bypass);
    }
    void ApplyAudioSettings(int loadMode) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->PostLoad(static_cast<PostLoadMode>(loadMode));
    }
    // Device choice arrives with the runtime side of the manager: one device, always in use.
    bool SetOutputDevice(const uint8_t*) override { return GetAudioManagerPtr() != nullptr; }
    void SetRequestedOutputDevice(const uint8_t*) override {}
    int GetOutputDriverCount() override
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr ? manager->GetNumDrivers() : 0;
    }
    bool IsAudioDisabled() override { return ::IsAudioDisabled(); }
};

AudioModule* s_Module = nullptr;
} // namespace

void CreateAudioModule()
{
    // A second call keeps the instance that is already registered.
    if (s_Module != nullptr)
        return;
    s_Module = PLIMO_NEW(AudioModule, kMemAudio);
    SetIAudio(s_Module);
}

void DestroyAudioModule()
{
    if (s_Module == nullptr)
        return;
    // Withdrawn before the delete, so that the registered pointer does not outlive the object.
    SetIAudio(nullptr);
    PLIMO_DELETE(s_Module, kMemAudio);
    // Null again, so that a repeated destroy returns early and a later create builds a new module.
    s_Module = nullptr;
}
