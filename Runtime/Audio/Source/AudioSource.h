#pragma once

#include "Runtime/Audio/Effects/AudioEffectDefinition.h"
#include "Runtime/Audio/Manager/AudioRegistry.h"
#include "Runtime/Audio/Sound/SoundChannel.h"
#include "Runtime/Audio/Source/AudioBehaviour.h"
#include "Runtime/Audio/Source/AudioListener.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"

class AudioClip;
class AudioMixerGroup;
class VideoAudioChannel;

// Plays sound in the scene on one main channel: a channel of its clip's sound. It joins the audio
// manager's lists while something of it plays or is about to, and every frame computes its 3-D
// parameters against the first listener and sends them to the channels it drives.
class AudioSource : public AudioBehaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)
public:
    enum RolloffMode : int32_t
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };
    enum VelocityUpdateMode : int32_t
    {
        kVelocityUpdateAuto = 0,
        kVelocityUpdateFixed = 1,
        kVelocityUpdateDynamic = 2,
    };

    // What the per-frame update computes and sends to every channel.
    struct ParameterCache
    {
        Vector3f position;
        Vector3f velocity;
        float distance;
        Vector3f relativeVelocity;
        Vector3f relativePosition;
        float spatialBlendLevel;
        float spread;
        float stereoPan;
        float minDistance;
        float maxDistance;
        int32_t reverbRoomLevel;
        float dopplerPitch;
        float dopplerLevel;
        Matrix4x4f sourceMatrix;
        Matrix4x4f listenerMatrix;
        int32_t outputChannelCount;
        float attenuation;
        float volume;
        bool mute;
        int32_t priority;
    };

    AudioSource(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioSource() override;
    static void InitializeClass();
    void OnWillDestroy() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The fields after the behaviour's, for records that carry those themselves.
    template <class TransferFunction>
    void TransferOwnFields(TransferFunction& transfer);

    void Reset();
    void ResetDefaults() override { Reset(); }
    void CheckConsistency() override;
    void PostLoad(PostLoadMode mode) override;
    void Update() override;
    void FixedUpdate() override;
    void RegisterWithManager() override { AddToManager(); }
    void UnregisterFromManager() override { RemoveFromManager(); }
    void AddToManager();
    void RemoveFromManager();
    void ApplyProperties();

    // Playback. A time of 0 starts at once, -t t seconds after the manager next takes its schedule, +T
    // when the script-visible DSP time reaches T seconds.
    void Play(double time);
    // all: also for script calls and on disable.
    void Stop(bool all);
    void UpdatePauseState();
    bool IsPlaying() const;
    float GetTime() const;
    AudioClip* GetClip() const;
    // Another clip stops the source first; the same clip changes nothing.
    void SetClip(AudioClip* clip);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    float GetVolume() const { return m_Volume; }
    // Clamped to 0..1; channels get it with the next frame's update.
    void SetVolume(float volume);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetSpatialize() const { return m_Spatialize; }
    void SetSpatialize(bool spatialize);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    AudioMixerGroup* GetOutputAudioMixerGroup() const;
    void SetOutputAudioMixerGroup(AudioMixerGroup* group);

    // Routing: the source's own dry and wet channel groups and their place under the output.
    void SetupGroups();
    void UpdateParentGroup();
    void ApplyFilterChain();
    void ReleaseGroupsAndDSPs();
    void RemoveFromAudioManagerIfIdle(bool force);
    // The filter units of the game object's script components, in component order; made where missing
    // with create.
    void GetFilterDSPs(dynamic_array<audiokit::DSP*>& dsps, bool create) const;
    // The filter unit played directly when the source has no clip.
    audiokit::DSP* GetPlayingDSP() const { return m_PlayingDSP; }
    audiokit::ChannelGroup* GetDryGroup() const { return m_dryGroup; }
    audiokit::ChannelGroup* GetWetGroup() const { return m_wetGroup; }
    // The spatializer plug-in's unit and the record the source shares with it; null without one.
    audiokit::DSP* GetSpatializerDSP() const { return m_SpatializerDSP; }
    AudioSpatializerData* GetSpatializerData() const { return m_SpatializerData; }
    void SetEffectsActive(bool active);
    // The mix of the unit's first input connection: how much of the dry signal the spatializer hears.
    static void SetDSPInputMix(audiokit::DSP* dsp, float gain);
    bool AreEffectsInactive() const { return m_EffectsInactive; }

    // What the source keeps for the decoder of its ambisonic clips: the spatializer record's leading
    // fields, the output channel count and the decoder's parameter values, +infinity where not known yet.
    struct AmbisonicData
    {
        AudioSpatializerData spatial;
        int32_t outputChannels;
        dynamic_array<float> parameters;
    };
    // Called for an ambisonic clip's channel: its decoder is made and takes the values of the last one.
    void SetupAmbisonicDecoder(SoundChannelInstance& channel);
    const AmbisonicData* GetAmbisonicData() const { return m_AmbisonicData; }

    // A video's audio track played through the source, fed by the video side through the channel's
    // ring; null, with the source unchanged, when the kit cannot play it.
    VideoAudioChannel* CreateVideoAudioChannel(int channels, int sampleRate);
    // The video side is done with a channel the source still holds: the source stops and frees it.
    void DestroyVideoAudioChannel(VideoAudioChannel* channel);
    const dynamic_array<VideoAudioChannel*>& GetVideoChannels() const { return m_VideoChannels; }

    // The 3-D update.
    void UpdateChannels();
    void UpdateParameterCache();
    float CalculateRolloff(float distance) const;
    // Whether the channel is virtual. The per-frame update sends only what the channel does not hold yet.
    bool ApplyCacheToChannel(SoundChannelInstance& channel, bool changesOnly = false);
    void AddChannelToUpdate(const SoundChannel& channel);
    const ParameterCache& GetParameterCache() const { return m_Cache; }
    int32_t GetSpatializationRevision() const { return m_SpatializationRevision; }

    // Called by the manager's schedule: the main channel starts at the DSP clock given.
    void SetScheduledStart(uint64_t clock);
    bool HasScheduledStart() const { return m_HasScheduledStart; }
    const SoundChannel& GetMainChannel() const { return m_Channel; }
    bool IsPaused() const { return m_Paused; }
    bool IsPlayOnAwakePending() const { return m_PlayOnAwakePending; }
    int32_t GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    bool HasLegacyUpgrade() const { return m_LegacyUpgrade; }

    // The stored settings, reachable for tools and tests.
    AnimationCurveFloat panLevelCustomCurve;
    AnimationCurveFloat reverbZoneMixCustomCurve;
    AnimationCurveFloat spreadCustomCurve;
    AnimationCurveFloat rolloffCustomCurve;
    int32_t Priority = 128;
    float DopplerLevel = 1.0f;
    float MinDistance = 1.0f;
    float MaxDistance = 500.0f;
    float Pan2D = 0.0f;
    int32_t rolloffMode = kRolloffLogarithmic;
    bool Mute = false;
    bool SpatializePostEffects = false;
    bool BypassEffects = false;
    bool BypassListenerEffects = false;
    bool BypassReverbZones = false;

    AudioRegistryNode<AudioSource> m_ActiveNode{this};
    AudioRegistryNode<AudioSource> m_ScheduledNode{this};
    // The start value the manager's schedule takes.
    double m_ScheduledTime = 0.0;

    // Adds the keys of a record stored before curves were normalised: gain over absolute distance.
    void BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume);

