#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/Sound/SoundHandle.h"
#include "Runtime/Audio/Sound/SoundSupport.h"

#include <atomic>
#include <cstdint>

class SoundChannelInstance;

// A weak handle to one playing instance of a sound. It is valid while the instance lives; the instance
// ends with its kit channel (natural end or Stop), and every handle then reads null.
class SoundChannel
{
public:
    typedef WeakPtr<SoundChannelInstance>::SharedData SharedData;

    SoundChannel() = default;
    explicit SoundChannel(SharedData* block);
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel();

    // A new instance on the sound, without a kit channel yet.
    static SoundChannel Create(const SoundHandle& sound, bool paused);

    // The instance, null once it is gone (main thread only).
    SoundChannelInstance* operator->() const;
    SoundChannelInstance* GetInstance() const;
    bool IsNull() const { return m_Block == nullptr; }
    bool IsValid() const { return GetInstance() != nullptr; }
    // Cuts every handle to the instance off at once.
    void ClearInstance();
    void Release();

private:
    SharedData* m_Block = nullptr;
};

// One playback of a sound. Until the kit gives it a channel, what is set on it is kept in the parameter
// buffer and sent, in a fixed order, when the channel arrives.
class SoundChannelInstance
{
public:
    struct ParameterBuffer
    {
        enum Parameter : unsigned
        {
            kMute,
            kLoop,
            kPosition,
            kChannelGroup,
            kPriority,
            kReverb,
            kPan,
            k3DAttributes,
            kDopplerLevel,
            kMinMaxDistance,
            kPanLevel,
            kSpread,
            kParameterCount,
        };

        void Set(Parameter parameter)
        {
            dirty |= 1u << parameter;
            pending = true;
        }
        bool IsDirty(Parameter parameter) const { return (dirty & (1u << parameter)) != 0; }
        // The kit channel has, or on arrival gets, the buffered value of the parameter.
        bool Holds(Parameter parameter) const { return (held & (1u << parameter)) != 0; }
        void Clear(Parameter parameter) { dirty &= ~(1u << parameter); }
        // Sends what is dirty to the kit channel in the buffer's order and clears the flags.
        void Apply(audiokit::Channel* channel);

        bool mute = false;
        bool loop = false;
        uint32_t position = 0;
        audiokit::ChannelGroup* group = nullptr;
        int priority = 0;
        audiokit::ReverbChannelProperties reverb = {0, 0, 0, nullptr};
        uint32_t delayHigh[audiokit::kDelayTypeCount] = {};
        uint32_t delayLow[audiokit::kDelayTypeCount] = {};
        bool delayHighDirty[audiokit::kDelayTypeCount] = {};
        bool delayLowDirty[audiokit::kDelayTypeCount] = {};
        float pan = 0.0f;
        audiokit::Vector position3D = {};
        audiokit::Vector velocity3D = {};
        float dopplerLevel = 0.0f;
        float minDistance = 0.0f;
        float maxDistance = 0.0f;
        float panLevel = 0.0f;
        float spread = 0.0f;
        uint32_t dirty = 0;
        uint32_t held = 0;
        bool pending = false;
    };

    SoundChannelInstance(const SoundHandle& sound, bool paused);
    virtual ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    void SetFMODChannel(audiokit::Channel* channel);
    audiokit::Channel* GetFMODChannel() const { return m_FMODChannel; }
    void ApplyBufferedParameters();

    audiokit::Result setMute(bool mute);
    audiokit::Result SetLoop(bool loop);
    audiokit::Result SetPositionPCM(uint32_t position);
    audiokit::Result setChannelGroup(audiokit::ChannelGroup* group);
    audiokit::Result setPriority(int priority);
    audiokit::Result setReverbProperties(const audiokit::ReverbChannelProperties& properties);
    audiokit::Result setDelay(audiokit::DelayType type, uint32_t high, uint32_t low);
    audiokit::Result setPan(float pan);
    audiokit::Result set3DAttributes(const audiokit::Vector& position, const audiokit::Vector& velocity);
    audiokit::Result set3DDopplerLevel(float level);
    audiokit::Result set3DMinMaxDistance(float minimum, float maximum);
    audiokit::Result set3DPanLevel(float level);
    audiokit::Result set3DSpread(float spread);

    audiokit::Result getDelay(audiokit::DelayType type, uint32_t* high, uint32_t* low) const;
    audiokit::Result getReverbProperties(audiokit::ReverbChannelProperties* properties) const;
    bool isPlaying() const;
    bool isVirtual() const;
    uint32_t GetPositionMS() const;

    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    void SetSpatializationRevision(int revision);
    // The decoder of the manager's ambisonic-decoder plug-in of the kind given, made once per playback
    // with the plug-in data; null without such a plug-in. Kit channels carry no units of their own, so
    // the decoder is held beside the channel rather than inserted into it.
    audiokit::DSP* GetOrCreateAmbisonicDecoder(uint64_t kindMask, void* pluginData);
    // The kit channel stops and its END callback destroys this; without one it is destroyed at once.
    // Either way the caller must not use it afterwards.
    void Stop();
    // Retries a position the kit was not ready for.
    void Update();

    bool IsWaitingForSound() const { return m_PendingNode.IsInList(); }
    const SoundHandle& GetSound() const { return m_Sound; }
    SoundChannel GetHandle() const { return SoundChannel(m_Block); }

    static audiokit::Result FMODChannelCallback(audiokit::Channel* channel,
                                                audiokit::ChannelCallbackType type, void* data1, void* data2);
    static float FMODRolloffCallback(void* channel, float distance);

    ParameterBuffer m_Buffer;
    SoundUserDataGeneric m_UserData;
    audiokit::Channel* m_FMODChannel = nullptr;
    SoundHandle m_Sound;
    SoundListNode<SoundChannelInstance> m_SoundNode;
    SoundListNode<SoundChannelInstance> m_PendingNode;
    SoundListNode<SoundChannelInstance> m_ManagerNode;
    float m_Volume = 1.0f;
    // The weight a playable graph mixes the channel with, on top of the volume its source gives it.
    float m_MixWeight = 1.0f;
    float m_Pitch = 1.0f;
    float m_DopplerPitch = 1.0f;
    float m_BaseFrequency = 1.0f;
    // Read by the kit's rolloff query inside the mix.
    std::atomic<float> m_RolloffAttenuation{1.0f};
    int m_SpatializationRevision = 0;
    bool m_Paused;
    audiokit::DSP* m_AmbisonicDecoder = nullptr;
    float m_AmbisonicGain = 1.0f;
    SoundChannel::SharedData* m_Block;
};
