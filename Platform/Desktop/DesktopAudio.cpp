/*
 * Plays the audio kit's mixed blocks through an SDL device. DesktopRegisterAudioDriver gives the
 * kit a driver record with functions to open, feed, query and close the device. WriteBlock appends
 * frames to a fixed ring and FillFromRing, called on SDL's audio thread, takes them out again.
 * Both sides, and HasRoom, touch the ring's position and fill count only under the sink's lock.
 */
#include "Platform/Desktop/DesktopAudio.h"

#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
// The ring between the kit's mixer thread and the device's callback: a few of the kit's blocks, in the
// device's frames of interleaved floats. Fixed, so neither side allocates while sound plays.
const unsigned kRingFrames = 8192;
// Sizes the ring for the widest layout, 8192 x 8 floats; OpenDevice refuses more channels.
const int kMaxChannels = 8;
// Blocks kept queued ahead of the device: enough against a late mixer, few for little latency.
const unsigned kBlocksAhead = 3;

// The write position is not stored but derived as (readFrame + queuedFrames) % kRingFrames, so a
// full ring and an empty one stay distinct. Frames are packed by the open device's channel count,
// and fewer channels use only the front of the array.
struct DeviceSink
{
    std::mutex lock;
    SDL_AudioDeviceID device = 0;
    int channels = 0;
    float ring[kRingFrames * kMaxChannels];
    unsigned readFrame = 0;
    unsigned queuedFrames = 0;
    bool subsystemStarted = false;
    // Negative while no driver is registered.
    int driverId = -1;
};
DeviceSink s_Sink;

void FillFromRing(void*, Uint8* stream, int bytes)
{
    DeviceSink& sink = s_Sink;
    float* out = reinterpret_cast<float*>(stream);
    const unsigned channels = static_cast<unsigned>(sink.channels > 0 ? sink.channels : 1);
    // Bytes to frames: 8192 bytes of stereo floats are 1024 frames.
    unsigned wanted = static_cast<unsigned>(bytes) / (sizeof(float) * channels);
    std::lock_guard<std::mutex> guard(sink.lock);
    while (wanted > 0 && sink.queuedFrames > 0)
    {
        // One run stops at the ring's end, the queued frames or the request, whichever is nearest.
        // With readFrame 8000, 500 queued and 1024 wanted, it copies 192 frames, wraps, copies
        // 308, and leaves 524 to be silent.
        unsigned run = kRingFrames - sink.readFrame;
        run = run < sink.queuedFrames ? run : sink.queuedFrames;
        run = run < wanted ? run : wanted;
        std::memcpy(out, sink.ring + sink.readFrame * channels, run * channels * sizeof(float));
        out += run * channels;
        sink.readFrame = (sink.readFrame + run) % kRingFrames;
        sink.queuedFrames -= run;
        wanted -= run;
    }
    // Late blocks are silence, never old sound.
    if (wanted > 0)
        std::memset(out, 0, wanted * channels * sizeof(float));
}

bool OpenDevice(void*, int sampleRate, int channels)
{
    DeviceSink& sink = s_Sink;
    // Only one device can be open at a time.
    if (sink.device != 0 || channels < 1 || channels > kMaxChannels)
        return false;
    SDL_AudioSpec wanted = {};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = 1024;
    wanted.callback = &FillFromRing;
    SDL_AudioSpec obtained = {};
    {
        // Empties the ring before the device exists, so that it does not start with sound left
        // from an earlier one.
        std::lock_guard<std::mutex> guard(sink.lock);
        sink.channels = channels;
        sink.readFrame = 0;
        sink.queuedFrames = 0;
    }
    // SDL converts to what the device takes: the kit mixes at its own rate and channels.
    sink.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (sink.device == 0)
    {
        LogReport(kLogModeLog, 0, "The sound device did not open (%s).", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    LogReport(kLogModeLog, 0, "Sound device: %s %d Hz, %d channels", driver != nullptr ? driver : "?",
              obtained.freq, obtained.channels);
    // SDL opens devices paused; the callback starts asking for frames here.
    SDL_PauseAudioDevice(sink.device, 0);
    return true;
}

void WriteBlock(void*, const float* samples, unsigned frames, int channels)
{
    DeviceSink& sink = s_Sink;
    std::lock_guard<std::mutex> guard(sink.lock);
    // A block with another channel count would not fit the ring's frame layout, so it is dropped.
    if (channels != sink.channels)
        return;
    unsigned writeFrame = (sink.readFrame + sink.queuedFrames) % kRingFrames;
    unsigned room = kRingFrames - sink.queuedFrames;
    // What does not fit is cut from the end of the new block; frames already queued are never
    // overwritten.
    frames = frames < room ? frames : room;
    const unsigned count = static_cast<unsigned>(channels);
    while (frames > 0)
    {
        unsigned run = kRingFrames - writeFrame;
        run = run < frames ? run : frames;
        std::memcpy(sink.ring + writeFrame * count, samples, run * count * sizeof(float));
        samples += run * count;
        writeFrame = (writeFrame + run) % kRingFrames;
        sink.queuedFrames += run;
        frames -= run;
    }
}

bool HasRoom(void*, unsigned frames)
{
    DeviceSink& sink = s_Sink;
    std::lock_guard<std::mutex> guard(sink.lock);
    // For blocks of 1024 frames the limit is 3072, so there is room while at most 2048 are queued.
    // Blocks of 4096 would give 12288, which is capped at the ring's 8192.
    const unsigned ahead = frames * kBlocksAhead < kRingFrames ? frames * kBlocksAhead : kRingFrames;
    return sink.queuedFrames + frames <= ahead;
}

bool CloseDevice(void*)
{
    DeviceSink& sink = s_Sink;
    if (sink.device == 0)
        return false;
    // Called without the lock: closing waits for a running callback, and that callback may itself
    // be waiting for the lock.
    SDL_CloseAudioDevice(sink.device);
    sink.device = 0;
    return true;
}
} // namespace

bool DesktopRegisterAudioDriver()
{
    DeviceSink& sink = s_Sink;
    if (sink.driverId >= 0)
        return true;
    if (!sink.subsystemStarted)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        // Kept apart from driverId, so a retry after a failed registration does not start the
        // subsystem again, and unregistering still releases it.
        sink.subsystemStarted = true;
    }
    audiokit::DriverRecord record = {};
    // Asked only now, as SDL has no current audio driver before the subsystem starts.
    const char* name = SDL_GetCurrentAudioDriver();
    std::snprintf(record.name, sizeof(record.name), "%s", name != nullptr ? name : "sound device");
    record.guid = audiokit::Guid{{0x53444c32u, 0x41554449u, 0u, 1u}};
    record.speakerMode = 2;
    record.sink = audiokit::OutputSink{&OpenDevice, &WriteBlock, &CloseDevice, &sink, &HasRoom};
    sink.driverId = audiokit::RegisterOutputDriver(record);
    return sink.driverId >= 0;
}

void DesktopUnregisterAudioDriver()
{
    DeviceSink& sink = s_Sink;
    // The driver is withdrawn from the kit first; a device still open after that is closed below,
    // before the subsystem quits.
    if (sink.driverId >= 0)
        audiokit::UnregisterOutputDriver(sink.driverId);
    sink.driverId = -1;
    if (sink.device != 0)
    {
        SDL_CloseAudioDevice(sink.device);
        sink.device = 0;
    }
    if (sink.subsystemStarted)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sink.subsystemStarted = false;
    }
}