private:
    void ResolveVelocityUpdateMode();
    void UpdatePositionAndVelocity();
    void UpdateSpatialParameters();
    void UpdateReverbZoneMix();
    void UpdateDopplerPitch();
    void UpdateAttenuation();
    void ShiftScheduledStart(uint64_t ticks);
    void ResetParameterCache();
    float Rolloff(float distance, float rolloffScale) const;
    template <class TransferFunction>
    void TransferLegacy(TransferFunction& transfer);
    // Plays the first script filter's unit on a free kit channel; false when nothing could be started.
    bool PlayFilter();
    void ReleaseSpatializer();
    // All channels of the last update were virtual: effects switch off while the project says so.
    void UpdateEffectsVirtualization(bool allChannelsVirtual);
    // Disabled sources keep their video channels silent; enabled ones route them again.
    void MuteVideoChannels();
    void ReattachVideoChannels();

    float m_Pitch = 1.0f;
    float m_Volume = 1.0f;
    bool m_Loop = false;
    bool m_Spatialize = false;
    ParameterCache m_Cache;
    dynamic_array<SoundChannel> m_UpdateList;
    PPtr<AudioClip> m_audioClip;
    PPtr<AudioMixerGroup> m_OutputAudioMixerGroup;
    SoundChannel m_Channel;
    audiokit::ChannelGroup* m_dryGroup = nullptr;
    audiokit::ChannelGroup* m_wetGroup = nullptr;
    bool m_PlayOnAwake = true;
    bool m_PlayOnAwakePending = false;
    bool m_HasScheduledStart = false;
    int32_t m_VelocityUpdateMode = kVelocityUpdateAuto;
    uint64_t m_PauseClock = 0;
    bool m_Paused = true;
    bool m_EffectsInactive = false;
    audiokit::DSP* m_PlayingDSP = nullptr;
    audiokit::DSP* m_SpatializerDSP = nullptr;
    AudioSpatializerData* m_SpatializerData = nullptr;
    dynamic_array<VideoAudioChannel*> m_VideoChannels;
    AmbisonicData* m_AmbisonicData = nullptr;
    bool m_LegacyUpgrade = false;
    int32_t m_SpatializationRevision = 0;
};
