#include "Runtime/Audio/Video/VideoAudioChannel.h"

#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioManager.h"

#include <cstdio>
#include <cstring>

VideoAudioChannel::VideoAudioChannel(int channels, int sampleRate)
    : m_Channels(channels), m_SampleRate(sampleRate)
{
}

VideoAudioChannel::~VideoAudioChannel()
{
    Release();
}

uint32_t VideoAudioChannel::WriteSamples(AudioRingBuffer& ring, const float* samples, uint32_t count, uint32_t channels)
{
    return ring.Write(samples, count, channels);
}

bool VideoAudioChannel::AllocateRing()
{
    return m_RingBuffer.Allocate(AudioRingBuffer::CapacityFor(m_Channels, m_SampleRate), kMemAudio);
}

bool VideoAudioChannel::Start()
{
    AudioManager* manager = GetAudioManagerPtr();
    audiokit::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return false;
    audiokit::DSPDescription dspDesc = {};
    std::snprintf(dspDesc.name, sizeof(dspDesc.name), "Video Audio");
    dspDesc.channels = m_Channels;
    dspDesc.read = &ReadCallback;
    dspDesc.userData = this;
    audiokit::DSP* customdsp = nullptr;
    if (!AUDIO_KIT_CALL(system->createDSP(&dspDesc, &customdsp)) || customdsp == nullptr)
        return false;
    audiokit::Channel* customchannel = nullptr;
    if (!AUDIO_KIT_CALL(system->playDSP(-1, customdsp, true, &customchannel)) || customchannel == nullptr)
    {
        AUDIO_KIT_CALL(customdsp->release());
        return false;
    }
    const unsigned mode = audiokit::kModeSoftware | audiokit::kMode3D | audiokit::kModeLoopNormal;
    AUDIO_KIT_CALL(customchannel->setMode(mode));
    const float sampleRate = static_cast<float>(m_SampleRate);
    AUDIO_KIT_CALL(customchannel->setFrequency(sampleRate));
    m_DSP = customdsp;
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    m_Channel->SetFMODChannel(customchannel);
    m_Channel->m_Paused = false;
    m_Channel->UpdatePauseState();
    return true;
}

void VideoAudioChannel::Release()
{
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->Stop();
    m_Channel.ClearInstance();
    m_Channel.Release();
    if (m_DSP != nullptr)
    {
        audiokit::DSP* dsp = m_DSP;
        AUDIO_KIT_CALL(dsp->release());
        m_DSP = nullptr;
    }
}

audiokit::Result VideoAudioChannel::ReadCallback(audiokit::DSPState* state, float*, float* out,
                                                 unsigned length, int, int outChannels)
{
    VideoAudioChannel* data = nullptr;
    audiokit::DSP* dsp = state->instance;
    AUDIO_KIT_CALL(dsp->getUserData((void**)&data));
    const uint32_t wanted = length * static_cast<uint32_t>(outChannels);
    uint32_t read = 0;
    if (data != nullptr)
        read = data->m_RingBuffer.Read(out, wanted, static_cast<uint32_t>(outChannels));
    std::memset(out + read, 0, sizeof(float) * (wanted - read));
    return audiokit::kOK;
}
