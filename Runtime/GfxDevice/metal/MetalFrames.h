#pragma once

#include <cstdint>

// The two frame numbers every reuse of Metal memory is decided by: the frame being recorded (advanced
// once per present) and the last frame whose command buffer the GPU completed (written by the
// completion handler on a platform thread).
uint32_t GetMetalFrameCounter();
uint32_t AdvanceMetalFrameCounter();
int32_t GetMetalLastCompletedFrame();
void SetMetalLastCompletedFrame(int32_t frame);
// Device creation starts both over; tests set them to drive reuse.
void ResetMetalFrames(uint32_t frame, int32_t completed);
