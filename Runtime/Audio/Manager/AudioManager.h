#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/Effects/EffectHost.h"
#include "Runtime/Audio/Manager/AudioRegistry.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// The five values a kit start-up is made with.
struct AudioConfiguration
{
    int speakerMode = 2;
    int sampleRate = 0;
    int dspBufferSize = 0;
    int virtualVoiceCount = 512;
    int realVoiceCount = 32;

    bool operator==(const AudioConfiguration& other) const
    {
        return speakerMode == other.speakerMode && sampleRate == other.sampleRate &&
               dspBufferSize == other.dspBufferSize && virtualVoiceCount == other.virtualVoiceCount &&
               realVoiceCount == other.realVoiceCount;
    }
    bool operator!=(const AudioConfiguration& other) const { return !(*this == other); }
};

// The project's audio settings and the owner of the audio kit: it starts the kit from them, builds the
// fixed channel-group topology with the master unit that counts the DSP clock, and closes and reloads
// the kit. Main thread only.
class SoundManager;
class AudioSource;
class AudioListener;
class AudioMixer;
class ScriptAudioBufferPool;

class AudioManager : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager)
public:
    AudioManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioManager() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void ResetDefaults() override;
    void CheckConsistency() override;
    void PostLoad(PostLoadMode mode) override;

    bool InitFMOD();
    bool InitOutput();
    void CloseFMOD();
    void ReloadFMOD();
    void RerouteReverbDSPs();
    // Ends the kit for good: no system afterwards, the effect registry emptied.
    void MainThreadCleanup();
    // True for 0; otherwise keeps the kit's text and code as the last error and logs the message with it.
    bool CheckKitResult(audiokit::Result result, const char* message);

    // The per-frame work: mixers, the schedule, listeners and sources, the host state, the kit update, a
    // requested reset, the configuration notice. Nothing without a kit system.
    void Update();
    void FixedUpdate();
    void SetVolume(float volume);
    // The volume last applied to the two volume groups.
    float GetVolume() const { return m_CurrentVolume; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }

    uint64_t GetDSPClock() const;
    int GetOutputSampleRate() const;
    int GetDSPBufferSize() const;
    int GetNumDrivers() const;
    int GetSpeakerModeChannels() const;

    audiokit::System* GetFMODSystem() const { return m_FMODSystem; }
    audiokit::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    audiokit::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    audiokit::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    audiokit::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    audiokit::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    audiokit::DSP* GetMasterDSP() const { return m_MasterDSP; }
    EffectDefinitionRegistry& GetEffectRegistry() { return m_EffectRegistry; }
    // Made on first use (or when script caches are flushed), gone with the manager's cleanup.
    ScriptAudioBufferPool& GetScriptBufferPool();
    ScriptAudioBufferPool* GetScriptBufferPoolIfMade() const { return m_ScriptBufferPool; }
    // Made at the end of a successful start-up, gone when the kit closes.
    SoundManager* GetSoundManager() const { return m_SoundManager; }

    const AudioConfiguration& GetRequestedConfiguration() const { return m_RequestedConfiguration; }
    const AudioConfiguration& GetActiveConfiguration() const { return m_ActiveConfiguration; }
    void SetRequestedConfiguration(const AudioConfiguration& configuration) { m_RequestedConfiguration = configuration; }
    int GetLastErrorCode() const { return m_LastErrorCode; }
    const core::string& GetLastErrorText() const { return m_LastErrorText; }
    float GetRolloffScale() const { return m_RolloffScale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    void SetRolloffScale(float scale) { m_RolloffScale = scale; }
    void SetDopplerFactor(float factor) { m_DopplerFactor = factor; }
    const core::string& GetSpatializerPlugin() const { return m_SpatializerPlugin; }
    const core::string& GetAmbisonicDecoderPlugin() const { return m_AmbisonicDecoderPlugin; }
    bool GetVirtualizeEffects() const { return m_VirtualizeEffects; }
    void SetVirtualizeEffects(bool virtualize) { m_VirtualizeEffects = virtualize; }
    void SetResetRequested() { m_ResetRequested = true; }

    // The output configuration changed: the pending flag is cleared and scripts are told whether the
    // device itself changed. A handler that changes the configuration again is told too, but only two
    // notices deep.
    void NotifyConfigurationChanged(bool deviceWasChanged);
    bool IsConfigurationChangePending() const { return m_ConfigurationChangePending; }
    void SetConfigurationChangePending() { m_ConfigurationChangePending = true; }
    void DispatchConfigurationChanged();

    // The registries; each object is in each list at most once.
    void AddAudioSource(AudioSource& source);
    // Out of the scheduled and the playing lists.
    void RemoveAudioSource(AudioSource& source);
    // (Re)links the source into the scheduled list with its start value.
    void ScheduleAudioSource(AudioSource& source, double time);
    void AddAudioListener(AudioListener& listener);
    void RemoveAudioListener(AudioListener& listener);
    void AddAudioMixer(AudioMixer& mixer);
    // A mixer that loads moves to the front, leaving its place first.
    void AddAudioMixerFirst(AudioMixer& mixer);
    void RemoveAudioMixer(AudioMixer& mixer);
    AudioListener* GetFirstListener() const;
    AudioRegistry<AudioSource>& GetPlayingSources() { return m_Sources; }
    AudioRegistry<AudioSource>& GetScheduledSources() { return m_ScheduledSources; }
    AudioRegistry<AudioListener>& GetListeners() { return m_Listeners; }
    AudioRegistry<AudioMixer>& GetMixers() { return m_Mixers; }
    // Starts every scheduled source: a positive value is a time on the DSP clock that excludes time spent
    // paused, a negative one a delay from now, 0 at once.
    void ProcessScheduledSources();

    // The listener pause and the player pause; the DSP time spent in either is kept apart.
    void SetPause(bool pause);
    void SetSystemPause(bool pause);
    bool IsSourcePaused(bool ignoreListenerPause) const;
    bool IsPaused() const { return m_ListenerPause != 0 || m_SystemPause != 0; }
    uint64_t GetPausedDSPTotal() const { return m_PausedDSPTotal; }
    uint64_t GetPauseStart() const { return m_PauseStart; }

    bool HasSpatializer() const { return !m_SpatializerPlugin.empty(); }
    EffectDefinitionEntry* GetSpatializerDefinition() const;
    EffectDefinitionEntry* GetAmbisonicDecoderDefinition(uint64_t flagMask) const;
    void SetSpatializerPlugin(const char* name) { m_SpatializerPlugin = name; }
    void SetAmbisonicDecoderPlugin(const char* name) { m_AmbisonicDecoderPlugin = name; }

    // Output devices.
    bool SetDriverByGUID(const audiokit::Guid* guid);
    void SetRequestedDriverGUID(const audiokit::Guid* guid);
    const uint8_t* GetCurrentDeviceGUID() const { return m_CurrentDeviceGUID; }
    bool IsResetRequested() const { return m_ResetRequested; }
    audiokit::Result OnSystemCallback(audiokit::System* system, int type, void* parameter1, void* parameter2);

    // Mixers leave with their runtime; sources follow their routing again.
    void ReleaseMixerRuntime(AudioMixer& mixer);
    void UnloadMixer(AudioMixer& mixer);
    void UnloadMixersRoutedTo(AudioMixer& mixer);
    // Only the sources whose output belongs to the mixer; all with null.
    void RerouteSources(AudioMixer* mixer);

    // The kit's default block length, read at the first start and kept for the process.
    static unsigned GetRememberedDefaultDSPBufferSize();

private:
    void ReleaseChannelGroups();
    static void RefreshScriptBufferPool(void* manager);
    void UpdatePauseState();

    float m_Volume;
    float m_RolloffScale;
    float m_DopplerFactor;
    AudioConfiguration m_RequestedConfiguration;
    core::string m_SpatializerPlugin;
    core::string m_AmbisonicDecoderPlugin;
    bool m_DisableAudio;
    bool m_VirtualizeEffects;

    AudioConfiguration m_ActiveConfiguration;
    audiokit::System* m_FMODSystem = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_FX_UseVolume = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_NoFX_UseVolume = nullptr;
    audiokit::DSP* m_MasterDSP = nullptr;
    EffectDefinitionEntry* m_MasterDSPEntry = nullptr;
    unsigned m_DriverCaps = 0;
    int m_DeviceSpeakerMode = 2;
    core::string m_LastErrorText;
    int m_LastErrorCode = 0;
    float m_CurrentVolume = 1.0f;
    EffectDefinitionRegistry m_EffectRegistry;
    SoundManager* m_SoundManager = nullptr;
    ScriptAudioBufferPool* m_ScriptBufferPool = nullptr;
    bool m_ConfigurationChangePending = false;
    bool m_DeviceChanged = false;
    bool m_ResetRequested = false;
    int m_ConfigurationNoticeDepth = 0;
    // The audio-session guid pair of the device in use and of the one asked for.
    uint8_t m_CurrentDeviceGUID[16] = {};
    uint8_t m_RequestedDeviceGUID[16] = {};
    uint8_t m_ListenerPause = 0;
    uint8_t m_SystemPause = 0;
    uint64_t m_PausedDSPTotal = 0;
    uint64_t m_PauseStart = 0;
    AudioRegistry<AudioSource> m_Sources;
    AudioRegistry<AudioSource> m_ScheduledSources;
    AudioRegistry<AudioListener> m_Listeners;
    AudioRegistry<AudioMixer> m_Mixers;
};

template <class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Volume);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_RequestedConfiguration.speakerMode, "Default Speaker Mode");
    transfer.Transfer(m_RequestedConfiguration.sampleRate, "m_SampleRate");
    transfer.Transfer(m_RequestedConfiguration.dspBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_RequestedConfiguration.virtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RequestedConfiguration.realVoiceCount, "m_RealVoiceCount");
    TRANSFER(m_SpatializerPlugin);
    TRANSFER(m_AmbisonicDecoderPlugin);
    TRANSFER(m_DisableAudio);
    TRANSFER(m_VirtualizeEffects);
    transfer.Align();
}

// Null when the bundle has no audio manager.
AudioManager* GetAudioManagerPtr();
// Audio is disabled also when there is no manager.
bool IsAudioDisabled();
