#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <atomic>
#include <pthread.h>

namespace audiokit
{
// The kit's side of a system: its settings, its graph and the output that pulls blocks through it.
struct SystemState
{
    // Held by every graph change and by each block's mix; the no-sound output mixes on its own thread.
    Mutex graphLock;
    bool initialised = false;
    OutputType output = kOutputAutoDetect;
    int driver = 0;
    int speakerMode = 2;
    unsigned bufferLength = 1024;
    int bufferCount = 4;
    int sampleRate = 48000;
    SoundFormat format = kFormatPCMFloat;
    int maxInputChannels = 8;
    int resampler = 1;
    int softwareChannels = 64;
    int channels = 2;
    float dopplerScale = 1.0f;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    Vector listener[4] = {};
    FileOpenCallback fileOpen = nullptr;
    FileCloseCallback fileClose = nullptr;
    FileReadCallback fileRead = nullptr;
    FileSeekCallback fileSeek = nullptr;
    SystemCallback callback = nullptr;
    unsigned driverListGeneration = 0;
    RolloffCallback rolloff = nullptr;
    void* userData = nullptr;

    std::atomic<uint64_t> clock{0};
    DSP* outputUnit = nullptr;
    ChannelGroup* master = nullptr;
    DSP* dsps = nullptr;
    ChannelGroup* groups = nullptr;
    Sound* sounds = nullptr;
    // The virtual voices, made at init; the first softwareChannels by priority and audibility are mixed.
    Channel* channelPool = nullptr;
    int channelPoolSize = 0;
    // The block's voices by priority and audibility; the first realVoices are mixed.
    int* voiceOrder = nullptr;
    int realVoices = 0;
    float* voiceScratch = nullptr;
    // A channel with units of its own renders into these before its group hears it (mixer thread).
    float* chainScratch = nullptr;
    unsigned chainScratchFloats = 0;
    // Set by the mix when a channel finished; the next update delivers the END callbacks.
    std::atomic<bool> endedPending{false};

    // A registered driver's sink, or the no-sound output's pacing thread; a real-time sink is fed by
    // the mixer thread too.
    bool sinkOpen = false;
    bool sinkRealTime = false;
    // The first update after init starts the sink's stream; every later one mixes a block.
    bool sinkStarted = false;
    OutputSink sink = {};
    pthread_t thread = {};
    bool threadRunning = false;
    pthread_mutex_t paceLock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t paceWake;
    bool quit = false;
};

// The product of the group's pitch and those of the groups it feeds.
float GroupPitch(const ChannelGroup* group);
// Mixes one block through the graph into the output unit's buffer; returns it (length × channels).
const float* MixBlock(System& system);
// The unit's output for the block at tick (mixed once per block).
const float* PullUnit(DSP* dsp, uint64_t tick, unsigned length, int channels);
} // namespace audiokit
