#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/Sound/SoundChannel.h"
#include "Runtime/Audio/Video/AudioRingBuffer.h"

#include <atomic>

// One audio track of a playing video, routed into an audio source: the video side writes decoded
// frames into the ring, and a "Video Audio" kit unit playing on a channel of its own reads them on the
// kit's mixer thread. The source treats the channel like its others.
class VideoAudioChannel
{
public:
    VideoAudioChannel(int channels, int sampleRate);
    ~VideoAudioChannel();
    VideoAudioChannel(const VideoAudioChannel&) = delete;
    VideoAudioChannel& operator=(const VideoAudioChannel&) = delete;

    // Sets the ring's storage aside; false when there is none.
    bool AllocateRing();
    // Makes the unit and its playing channel; false, with nothing left behind, on a kit failure.
    bool Start();
    void Release();

    AudioRingBuffer& GetRingBuffer() { return m_RingBuffer; }
    // The video side's write: whole frames of the given channel count; what does not fit is dropped.
    // The samples taken.
    static uint32_t WriteSamples(AudioRingBuffer& ring, const float* samples, uint32_t count, uint32_t channels);
    const SoundChannel& GetChannel() const { return m_Channel; }
    audiokit::DSP* GetDSP() const { return m_DSP; }
    int GetChannelCount() const { return m_Channels; }
    int GetSampleRate() const { return m_SampleRate; }
    // Set when the source goes away; the video side then stops writing and frees the record.
    bool IsDetached() const { return m_Detached.load(std::memory_order_acquire); }
    void SetDetached() { m_Detached.store(true, std::memory_order_release); }

private:
    static audiokit::Result ReadCallback(audiokit::DSPState* state, float* in, float* out, unsigned length,
                                         int inChannels, int outChannels);

    audiokit::DSP* m_DSP = nullptr;
    SoundChannel m_Channel;
    AudioRingBuffer m_RingBuffer;
    int m_Channels;
    int m_SampleRate;
    // The kit pulls its units at the mix's rate: the track's frames are stepped through at the ratio
    // of the rates, between the two frames either side (mixer thread only).
    int m_MixRate = 0;
    double m_Phase = 1.0;
    float m_Before[8] = {};
    float m_After[8] = {};
    std::atomic<bool> m_Detached{false};
};
