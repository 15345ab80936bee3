/*
 * Plays sounds and DSP units on a fixed pool of channels and adds each audible one into its
 * group's share of the mix. playSound and playDSP claim a slot through PlayOn. For each block,
 * PrepareChannels ranks the unpaused channels and MixGroupChannels then mixes the top ones, so it
 * must run second. The mix only marks a channel ended and raises endedPending;
 * DeliverEndedChannels later runs EndChannel, which calls the user's callback and frees the slot.
 * The system's graph lock guards channel state between the mix and the callers.
 */
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitDecoders.h"
#include "Platform/AudioKit/AudioKitMemory.h"
#include "Platform/AudioKit/AudioKitSoundData.h"
#include "Platform/AudioKit/AudioKitState.h"
#include "Platform/AudioKit/AudioKitTesting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Channels: the virtual voices a sound or a unit plays on, and their share of each block's mix.
namespace audiokit
{
namespace
{
// Frames of a decoding channel's window.
const unsigned kWindowFrames = 2048;

// Joins the two 32-bit halves of a delay into one 64-bit clock value: high 1 and low 5 give
// 4294967301. The users of this value read zero as no delay set.
uint64_t Clock(const Channel::Data& data, DelayType type)
{
    return (static_cast<uint64_t>(data.delayHigh[type]) << 32) | data.delayLow[type];
}

// Puts a slot back to its defaults by destroying and rebuilding its Data in place, so nothing from
// the previous sound, user data included, carries over. PlayOn and EndChannel both call it with
// the graph lock held, since the mix reads the same fields.
void ResetSlot(Channel::Data& data)
{
    // Units stay with their owners; they leave the chain.
    for (int u = 0; u < data.unitCount; ++u)
        data.units[u]->m_OnChannel = nullptr;
    // A stream's decoder belongs to its sound and outlives the channel; only one opened for this
    // channel by PlayOn is closed here.
    if (data.ownsDecoder)
        CloseDecoder(data.decoder);
    KitFree(data.window, kMemoryStreamDecode);
    // The back pointer must survive the rebuild: LockOf and EndChannel reach the graph lock
    // through it, even on a slot that is free.
    System* system = data.system;
    data.~Data();
    new (&data) Channel::Data();
    data.system = system;
}

// Whether a slot is in use changes on the caller's thread only; whether it ended, under the graph lock.
Result Usable(const Channel* channel)
{
    // A handle is just the address of a pool slot, so it stays readable after its sound ends. Once
    // the slot is taken again, an old handle refers to whatever plays there now.
    if (channel == nullptr || channel->m_Data == nullptr || !channel->m_Data->inUse)
        return kErrInvalidHandle;
    return kOK;
}

// One lock serves the whole system, so moving a unit from one channel to another needs no second
// lock.
Mutex& LockOf(const Channel* channel)
{
    return channel->m_Data->system->State().graphLock;
}

// The frame at index, or null past the sound's end. A decoding channel keeps the previous frame in its
// window so that interpolation across a refill reads forward only.
const float* Frame(Channel::Data& data, int64_t index)
{
    if (index < 0)
        return nullptr;
    const Sound::Data& sound = *data.sound->m_Data;
    const uint64_t frame = static_cast<uint64_t>(index);
    // Without a decoder the sound is fully in memory and any frame can be addressed directly, in
    // any order.
    if (data.decoder == nullptr)
        return frame < sound.lengthFrames ? sound.pcm + frame * static_cast<uint64_t>(sound.channels)
                                          : nullptr;
    const int channels = data.decoder->channels;
    if (frame >= data.windowStart && frame < data.windowStart + data.windowCount)
        return data.window + (frame - data.windowStart) * static_cast<uint64_t>(channels);
    // The frame just after the window is the normal forward case and continues reading without a
    // seek. With frames 0 to 2047 held, asking for 2048 moves frame 2047 to the front and reads up
    // to 2047 more, so the window then starts at 2047 and the wanted frame sits in its second
    // place.
    if (data.windowCount > 0 && frame == data.windowStart + data.windowCount)
    {
        if (data.decoderDone)
            return nullptr;
        std::memcpy(data.window, data.window + static_cast<size_t>(data.windowCount - 1) * channels,
                    sizeof(float) * static_cast<size_t>(channels));
        const unsigned got = data.decoder->Read(data.window + channels, kWindowFrames - 1);
        data.windowStart = frame - 1;
        data.windowCount = 1 + got;
        // A short read is taken as the end of the data, so the next request past the window
        // returns null at once instead of reading again.
        data.decoderDone = got < kWindowFrames - 1;
        return got > 0 ? data.window + channels : nullptr;
    }
    // Any other jump, such as a loop, a new position or backward play, seeks and refills. The
    // window is emptied first so that a failed seek can't leave old frames labelled as current.
    data.windowCount = 0;
    if (!data.decoder->Seek(frame))
        return nullptr;
    const unsigned got = data.decoder->Read(data.window, kWindowFrames);
    data.windowStart = frame;
    data.windowCount = got;
    data.decoderDone = got < kWindowFrames;
    return got > 0 ? data.window : nullptr;
}

float Length(const Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vector Cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The factors for the left and right outputs, with volume, mute, pan and distance already
// multiplied in.
struct Gains
{
    float left;
    float right;
};

// Volume, mute, 3-D attenuation (from the installed rolloff callback) and the pan blended between the
// 2-D pan and the listener-relative one by the pan level.
Gains ChannelGains(Channel* channel, const SystemState& state)
{
    const Channel::Data& data = *channel->m_Data;
    float gain = data.mute ? 0.0f : data.volume;
    float pan = data.pan;
    // A channel playing a unit has no sound and so no mode bits, which keeps it on the plain 2-D
    // path. If a sound carries both the 3-D and the 2-D bit, 2-D wins.
    const unsigned mode = data.sound != nullptr ? data.sound->m_Data->mode : 0u;
    if ((mode & kMode3D) && !(mode & kMode2D))
    {
        const Vector offset = {data.position3D.x - state.listener[0].x,
                               data.position3D.y - state.listener[0].y,
                               data.position3D.z - state.listener[0].z};
        const float distance = Length(offset);
        float attenuation;
        // The callback runs inside the mix, and twice in a block for an audible 3-D voice: once
        // when PrepareChannels ranks it and again when it is mixed. Without a callback the gain
        // falls as minimum over distance and stops falling at the maximum: with 1 and 20, distance
        // 5 gives 0.2 and anything past 20 gives 0.05.
        if (state.rolloff != nullptr)
            attenuation = state.rolloff(channel, distance);
        else
            attenuation =
                distance <= data.minDistance ? 1.0f : data.minDistance / std::min(distance, data.maxDistance);
        Vector forward = state.listener[2];
        Vector up = state.listener[3];
        // A listener whose orientation is all zero gets +z as forward and +y as up, for which the
        // cross product below makes +x the right-hand side.
        if (Length(forward) == 0.0f)
            forward = {0.0f, 0.0f, 1.0f};
        if (Length(up) == 0.0f)
            up = {0.0f, 1.0f, 0.0f};
        const Vector right = Cross(up, forward);
        const float rightLength = Length(right);
        float pan3D = 0.0f;
        // This is the cosine of the angle between the source and the listener's right: 1 fully
        // right, -1 fully left, 0 ahead or behind. A source at the listener's own place, or an up
        // vector parallel to forward, would divide by zero, so those stay centred.
        if (distance > 0.0f && rightLength > 0.0f)
            pan3D = (offset.x * right.x + offset.y * right.y + offset.z * right.z) / (distance * rightLength);
        // Spread pulls the 3-D pan to the centre: 90 degrees halves it, and 180 or more removes
        // it.
        pan3D *= 1.0f - std::min(data.spread, 180.0f) / 180.0f;
        pan = pan * (1.0f - data.panLevel) + pan3D * data.panLevel;
        // The pan level also sets how much distance counts. At level 0.5 with an attenuation of
        // 0.2 the gain is multiplied by 0.5 + 0.5 * 0.2 = 0.6; at level 0 distance has no effect.
        gain *= (1.0f - data.panLevel) + data.panLevel * attenuation;
    }
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Panning only turns down the far side, so a centred sound plays at full gain on both: pan 0.5
    // gives left 0.5 and right 1, pan -0.25 gives left 1 and right 0.75.
    return {gain * (pan <= 0.0f ? 1.0f : 1.0f - pan), gain * (pan >= 0.0f ? 1.0f : 1.0f + pan)};
}

// Moves the position on by step frames (forward or back), wrapping inside the loop points when looping.
// False when a channel going back passed the start.
bool Step(Channel::Data& data, double step)
{
    // The step may cover one output frame or, for a virtual voice, a whole block at once, which is
    // why the wrap uses fmod and not a single subtraction.
    data.position += step;
    const Sound::Data& sound = *data.sound->m_Data;
    const double loopStart = sound.loopStart;
    // The stored loop end is the last frame played, so one is added to make it exclusive. With a
    // loop from 100 to 499 this is 500, and a position of 503.5 wraps to 100 + fmod(403.5, 400) =
    // 103.5.
    const double loopEnd = static_cast<double>(sound.loopEnd) + 1.0;
    const bool loop = (data.loopMode & kModeLoopNormal) != 0 && loopEnd > loopStart;
    // Running past the end isn't reported here; forward play learns of that when InterpolatedFrame
    // finds no frame, and virtual voices compare with the length in PrepareChannels.
    if (!loop)
        return data.position >= 0.0;
    if (data.position >= loopEnd)
        data.position = loopStart + std::fmod(data.position - loopStart, loopEnd - loopStart);
    else if (data.position < 0.0)
        data.position = loopEnd - std::fmod(-data.position, loopEnd - loopStart);
    return true;
}

// A decoded sample played forward into stereo, the common case: every frame is in memory, so the loop
// reads them directly and wraps at the loop points without the window's bookkeeping. False when the
// channel ended.
bool MixSampleForward(Channel::Data& data, const Gains& gains, double step, float* out, unsigned begin,
                      unsigned end)
{
    const Sound::Data& sound = *data.sound->m_Data;
    const float* __restrict pcm = sound.pcm;
    float* __restrict into = out;
    const uint64_t channels = static_cast<uint64_t>(sound.channels);
    const uint64_t length = sound.lengthFrames;
    const double loopStart = sound.loopStart;
    // The loop end is capped at the sound's length, so a loop end stated past the data can't send
    // the reads below beyond the samples.
    const double loopEnd = std::min(static_cast<double>(sound.loopEnd) + 1.0, static_cast<double>(length));
    const bool loop = (data.loopMode & kModeLoopNormal) != 0 && loopEnd > loopStart;
    const double stop = loop ? loopEnd : static_cast<double>(length);
    const float left = gains.left, right = gains.right;
    double position = data.position;
    for (unsigned f = begin; f < end; ++f)
    {
        // The test comes before the read, so a position exactly on the end is never read. A sound
        // that runs out on the last frame of a block is therefore marked ended at the first frame
        // of its next one.
        if (position >= stop)
        {
            if (!loop)
            {
                data.position = position;
                return false;
            }
            position = loopStart + std::fmod(position - loopStart, loopEnd - loopStart);
        }
        // Through a signed conversion, which is one instruction; the position is never negative here.
        const uint64_t index = static_cast<uint64_t>(static_cast<int64_t>(position));
        // The last frame has no successor and is interpolated with itself, which holds its value
        // instead of reading past the buffer.
        const uint64_t next = index + 1 < length ? index + 1 : index;
        const float fraction = static_cast<float>(position - static_cast<double>(index));
        if (channels == 1)
        {
            const float a = pcm[index];
            const float value = a + (pcm[next] - a) * fraction;
            into[f * 2] += value * left;
            // A mono sound feeds both sides, each with its own gain.
            into[f * 2 + 1] += value * right;
        }
        else
        {
            // Frames are interleaved, so the index is scaled by the channel count. A sound with
            // more than two channels gives only its first two.
            const float a0 = pcm[index * channels], a1 = pcm[index * channels + 1];
            const float b0 = pcm[next * channels], b1 = pcm[next * channels + 1];
            into[f * 2] += (a0 + (b0 - a0) * fraction) * left;
            into[f * 2 + 1] += (a1 + (b1 - a1) * fraction) * right;
        }
        position += step;
    }
    // The local copy is written back so that the next block carries on at the same fraction of a
    // frame.
    data.position = position;
    return true;
}

// The frame at the channel's position, interpolated towards the next one, as wanted channels (a sound
// with fewer repeats its last). False past the end; a looping sound that ends before its stated loop end
// goes back to its loop start.
bool InterpolatedFrame(Channel::Data& data, float* frame, int wanted)
{
    // The decoder's own channel count gives the layout of its window, so it is preferred to the
    // sound's.
    const int channels = data.decoder != nullptr ? data.decoder->channels : data.sound->m_Data->channels;
    int64_t index = static_cast<int64_t>(std::floor(data.position));
    const float* at = Frame(data, index);
    // Needed when the data stops before the stated loop end, where Step hasn't wrapped yet. The
    // test on index above zero keeps an empty sound from restarting for ever, so it ends instead.
    if (at == nullptr && (data.loopMode & kModeLoopNormal) && index > 0)
    {
        data.position = data.sound->m_Data->loopStart;
        index = static_cast<int64_t>(data.position);
        at = Frame(data, index);
    }
    if (at == nullptr)
        return false;
    // Read before the next frame: fetching it may refill a decoding channel's window.
    float first[8];
    // At most eight channels are carried; wanted channels past that come out silent.
    const int kept = std::min(wanted, 8);
    for (int c = 0; c < kept; ++c)
        first[c] = at[std::min(c, channels - 1)];
    // From here on the earlier pointer must not be used. If it was the last frame in the window,
    // this call has just written new data over it.
    const float* next = Frame(data, index + 1);
    const float fraction = static_cast<float>(data.position - static_cast<double>(index));
    for (int c = 0; c < wanted; ++c)
    {
        const float a = c < kept ? first[c] : 0.0f;
        // With no next frame the current value is held. Otherwise a position of 10.25 gives three
        // quarters of frame 10 and one quarter of frame 11.
        const float b = next != nullptr && c < kept ? next[std::min(c, channels - 1)] : a;
        frame[c] = a + (b - a) * fraction;
    }
    return true;
}

// Adds a channel without units to the mix, between begin and end only. Gains and step are worked
// out once for the block, so changes made by setters are heard from the next block on.
void MixSound(Channel* channel, const SystemState& state, float* out, unsigned begin, unsigned end,
              int outChannels)
{
    Channel::Data& data = *channel->m_Data;
    const Gains gains = ChannelGains(channel, state);
    // Sound frames moved per output frame. A 22050 Hz sound at group pitch 1 in a 44100 Hz mix
    // moves 0.5 a frame; a negative frequency moves backwards.
    const double step = static_cast<double>(data.frequency) * GroupPitch(data.group) / state.sampleRate;
    // The direct loop handles only in-memory sounds moving forward into stereo. Streams, backward
    // play and other output layouts take the slower path below, which gets each frame through
    // InterpolatedFrame.
    if (data.decoder == nullptr && step >= 0.0 && outChannels == 2 && data.position >= 0.0)
    {
        if (!MixSampleForward(data, gains, step, out, begin, end))
            data.ended = true;
        return;
    }
    for (unsigned f = begin; f < end; ++f)
    {
        float stereo[2];
        if (!InterpolatedFrame(data, stereo, 2))
        {
            data.ended = true;
            return;
        }
        // A mono mix takes the average of both sides. Wider mixes get the sound in their first two
        // channels, and the others are left as they were.
        float* frame = out + static_cast<size_t>(f) * outChannels;
        if (outChannels == 1)
            frame[0] += 0.5f * (stereo[0] * gains.left + stereo[1] * gains.right);
        else
        {
            frame[0] += stereo[0] * gains.left;
            frame[1] += stereo[1] * gains.right;
        }
        if (!Step(data, step))
        {
            data.ended = true;
            return;
        }
    }
}

// One unit of a channel's chain on a block: its read callback, or its input passed through (channels
// beyond the input's silent) when bypassed, or silence while inactive.
void ProcessChannelUnit(DSP* unit, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    const size_t outFloats = static_cast<size_t>(length) * outChannels;
    // The output starts silent, which covers an inactive unit and the channels a bypassed unit has
    // no input for.
    std::memset(out, 0, sizeof(float) * outFloats);
    if (!unit->m_Active)
        return;
    // A unit without a read callback has nothing to run and behaves as if bypassed.
    if (unit->m_Bypass || unit->m_Description.read == nullptr)
    {
        const int kept = std::min(inChannels, outChannels);
        for (unsigned f = 0; f < length; ++f)
            std::memcpy(out + static_cast<size_t>(f) * outChannels, in + static_cast<size_t>(f) * inChannels,
                        sizeof(float) * kept);
    }
    else if (unit->m_Description.read(&unit->m_State, in, out, length, inChannels, outChannels) != kOK)
        std::memset(out, 0, sizeof(float) * outFloats);
    // The unit's volume applies to bypassed output too, as only an inactive unit has returned by
    // now.
    if (unit->m_Volume != 1.0f)
        for (size_t s = 0; s < outFloats; ++s)
            out[s] *= unit->m_Volume;
}

// A sound on a channel with units of its own: its frames in the sound's channels go through the chain,
// whose last unit gives the mix's channels; the channel's gains apply to what comes out.
void MixSoundThroughUnits(Channel* channel, SystemState& state, float* out, unsigned begin, unsigned end,
                          unsigned length, int outChannels)
{
    // Both halves of the scratch buffer are shared by every channel of the system, so nothing in
    // them may be relied on after this call.
    Channel::Data& data = *channel->m_Data;
    const int soundChannels = data.decoder != nullptr ? data.decoder->channels : data.sound->m_Data->channels;
    // Each half must hold the block in the wider of the two layouts, because the first unit reads
    // the sound's channels and writes the mix's. A 512-frame block of a mono sound into stereo
    // needs 1024 floats a half, 2048 in all.
    const unsigned half = length * static_cast<unsigned>(std::max(soundChannels, outChannels));
    // The buffer only grows, and its pointer and size are updated only once the new memory is
    // there. Without memory the channel adds nothing to this block and keeps its position.
    if (state.chainScratchFloats < half * 2)
    {
        void* grown = KitRealloc(state.chainScratch, sizeof(float) * half * 2, kMemoryMixBuffer);
        if (grown == nullptr)
            return;
        state.chainScratch = static_cast<float*>(grown);
        state.chainScratchFloats = half * 2;
    }
    float* in = state.chainScratch;
    float* processed = state.chainScratch + half;
    // Frames outside the channel's span stay silent, yet the units still process the full block
    // length.
    std::memset(in, 0, sizeof(float) * length * soundChannels);
    const double step = static_cast<double>(data.frequency) * GroupPitch(data.group) / state.sampleRate;
    for (unsigned f = begin; f < end; ++f)
    {
        if (!InterpolatedFrame(data, in + static_cast<size_t>(f) * soundChannels, soundChannels) ||
            !Step(data, step))
        {
            // Only the input stops here. What was gathered still goes through the units, so their
            // output for the rest of the span is heard.
            data.ended = true;
            break;
        }
    }
    int channels = soundChannels;
    for (int u = 0; u < data.unitCount; ++u)
    {
        // The first unit turns the sound's channel count into the mix's; from the second on, input
        // and output have the same count. After each swap, in points at the newest result, so the
        // final mix below reads from it.
        ProcessChannelUnit(data.units[u], in, processed, length, channels, outChannels);
        std::swap(in, processed);
        channels = outChannels;
    }
    const Gains gains = ChannelGains(channel, state);
    // Channels that are neither left nor right, and the only channel of a mono mix, take the mean
    // of both gains.
    const float middle = 0.5f * (gains.left + gains.right);
    for (unsigned f = begin; f < end; ++f)
        for (int c = 0; c < outChannels; ++c)
        {
            const float gain = outChannels == 1 ? middle : c == 0 ? gains.left : c == 1 ? gains.right : middle;
            out[static_cast<size_t>(f) * outChannels + c] += in[static_cast<size_t>(f) * outChannels + c] * gain;
        }
}

// The frames of this block the channel sounds in: after its start clock, before its end clock.
bool BlockSpan(Channel::Data& data, uint64_t tick, unsigned length, unsigned* begin, unsigned* end)
{
    *begin = 0;
    *end = length;
    // For a block at tick 1000 with 512 frames, a start clock of 1200 gives begin 200. A start of
    // 1512 or later leaves the channel waiting, and its position doesn't move.
    const uint64_t start = Clock(data, kDelayDSPClockStart);
    if (start > tick)
    {
        if (start - tick >= length)
            return false;
        *begin = static_cast<unsigned>(start - tick);
    }
    // In the same block an end clock of 1300 gives end 300, so with the start above only frames
    // 200 to 299 sound. An end at or before the first frame to be heard ends the channel without
    // any sound.
    const uint64_t stop = Clock(data, kDelayDSPClockEnd);
    if (stop != 0 && stop < tick + length)
    {
        *end = stop > tick ? static_cast<unsigned>(stop - tick) : 0u;
        if (*end <= *begin)
        {
            data.ended = true;
            return false;
        }
    }
    return true;
}

// Ends a channel whose end clock falls within the block or exactly on its far edge. BlockSpan
// leaves the edge case to play the full block, and this makes sure it doesn't go on into the next.
void FinishBlock(Channel::Data& data, uint64_t tick, unsigned length)
{
    const uint64_t stop = Clock(data, kDelayDSPClockEnd);
    if (stop != 0 && stop <= tick + length)
        data.ended = true;
}

// Claims a slot and starts it. Everything that can fail or take long, such as opening a decoder
// and allocating its window, happens before the final lock, so the mix isn't held up and a failure
// leaves nothing half set up. On failure the caller's channel pointer stays null, as both callers
// cleared it.
Result PlayOn(System& system, int channelIndex, Sound* sound, DSP* dsp, bool paused, Channel** channel)
{
    SystemState& state = system.State();
    Channel* slot = nullptr;
    // A given index takes that slot over, ending what plays there and calling its callback. A
    // negative index picks the first free slot; a playing channel isn't pushed out to make room.
    if (channelIndex >= 0)
    {
        if (channelIndex >= state.channelPoolSize)
            return kErrInvalidParam;
        slot = &state.channelPool[channelIndex];
        EndChannel(slot);
    }
    else
    {
        Mutex::AutoLock lock(state.graphLock);
        for (int i = 0; i < state.channelPoolSize && slot == nullptr; ++i)
            if (!state.channelPool[i].m_Data->inUse)
                slot = &state.channelPool[i];
    }
    if (slot == nullptr)
        return kErrChannelAlloc;

    Decoder* decoder = nullptr;
    bool ownsDecoder = false;
    float* window = nullptr;
    // No samples in memory means the sound is decoded while it plays. A stream lends its single
    // decoder, rewound to the start; other sounds get a decoder of their own over a cloned reader,
    // so several channels can play the same one at once.
    if (sound != nullptr && sound->m_Data->pcm == nullptr)
    {
        Sound::Data& data = *sound->m_Data;
        if (data.mode & kModeCreateStream)
        {
            decoder = data.streamDecoder;
            if (decoder == nullptr || !decoder->Seek(0))
                return kErrFileCouldNotSeek;
        }
        else
        {
            ByteSource* reader = data.encoded != nullptr ? data.encoded->Clone() : nullptr;
            if (reader == nullptr)
                return kErrMemory;
            const Result opened = OpenDecoder(reader, data.type, data.rate, &decoder);
            if (opened != kOK)
                return opened;
            ownsDecoder = true;
        }
        window = static_cast<float*>(
            KitAlloc(sizeof(float) * kWindowFrames * decoder->channels, kMemoryStreamDecode));
        if (window == nullptr)
        {
            if (ownsDecoder)
                CloseDecoder(decoder);
            return kErrMemory;
        }
    }
    // The slot is filled in under a single hold of the lock, so the mix sees it either free or
    // complete. A channel started paused thus makes no sound before its caller has set it up.
    Mutex::AutoLock lock(state.graphLock);
    Channel::Data& data = *slot->m_Data;
    ResetSlot(data);
    data.inUse = true;
    data.sound = sound;
    data.dsp = dsp;
    data.group = state.master;
    data.paused = paused;
    // A unit has no rate of its own. Using the mix rate gives a step of 1 at group pitch 1, so its
    // position counts output frames.
    data.frequency =
        sound != nullptr ? static_cast<float>(sound->m_Data->rate) : static_cast<float>(state.sampleRate);
    data.loopMode =
        sound != nullptr && (sound->m_Data->mode & kModeLoopNormal) ? kModeLoopNormal : kModeLoopOff;
    data.decoder = decoder;
    data.ownsDecoder = ownsDecoder;
    data.window = window;
    // Lets playSound find and end this channel before the stream's decoder is used again.
    if (sound != nullptr && (sound->m_Data->mode & kModeCreateStream))
        sound->m_Data->streamChannel = slot;
    *channel = slot;
    return kOK;
}
} // namespace

// Creates the slots and the list used for ranking them. A count of zero still allocates one
// element each, so that a null result can only mean lack of memory.
Result AllocateChannelPool(System& system, int count)
{
    SystemState& state = system.State();
    state.channelPool = static_cast<Channel*>(
        KitAlloc(sizeof(Channel) * static_cast<size_t>(count ? count : 1), kMemoryNormal));
    state.voiceOrder =
        static_cast<int*>(KitAlloc(sizeof(int) * static_cast<size_t>(count ? count : 1), kMemoryNormal));
    state.voiceScratch =
        static_cast<float*>(KitAlloc(sizeof(float) * static_cast<size_t>(count ? count : 1), kMemoryNormal));
    if (state.channelPool == nullptr || state.voiceOrder == nullptr || state.voiceScratch == nullptr)
        return kErrMemory;
    for (int i = 0; i < count; ++i)
    {
        Channel* channel = new (&state.channelPool[i]) Channel();
        channel->m_Data = KitNew<Channel::Data>(kMemoryNormal);
        if (channel->m_Data == nullptr)
            return kErrMemory;
        channel->m_Data->system = &system;
        // The size grows only after a slot is complete, so after a failure partway FreeChannelPool
        // visits just the slots that have their Data.
        state.channelPoolSize = i + 1;
    }
    return kOK;
}

void FreeChannelPool(System& system)
{
    SystemState& state = system.State();
    // All channels end before any Data is deleted. An end callback may still use other channels,
    // and their handles read that Data.
    for (int i = 0; i < state.channelPoolSize; ++i)
        EndChannel(&state.channelPool[i]);
    for (int i = 0; i < state.channelPoolSize; ++i)
        KitDelete(state.channelPool[i].m_Data, kMemoryNormal);
    KitFree(state.channelPool, kMemoryNormal);
    KitFree(state.voiceOrder, kMemoryNormal);
    KitFree(state.voiceScratch, kMemoryNormal);
    KitFree(state.chainScratch, kMemoryMixBuffer);
    state.chainScratch = nullptr;
    state.chainScratchFloats = 0;
    state.channelPool = nullptr;
    state.voiceOrder = nullptr;
    state.voiceScratch = nullptr;
    state.channelPoolSize = 0;
}

// Ends a channel in two locked steps with the callback between them, unlocked so that it can make
// channel calls which take the lock themselves. The slot stays in use meanwhile, so the handle
// still works inside the callback; afterwards it is invalid.
void EndChannel(Channel* channel)
{
    Channel::Data& data = *channel->m_Data;
    SystemState& state = data.system->State();
    ChannelCallback callback = nullptr;
    {
        Mutex::AutoLock lock(state.graphLock);
        // The ending flag makes the callback run once: a stop() from inside the callback comes
        // back here and returns at once.
        if (!data.inUse || data.ending)
            return;
        data.ending = true;
        // Set before the callback so that the mix skips the channel while the callback runs.
        data.ended = true;
        data.real = false;
        callback = data.callback;
    }
    if (callback != nullptr)
        callback(channel, kChannelCallbackEnd, nullptr, nullptr);
    Mutex::AutoLock lock(state.graphLock);
    // The link is cleared only if it still names this channel, so another channel's claim on the
    // stream is left alone.
    if (data.sound != nullptr && data.sound->m_Data->streamChannel == channel)
        data.sound->m_Data->streamChannel = nullptr;
    ResetSlot(data);
}

// Takes a unit off whichever channel holds it and does nothing if there is none. It takes no lock
// itself; addDSP calls it with the graph lock held, as the mix walks the same array.
void RemoveFromChannelChain(DSP* dsp)
{
    Channel* channel = dsp->m_OnChannel;
    if (channel == nullptr)
        return;
    Channel::Data& data = *channel->m_Data;
    for (int u = 0; u < data.unitCount; ++u)
        if (data.units[u] == dsp)
        {
            // Closes the gap so the remaining units keep their order. Removing B from A, B, C
            // moves one pointer, lowers the count to 2 and clears the third place.
            std::memmove(data.units + u, data.units + u + 1, sizeof(DSP*) * (data.unitCount - u - 1));
            data.units[--data.unitCount] = nullptr;
            break;
        }
    dsp->m_OnChannel = nullptr;
}

// Finishes the channels that the mix marked as ended, so that user callbacks run on the caller's
// thread and not inside the mix.
void DeliverEndedChannels(System& system)
{
    SystemState& state = system.State();
    // The flag is cleared before the scan. A channel that ends during the scan raises it again and
    // is picked up by the next call at the latest.
    if (state.endedPending.exchange(false) == false)
        return;
    for (int i = 0; i < state.channelPoolSize; ++i)
    {
        bool ended;
        {
            // The lock covers only the test and is released before EndChannel, which takes it
            // itself and calls user code.
            Mutex::AutoLock lock(state.graphLock);
            ended = state.channelPool[i].m_Data->inUse && state.channelPool[i].m_Data->ended;
        }
        if (ended)
            EndChannel(&state.channelPool[i]);
    }
}

// Chooses the channels to be heard in this block and moves the others on in time. It leaves the
// heard ones at the front of voiceOrder for MixGroupChannels.
void PrepareChannels(System& system, uint64_t tick, unsigned length)
{
    SystemState& state = system.State();
    int candidates = 0;
    for (int i = 0; i < state.channelPoolSize; ++i)
    {
        Channel* channel = &state.channelPool[i];
        Channel::Data& data = *channel->m_Data;
        // Cleared for every slot first, so a channel skipped below, such as a paused one, isn't
        // left marked as real from an earlier block.
        data.real = false;
        if (!data.inUse || data.ended)
            continue;
        const uint64_t pauseAt = Clock(data, kDelayDSPClockPause);
        // The pause takes effect at the first block that starts at or after its clock, not in the
        // middle of a block. The clock is then cleared, or a later setPaused(false) would be
        // undone at the next block.
        if (pauseAt != 0 && tick >= pauseAt)
        {
            data.paused = true;
            data.delayHigh[kDelayDSPClockPause] = data.delayLow[kDelayDSPClockPause] = 0;
        }
        if (data.paused)
            continue;
        const Gains gains = ChannelGains(channel, state);
        // The louder side decides, so a sound panned hard to one side isn't ranked below a centred
        // one of the same volume.
        data.audibility = std::max(gains.left, gains.right);
        state.voiceOrder[candidates++] = i;
    }
    Channel* pool = state.channelPool;
    // A lower priority number comes first, then the louder channel, then the lower slot. With room
    // for two, channels of priority 128 at 0.3, 128 at 0.8 and 0 at 0.1 rank third, second, first,
    // so the one at 0.3 goes virtual. The slot number settles ties the same way each block, which
    // std::sort alone doesn't promise.
    std::sort(state.voiceOrder, state.voiceOrder + candidates,
              [pool](int a, int b)
              {
                  const Channel::Data& x = *pool[a].m_Data;
                  const Channel::Data& y = *pool[b].m_Data;
                  if (x.priority != y.priority)
                      return x.priority < y.priority;
                  if (x.audibility != y.audibility)
                      return x.audibility > y.audibility;
                  return a < b;
              });
    state.realVoices = std::min(candidates, state.softwareChannels);
    for (int n = 0; n < candidates; ++n)
    {
        Channel::Data& data = *pool[state.voiceOrder[n]].m_Data;
        if (n < state.softwareChannels)
        {
            data.real = true;
            continue;
        }
        // A virtual voice keeps time without being heard.
        unsigned begin, end;
        if (data.sound != nullptr && BlockSpan(data, tick, length, &begin, &end))
        {
            const double step =
                static_cast<double>(data.frequency) * GroupPitch(data.group) / state.sampleRate;
            // Moves the whole span at once: a step of 0.5 over 512 frames adds 256. If the channel
            // becomes real later, it comes in where it would have been.
            if (!Step(data, step * (end - begin)))
                data.ended = true;
            else if (data.sound->m_Data->lengthFrames > 0 &&
                     data.position >= static_cast<double>(data.sound->m_Data->lengthFrames))
                data.ended = true;
            FinishBlock(data, tick, length);
        }
        // Also catches a channel that BlockSpan ended without sound.
        if (data.ended)
            state.endedPending.store(true);
    }
}

// Adds one group's audible channels to out, which may already hold other sound, as the results are
// summed into it.
void MixGroupChannels(System& system, ChannelGroup* group, float* out, uint64_t tick, unsigned length,
                      int channels)
{
    SystemState& state = system.State();
    // The real voices lead the order PrepareChannels left.
    for (int n = 0; n < state.realVoices; ++n)
    {
        Channel* channel = &state.channelPool[state.voiceOrder[n]];
        Channel::Data& data = *channel->m_Data;
        if (!data.real || data.group != group || data.ended)
            continue;
        unsigned begin, end;
        // A false result means either waiting for the start clock or ended by the end clock, and
        // only the second has to be reported.
        if (!BlockSpan(data, tick, length, &begin, &end))
        {
            if (data.ended)
                state.endedPending.store(true);
            continue;
        }
        if (data.sound != nullptr && data.unitCount > 0)
            MixSoundThroughUnits(channel, state, out, begin, end, length, channels);
        else if (data.sound != nullptr)
            MixSound(channel, state, out, begin, end, channels);
        else if (data.dsp != nullptr)
        {
            // The unit is pulled for the full block and only the part inside the span is added:
            // with two channels, frames 200 to 299 are floats 400 to 599. Volume and mute apply
            // here, pan doesn't.
            const float* unit = PullUnit(data.dsp, tick, length, channels);
            const float gain = data.mute ? 0.0f : data.volume;
            if (unit != nullptr)
                for (unsigned s = begin * channels; s < end * static_cast<unsigned>(channels); ++s)
                    out[s] += unit[s] * gain;
            data.position +=
                static_cast<double>(end - begin) * data.frequency * GroupPitch(data.group) / state.sampleRate;
        }
        FinishBlock(data, tick, length);
        if (data.ended)
            state.endedPending.store(true);
    }
}

Result System::playSound(int channelIndex, Sound* sound, bool paused, Channel** channel)
{
    if (channel == nullptr)
        return kErrInvalidParam;
    *channel = nullptr;
    if (!m_State->initialised)
        return kErrNotReady;
    // Returning on any non-zero result relies on kOK being zero, as do the similar tests further
    // down.
    if (const Result ready = ReadyForUse(sound))
        return ready;
    // A sound that holds subsounds is a container; one of its subsounds has to be played instead.
    if (sound->m_Data->subsoundCount > 0)
        return kErrInvalidParam;
    if (const Result failure = testing::TakeFailure(testing::kCallPlaySound))
        return failure;
    // A stream is read by one channel at a time: the earlier one ends.
    if (sound->m_Data->streamChannel != nullptr)
        EndChannel(sound->m_Data->streamChannel);
    return PlayOn(*this, channelIndex, sound, nullptr, paused, channel);
}

// Plays a unit directly as the channel's source. This is separate from addDSP, which puts a unit
// behind a sound as an effect.
Result System::playDSP(int channelIndex, DSP* dsp, bool paused, Channel** channel)
{
    if (channel == nullptr || dsp == nullptr)
        return kErrInvalidParam;
    *channel = nullptr;
    if (!m_State->initialised)
        return kErrNotReady;
    if (const Result failure = testing::TakeFailure(testing::kCallPlaySound))
        return failure;
    return PlayOn(*this, channelIndex, nullptr, dsp, paused, channel);
}

// Counts slots in use, so paused channels and those whose end hasn't been delivered yet are
// included.
Result ChannelGroup::getNumChannels(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    SystemState& state = m_System->State();
    Mutex::AutoLock lock(state.graphLock);
    *count = 0;
    for (int i = 0; i < state.channelPoolSize; ++i)
        *count += state.channelPool[i].m_Data->inUse && state.channelPool[i].m_Data->group == this ? 1 : 0;
    return kOK;
}

Result ChannelGroup::getChannel(int index, Channel** channel)
{
    if (channel == nullptr)
        return kErrInvalidParam;
    *channel = nullptr;
    SystemState& state = m_System->State();
    Mutex::AutoLock lock(state.graphLock);
    // The index counts the group's channels in slot order, so it can point to another channel once
    // one ends or starts. The counter moves only for channels of this group, because the tests
    // before it stop the expression early.
    for (int i = 0, seen = 0; i < state.channelPoolSize; ++i)
    {
        const Channel::Data& data = *state.channelPool[i].m_Data;
        if (!data.inUse || data.group != this || seen++ != index)
            continue;
        *channel = &state.channelPool[i];
        return kOK;
    }
    return kErrInvalidParam;
}

// Unlike a group's count, this leaves out channels that have ended but still hold their slot.
// Paused ones count as playing.
Result System::getChannelsPlaying(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    Mutex::AutoLock lock(m_State->graphLock);
    *count = 0;
    for (int i = 0; i < m_State->channelPoolSize; ++i)
        *count += m_State->channelPool[i].m_Data->inUse && !m_State->channelPool[i].m_Data->ended ? 1 : 0;
    return kOK;
}

// The end callback has run by the time this returns, and the handle is invalid from then on.
Result Channel::stop()
{
    if (const Result usable = Usable(this))
        return usable;
    EndChannel(this);
    return kOK;
}

// Setters and getters change the channel under the graph lock, which each block's mix holds. A channel
// that ended in a mix on the sink's own thread keeps its handle until the next update delivers its end,
// so the caller's per-frame settings between the two still succeed (and change nothing that sounds).
#define PLIMO_CHANNEL_LOCKED                                                                                 \
    if (const Result usable = Usable(this))                                                                  \
        return usable;                                                                                       \
    if (__func__[0] == 's' && __func__[1] == 'e' && __func__[2] == 't')                                      \
        testing::NotifyChannelCall(__func__);                                                                \
    Mutex::AutoLock lock(LockOf(this));                                                                      \
    Data& data = *m_Data;                                                                                    \
    (void)data

// The macro declares data and holds the lock until the method returns, so null and range checks on
// arguments mostly come before it.
Result Channel::setPaused(bool paused)
{
    PLIMO_CHANNEL_LOCKED;
    data.paused = paused;
    return kOK;
}

Result Channel::getPaused(bool* paused)
{
    if (paused == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *paused = data.paused;
    return kOK;
}

Result Channel::setVolume(float volume)
{
    PLIMO_CHANNEL_LOCKED;
    // NaN passes through std::clamp unchanged and would spread into the whole mix, so it becomes
    // silence. Other values are limited, 1.5 to 1 for example.
    data.volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    return kOK;
}

Result Channel::getVolume(float* volume)
{
    if (volume == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *volume = data.volume;
    return kOK;
}

Result Channel::setFrequency(float frequency)
{
    // An infinite or NaN rate would spoil the position for good. Zero and negative values are
    // allowed: zero holds the position, negative plays backwards.
    if (!std::isfinite(frequency))
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    data.frequency = frequency;
    return kOK;
}

Result Channel::getFrequency(float* frequency)
{
    if (frequency == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *frequency = data.frequency;
    return kOK;
}

Result Channel::setPan(float pan)
{
    if (std::isnan(pan))
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    data.pan = std::clamp(pan, -1.0f, 1.0f);
    return kOK;
}

Result Channel::getPan(float* pan)
{
    if (pan == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *pan = data.pan;
    return kOK;
}

// A muted channel keeps moving through its sound. With a gain of zero it also ranks last within
// its priority and so is the first there to go virtual.
Result Channel::setMute(bool mute)
{
    PLIMO_CHANNEL_LOCKED;
    data.mute = mute;
    return kOK;
}

Result Channel::getMute(bool* mute)
{
    if (mute == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *mute = data.mute;
    return kOK;
}

// Only the loop bits are taken, and looping wins if both are given; a mode with neither changes
// nothing and still succeeds.
Result Channel::setMode(unsigned mode)
{
    PLIMO_CHANNEL_LOCKED;
    if (mode & kModeLoopNormal)
        data.loopMode = kModeLoopNormal;
    else if (mode & kModeLoopOff)
        data.loopMode = kModeLoopOff;
    return kOK;
}

Result Channel::getMode(unsigned* mode)
{
    if (mode == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *mode = (data.sound != nullptr ? data.sound->m_Data->mode & ~(kModeLoopOff | kModeLoopNormal) : 0u) |
            data.loopMode;
    return kOK;
}

Result Channel::setPosition(unsigned position, TimeUnit unit)
{
    if (const Result failure = testing::TakeFailure(testing::kCallSetPosition))
        return failure;
    PLIMO_CHANNEL_LOCKED;
    if (data.sound == nullptr)
        return kErrInvalidParam;
    const Sound::Data& sound = *data.sound->m_Data;
    // Milliseconds are turned into frames at the sound's own rate: 1500 ms at 44100 Hz is frame
    // 66150.
    double frame = unit == kTimeUnitPCM ? position : static_cast<double>(position) * sound.rate / 1000.0;
    if (unit != kTimeUnitPCM && unit != kTimeUnitMS)
        return kErrInvalidParam;
    // A length of zero skips the range check.
    if (sound.lengthFrames > 0 && frame >= static_cast<double>(sound.lengthFrames))
        return kErrInvalidParam;
    // No decoder is touched here. The next block asks Frame for the new position, which seeks if
    // the window doesn't hold it.
    data.position = frame;
    return kOK;
}

Result Channel::getPosition(unsigned* position, TimeUnit unit)
{
    if (position == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    // A unit has no sound to take a rate from, and its position counts output frames, so the mix
    // rate is used.
    const int rate = data.sound != nullptr ? data.sound->m_Data->rate : data.system->State().sampleRate;
    if (unit == kTimeUnitPCM)
        *position = static_cast<unsigned>(data.position);
    else if (unit == kTimeUnitMS)
        *position = rate > 0 ? static_cast<unsigned>(data.position * 1000.0 / rate) : 0u;
    else
        return kErrInvalidParam;
    return kOK;
}

// From 0, heard first, to 256, the first to go virtual; PrepareChannels sorts by it.
Result Channel::setPriority(int priority)
{
    if (priority < 0 || priority > 256)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    data.priority = priority;
    return kOK;
}

Result Channel::getPriority(int* priority)
{
    if (priority == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *priority = data.priority;
    return kOK;
}

Result Channel::setDelay(DelayType type, unsigned high, unsigned low)
{
    // The type is used as an array index, hence the check at both ends.
    if (type < 0 || type >= kDelayTypeCount)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    // Both halves change under one lock, so the mix can't read a clock made of one new and one old
    // half. Setting both to zero removes the delay.
    data.delayHigh[type] = high;
    data.delayLow[type] = low;
    return kOK;
}

Result Channel::getDelay(DelayType type, unsigned* high, unsigned* low)
{
    if (type < 0 || type >= kDelayTypeCount)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    // Either pointer may be null to ask for one half only. A pause clock reads as zero once it has
    // taken effect.
    if (high != nullptr)
        *high = data.delayHigh[type];
    if (low != nullptr)
        *low = data.delayLow[type];
    return kOK;
}

// A null group puts the channel back on the master group. The mix picks channels by comparing this
// pointer, so a move needs no lists to be changed.
Result Channel::setChannelGroup(ChannelGroup* group)
{
    PLIMO_CHANNEL_LOCKED;
    data.group = group != nullptr ? group : data.system->State().master;
    return kOK;
}

Result Channel::getChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *group = data.group;
    return kOK;
}

// Replaces the earlier callback; null removes it. EndChannel reads it under the lock just before
// calling.
Result Channel::setCallback(ChannelCallback callback)
{
    PLIMO_CHANNEL_LOCKED;
    data.callback = callback;
    return kOK;
}

// User data is read by the rolloff callback inside the mix, so it goes without the lock.
Result Channel::setUserData(void* userData)
{
    if (m_Data == nullptr || !m_Data->inUse)
        return kErrInvalidHandle;
    m_Data->userData.store(userData);
    return kOK;
}

Result Channel::getUserData(void** userData)
{
    if (userData == nullptr)
        return kErrInvalidParam;
    if (m_Data == nullptr || !m_Data->inUse)
        return kErrInvalidHandle;
    *userData = m_Data->userData.load();
    return kOK;
}

// The result is set to false before the handle is checked, so a caller that ignores the error
// still reads a finished channel as not playing. A paused channel reads as playing.
Result Channel::isPlaying(bool* playing)
{
    if (playing == nullptr)
        return kErrInvalidParam;
    *playing = false;
    if (m_Data == nullptr || !m_Data->inUse)
        return kErrInvalidHandle;
    Mutex::AutoLock lock(LockOf(this));
    *playing = !m_Data->ended;
    return kOK;
}

// Gives the choice made by the last PrepareChannels, in which a paused channel isn't real and so
// reads as virtual.
Result Channel::isVirtual(bool* isVirtual)
{
    if (isVirtual == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *isVirtual = !data.real;
    return kOK;
}

// Gives null for a channel started with playDSP.
Result Channel::getCurrentSound(Sound** sound)
{
    if (sound == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *sound = data.sound;
    return kOK;
}

// The value is the one last used for ranking; it isn't refreshed while the channel is paused, and
// the group's volume isn't part of it.
Result Channel::getAudibility(float* audibility)
{
    if (audibility == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *audibility = data.audibility;
    return kOK;
}

// A null pointer leaves that value as it is, so position and velocity can be set separately.
Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
    PLIMO_CHANNEL_LOCKED;
    if (position != nullptr)
        data.position3D = *position;
    if (velocity != nullptr)
        data.velocity3D = *velocity;
    return kOK;
}

Result Channel::get3DAttributes(Vector* position, Vector* velocity)
{
    PLIMO_CHANNEL_LOCKED;
    if (position != nullptr)
        *position = data.position3D;
    if (velocity != nullptr)
        *velocity = data.velocity3D;
    return kOK;
}

Result Channel::set3DMinMaxDistance(float minimum, float maximum)
{
    // The tests are written negated so that NaN, for which every comparison is false, is refused
    // as well. Equal distances are accepted.
    if (!(minimum >= 0.0f) || !(maximum >= minimum))
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    data.minDistance = minimum;
    data.maxDistance = maximum;
    return kOK;
}

Result Channel::get3DMinMaxDistance(float* minimum, float* maximum)
{
    PLIMO_CHANNEL_LOCKED;
    if (minimum != nullptr)
        *minimum = data.minDistance;
    if (maximum != nullptr)
        *maximum = data.maxDistance;
    return kOK;
}

Result Channel::set3DPanLevel(float level)
{
    // The blend in ChannelGains needs a weight from 0 to 1; outside it one of the two shares would
    // turn negative.
    if (!(level >= 0.0f && level <= 1.0f))
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    data.panLevel = level;
    return kOK;
}

Result Channel::get3DPanLevel(float* level)
{
    if (level == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *level = data.panLevel;
    return kOK;
}

// Values up to 360 are stored and returned as given, though ChannelGains treats anything over 180
// as 180.
Result Channel::set3DSpread(float degrees)
{
    if (!(degrees >= 0.0f && degrees <= 360.0f))
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    data.spread = degrees;
    return kOK;
}

Result Channel::get3DSpread(float* degrees)
{
    if (degrees == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *degrees = data.spread;
    return kOK;
}

Result Channel::set3DDopplerLevel(float level)
{
    if (!(level >= 0.0f && level <= 5.0f))
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    data.dopplerLevel = level;
    return kOK;
}

Result Channel::get3DDopplerLevel(float* level)
{
    if (level == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *level = data.dopplerLevel;
    return kOK;
}

Result Channel::set3DConeOrientation(const Vector* orientation)
{
    if (orientation == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    data.cone = *orientation;
    return kOK;
}

Result Channel::get3DConeOrientation(Vector* orientation)
{
    if (orientation == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *orientation = data.cone;
    return kOK;
}

Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    data.reverb = *properties;
    return kOK;
}

Result Channel::getReverbProperties(ReverbChannelProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    PLIMO_CHANNEL_LOCKED;
    *properties = data.reverb;
    return kOK;
}
#undef PLIMO_CHANNEL_LOCKED
// Appends a unit to the end of the channel's chain, so it processes the output of those added
// before it. No connection object is made, and the caller's pointer is set to null even on
// success.
Result Channel::addDSP(DSP* dsp, DSPConnection** connection)
{
    if (connection != nullptr)
        *connection = nullptr;
    const Result usable = Usable(this);
    if (usable != kOK)
        return usable;
    // A group's head or one of its units belongs to that group's chain.
    if (dsp == nullptr || dsp->m_System != m_Data->system || dsp->m_ChainOf != nullptr)
        return kErrInvalidParam;
    Mutex::AutoLock lock(LockOf(this));
    // Adding a unit already on this channel succeeds and keeps its place in the order.
    if (dsp->m_OnChannel == this)
        return kOK;
    // Checked before the unit leaves its old channel, so a full chain here doesn't cost the unit
    // its present place.
    if (m_Data->unitCount == Data::kMaxUnits)
        return kErrMemory;
    // A unit sits on one channel at a time. Both channels belong to the same system, as checked
    // above, so the lock held here covers the old one too.
    RemoveFromChannelChain(dsp);
    m_Data->units[m_Data->unitCount++] = dsp;
    dsp->m_OnChannel = this;
    return kOK;
}

// Counts the units added with addDSP; a unit started with playDSP is the channel's source and
// isn't included.
Result Channel::getNumDSPs(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    const Result usable = Usable(this);
    if (usable != kOK)
        return usable;
    Mutex::AutoLock lock(LockOf(this));
    *count = m_Data->unitCount;
    return kOK;
}

} // namespace audiokit
