/*
 * Plays the samples of a ring buffer through a kit unit on its own channel. AllocateRing gives the
 * ring its storage, Start creates the unit and the channel, and from then on the mixer calls
 * ReadCallback, which drains what WriteSamples put in and converts from the track's rate to the
 * mix's rate. When the ring runs dry the callback outputs silence. Release stops the channel
 * before it lets the unit go.
 */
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
    // Runs before the members are destroyed, so the unit that reads the ring is released while the
    // ring still exists.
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
    // Fetched before the unit exists because ReadCallback depends on it. If the rate stays 0, the
    // callback plays the frames without conversion.
    AUDIO_KIT_CALL(system->getSoftwareFormat(&m_MixRate, nullptr, nullptr, nullptr, nullptr, nullptr));
    audiokit::DSPDescription dspDesc = {};
    std::snprintf(dspDesc.name, sizeof(dspDesc.name), "Video Audio");
    dspDesc.channels = m_Channels;
    dspDesc.read = &ReadCallback;
    // The static callback finds its object through this pointer, so the object must stay at its
    // address for as long as the unit lives.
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
    // Stored only once both kit objects exist, so after a failed Start there is nothing for
    // Release to undo.
    m_DSP = customdsp;
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    m_Channel->SetFMODChannel(customchannel);
    // The pause is lifted last, when mode, frequency and the wrapping channel are already in
    // place.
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
        // Cleared so that the destructor's call after an explicit Release does not release the
        // unit twice.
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
    if (data == nullptr)
    {
        std::memset(out, 0, sizeof(float) * wanted);
        return audiokit::kOK;
    }
    // Frames go straight through when the rates match or the mix rate is unknown. More than 8
    // channels also take this path, because the interpolation buffers hold 8 floats.
    if (data->m_MixRate <= 0 || data->m_MixRate == data->m_SampleRate || outChannels > 8)
    {
        const uint32_t read = data->m_RingBuffer.Read(out, wanted, static_cast<uint32_t>(outChannels));
        // A short read leaves old data at the end of the output, so the remainder is zeroed.
        std::memset(out + read, 0, sizeof(float) * (wanted - read));
        return audiokit::kOK;
    }
    // Track frames per output frame: 44100 into a 48000 mix gives 0.91875, and 48000 into 24000
    // gives 2.
    const double step = static_cast<double>(data->m_SampleRate) / data->m_MixRate;
    const uint32_t channels = static_cast<uint32_t>(outChannels);
    for (unsigned f = 0; f < length; ++f)
    {
        float* frame = out + static_cast<size_t>(f) * channels;
        bool starved = false;
        // The phase starts at 1, so the first output frame pulls a track frame at once. With a
        // step of 0.91875 it goes 0, 0.91875, 1.8375, and the last of these pulls one frame and
        // leaves 0.8375. A step of 2 pulls two frames per output frame.
        while (data->m_Phase >= 1.0)
        {
            float next[8];
            // One frame is asked for, so the ring returns either the whole frame or 0. It goes to
            // a local first, so that a failed read leaves the two kept frames intact.
            if (data->m_RingBuffer.Read(next, channels, channels) != channels)
            {
                starved = true;
                break;
            }
            std::memcpy(data->m_Before, data->m_After, sizeof(float) * channels);
            std::memcpy(data->m_After, next, sizeof(float) * channels);
            data->m_Phase -= 1.0;
        }
        if (starved)
        {
            // Nothing written yet: silence, and the track waits where it is.
            std::memset(frame, 0, sizeof(float) * (length - f) * channels);
            break;
        }
        const float t = static_cast<float>(data->m_Phase);
        for (uint32_t c = 0; c < channels; ++c)
            frame[c] = data->m_Before[c] + (data->m_After[c] - data->m_Before[c]) * t;
        // Phase and both frames live in the object, so interpolation carries on without a seam
        // from one callback to the next.
        data->m_Phase += step;
    }
    return audiokit::kOK;
}
