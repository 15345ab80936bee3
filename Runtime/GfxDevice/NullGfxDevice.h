#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

// The device of headless runs: frames begin, end and present, nothing is drawn and no GPU program runs.
class NullGfxDevice final : public GfxDevice
{
public:
    NullGfxDevice() : GfxDevice(kGfxRendererNull) {}
    bool HasGPUPrograms() const override { return false; }
};
