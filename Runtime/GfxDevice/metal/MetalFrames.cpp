/*
 * Holds two atomic frame numbers, stored with release and loaded with acquire so that a reader
 * also sees the memory written before the store.
 */
#include "Runtime/GfxDevice/metal/MetalFrames.h"

#include <atomic>

namespace MetalFramesDetail
{
std::atomic<uint32_t> g_FrameCounter{0};
} // namespace MetalFramesDetail

namespace
{
std::atomic<int32_t> s_LastCompletedFrame{-1};
} // namespace

uint32_t AdvanceMetalFrameCounter()
{
    // fetch_add returns the old number, so one more is added: from 0 the result is 1.
    return MetalFramesDetail::g_FrameCounter.fetch_add(1, std::memory_order_acq_rel) + 1;
}

int32_t GetMetalLastCompletedFrame()
{
    return s_LastCompletedFrame.load(std::memory_order_acquire);
}

void SetMetalLastCompletedFrame(int32_t frame)
{
    s_LastCompletedFrame.store(frame, std::memory_order_release);
}

void ResetMetalFrames(uint32_t frame, int32_t completed)
{
    MetalFramesDetail::g_FrameCounter.store(frame, std::memory_order_release);
    s_LastCompletedFrame.store(completed, std::memory_order_release);
}
