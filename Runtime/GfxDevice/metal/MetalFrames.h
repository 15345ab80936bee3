#pragma once

#include <atomic>
#include <cstdint>

namespace MetalFramesDetail
{
// Read on every scratch allocation, so the read is inline.
extern std::atomic<uint32_t> g_FrameCounter;
} // namespace MetalFramesDetail

// The two frame numbers every reuse of Metal memory is decided by: the frame being recorded (advanced
// once per present) and the last frame whose command buffer the GPU completed (written by the
// completion handler on a platform thread).
inline uint32_t GetMetalFrameCounter()
{
    return MetalFramesDetail::g_FrameCounter.load(std::memory_order_acquire);
}
uint32_t AdvanceMetalFrameCounter();
int32_t GetMetalLastCompletedFrame();
void SetMetalLastCompletedFrame(int32_t frame);
// Device creation starts both over; tests set them to drive reuse.
void ResetMetalFrames(uint32_t frame, int32_t completed);
