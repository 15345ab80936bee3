#pragma once

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"

// The device the shader benchmarks run on: the OpenGL ES renderer kind, every program usable, state
// objects at fixed addresses, and sets that only remember what they were given.
namespace shaderbenchmark
{
class BenchGpuProgram final : public GpuProgram
{
public:
    BenchGpuProgram() : GpuProgram(kMemGfxDevice) {}
};

// Counts what a pass sets; state objects are distinct addresses per kind.
class CountingDevice final : public NullDeviceOperations<GfxDevice>
{
public:
    CountingDevice() : NullDeviceOperations<GfxDevice>(kMemGfxDevice)
    {
        m_RendererId = kGfxRendererOpenGLES3x;
    }
    ~CountingDevice() override { ReleaseDeviceResources(); }
    const DeviceBlendState* CreateBlendState(const GfxBlendState&) override
    {
        return reinterpret_cast<const DeviceBlendState*>(&m_Objects[0]);
    }
    const DeviceDepthState* CreateDepthState(const GfxDepthState&) override
    {
        return reinterpret_cast<const DeviceDepthState*>(&m_Objects[1]);
    }
    const DeviceRasterState* CreateRasterState(const GfxRasterState&) override
    {
        return reinterpret_cast<const DeviceRasterState*>(&m_Objects[2]);
    }
    const DeviceStencilState* CreateStencilState(const GfxStencilState&) override
    {
        return reinterpret_cast<const DeviceStencilState*>(&m_Objects[3]);
    }
    void SetBlendState(const DeviceBlendState* s) override { m_Last = s; }
    void SetDepthState(const DeviceDepthState* s) override { m_Last = s; }
    void SetRasterState(const DeviceRasterState* s) override { m_Last = s; }
    void SetStencilState(const DeviceStencilState* s, int ref) override
    {
        m_Last = s;
        m_Ref = ref;
    }
    void SetShadersMainThread(const ShaderLab::SubProgram* const* programs, const ShaderPropertySheet*,
                              const ShaderPropertySheet*) override
    {
        m_Last = programs[1];
    }
    // Every program is usable, so the pass keeps all its variants.
    GpuProgram* CreateGpuProgram(ShaderGpuProgramType, const core::string&, CreateGpuProgramOutput&) override
    {
        return PLIMO_NEW(BenchGpuProgram, kMemGfxDevice)();
    }
    void DestroySubProgram(ShaderLab::SubProgram* subProgram) override
    {
        PLIMO_DELETE(subProgram, kMemShader);
    }

private:
    int m_Objects[4] = {};
    const void* volatile m_Last = nullptr;
    volatile int m_Ref = 0;
};

} // namespace shaderbenchmark

inline GfxDevice* MakeShaderBenchmarkDevice(int)
{
    return PLIMO_NEW(shaderbenchmark::CountingDevice, kMemGfxDevice)();
}
