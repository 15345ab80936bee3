#pragma once

#include "Classes/LifeCycle/RenderingAPIChoice.h"

#include <cstdint>

namespace mtl
{
class CommandQueue;
}
struct PlimoFrameStats;
struct RenderSurfaceBase;

// The rendering entry points the graphics back ends and the engine reach the main display through.
// Main thread only.
void NotifyFramePresented(const PlimoFrameStats& stats);
void InitMainDisplayRendering();
mtl::CommandQueue* MainDisplayCommandQueue();
RenderSurfaceBase* MainDisplayColorSurface();
RenderSurfaceBase* MainDisplayDepthSurface();
// The main display's engine surfaces become the active render target (the Metal device reads the screen
// from there).
void SetMainDisplayTarget();

// The display link's frame interval for a rate: 1 below 1 fps, else 60 / rate truncated, at least 1.
int32_t FrameIntervalForRate(int32_t framesPerSecond);
// Input is pumped between frames only at interval 1 on a device with more than one processor.
bool AcceptsInputBetweenFrames(int32_t frameInterval, int processorCount);
// Whether the last tick pumped input (tests and the life cycle read it).
bool IsAcceptingInputBetweenFrames();
// Forgets the chosen API and the kept objects (tests).
void ResetRenderingAPIForTests();
// The API the layer answers as chosen, without making anything (tests of code that asks).
void SetRenderingAPIForTests(int api);
