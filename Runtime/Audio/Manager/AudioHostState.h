#pragma once

#include <atomic>
#include <cstdint>

// What every effect callback reads of the host: the DSP clock the master unit counts on the mixer
// thread, and the rate, block length and flags the main thread refreshes.
struct AudioHostState
{
    enum : uint32_t
    {
        kFlagManagerUpdated = 1u << 0,
        kFlagPlayerPaused = 1u << 1,
    };
    // Written by the mixer thread, read on the main thread: relaxed, as it only counts.
    std::atomic<uint64_t> dspClock{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<uint32_t> sampleRate{0};
    std::atomic<uint32_t> dspBufferSize{0};
};

AudioHostState& GetAudioHostState();
