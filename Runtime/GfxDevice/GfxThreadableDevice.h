#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstdint>

// The common base of the API devices, which a render thread may drive: programs reach them as prepared
// parameter data instead of sub-programs, and they create their API context themselves.
class GfxThreadableDevice : public GfxDevice
{
public:
    explicit GfxThreadableDevice(MemLabelIdentifier label) : GfxDevice(label) { m_ThreadableDevice = this; }

    // Refused: the programs of a pass reach a threadable device through SetShadersThreadable.
    void SetShadersMainThread(const ShaderLab::SubProgram* const* programs, const ShaderPropertySheet* props,
                              const ShaderPropertySheet* globals) override;

    // Operations 234-236.
    virtual void OnRenderThreadAttached();
    virtual void SetShadersThreadable(const GpuProgram* const* programs,
                                      const GpuProgramParameters* const* params,
                                      const uint8_t* const* paramBuffers) = 0;
    virtual bool Init(int apiLevel) = 0;
};
