#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitDecoders.h"

#include <atomic>
#include <cstdint>
#include <pthread.h>

// The kit's side of sounds and channels.
namespace audiokit
{
class ByteSource;
class Decoder;

struct Sound::Data
{
    System* system = nullptr;
    Sound* self = nullptr;
    unsigned mode = 0;
    void* userData = nullptr;
    // 0 ready, 1 loading (on the file thread), 2 failed.
    std::atomic<int> openState{kOpenStateReady};
    Result openResult = kOK;

    SoundType type = kSoundTypeUnknown;
    SoundFormat format = kFormatNone;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    uint64_t lengthFrames = 0;
    unsigned loopStart = 0;
    unsigned loopEnd = 0;

    // A sample: its frames, decoded at open.
    float* pcm = nullptr;
    // A compressed sample: its encoded bytes; a stream: its file.
    ByteSource* encoded = nullptr;
    // A stream's only reader, used by its one channel.
    Decoder* streamDecoder = nullptr;
    Channel* streamChannel = nullptr;

    // A bank: its members.
    Sound** subsounds = nullptr;
    int subsoundCount = 0;
    Sound* parent = nullptr;

    // What the file thread opens.
    char* name = nullptr;
    const void* memory = nullptr;
    // The kit's own copy of a sound opened from memory (a bank's members read their parent's).
    void* memoryCopy = nullptr;
    unsigned offset = 0;
    unsigned length = 0;
    SoundType hint = kSoundTypeUnknown;
    FileCallbacks files;
    // A user sound's description and callbacks.
    CreateSoundExInfo user = {};
    pthread_t thread = {};
    bool threadRunning = false;

    Sound* nextInSystem = nullptr;
    Sound* previousInSystem = nullptr;
};

struct Channel::Data
{
    // Units of the channel's own chain (a decoder and a few effects at most).
    static const int kMaxUnits = 4;

    System* system = nullptr;
    bool inUse = false;
    // Finished while mixing; its END callback comes with the next update.
    bool ended = false;
    // Inside its END callback.
    bool ending = false;
    bool real = false;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    ChannelGroup* group = nullptr;
    bool paused = false;
    bool mute = false;
    float volume = 1.0f;
    float frequency = 0.0f;
    float pan = 0.0f;
    unsigned loopMode = kModeLoopOff;
    int priority = 128;
    // Frames of the sound, fractional while resampling.
    double position = 0.0;
    unsigned delayHigh[kDelayTypeCount] = {};
    unsigned delayLow[kDelayTypeCount] = {};
    ChannelCallback callback = nullptr;
    std::atomic<void*> userData{nullptr};
    Vector position3D = {};
    Vector velocity3D = {};
    Vector cone = {0.0f, 0.0f, 1.0f};
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float panLevel = 1.0f;
    float spread = 0.0f;
    float dopplerLevel = 1.0f;
    ReverbChannelProperties reverb = {0, 0, 0, nullptr};
    float audibility = 0.0f;
    DSP* units[kMaxUnits] = {};
    int unitCount = 0;

    // A compressed sample or a stream: decoded frames [windowStart, windowStart + windowCount).
    Decoder* decoder = nullptr;
    bool ownsDecoder = false;
    float* window = nullptr;
    uint64_t windowStart = 0;
    unsigned windowCount = 0;
    bool decoderDone = false;
};

// The sound's frames as the channel reads them; kErrNotReady while it is still opening.
Result ReadyForUse(const Sound* sound);
void ReleaseAllSounds(System& system);
// Run under the graph lock: picks the real voices and advances the virtual ones for one block.
void PrepareChannels(System& system, uint64_t tick, unsigned length);
// Adds the group's real voices into out (length frames of channels samples).
void MixGroupChannels(System& system, ChannelGroup* group, float* out, uint64_t tick, unsigned length,
                      int channels);
// Main thread, from update: the END callbacks of channels that finished while mixing.
void DeliverEndedChannels(System& system);
Result AllocateChannelPool(System& system, int count);
void FreeChannelPool(System& system);
// Ends the channel at once (its END callback runs); with the graph lock not held.
void EndChannel(Channel* channel);
// Under the graph lock: takes the unit off the chain of the channel it is on.
void RemoveFromChannelChain(DSP* dsp);
} // namespace audiokit
