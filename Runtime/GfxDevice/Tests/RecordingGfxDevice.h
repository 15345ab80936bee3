/*
 * Stands in for a graphics back end in tests: it overrides the platform-level calls of the null
 * device and, in place of GPU work, counts them or appends a short text to a list. Buffers are
 * real objects holding a copy of their initial bytes. A test sets surfacesSucceed beforehand and
 * reads the public counters and texts afterwards. Winding changes and compute calls share one
 * list, so their relative order can be checked too.
 */
#pragma once

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

#include <cstring>
#include <string>
#include <vector>

// A device that keeps what the base hands down to a back end: buffers with their bytes, the surfaces
// it was asked to make (failing when told to), the render-target setups applied and compute calls.
class RecordingGfxDevice : public NullGfxDevice
{
public:
    class Buffer final : public GfxBuffer
    {
    public:
        Buffer(const GfxBufferDesc& desc, const void* data) : GfxBuffer(desc), bytes(desc.size)
        {
            // The vector is already zero-filled, so a buffer made without data reads as zeros;
            // otherwise data must hold at least desc.size bytes.
            if (data != nullptr)
                std::memcpy(bytes.data(), data, desc.size);
        }
        std::vector<unsigned char> bytes;
    };

    explicit RecordingGfxDevice(GfxDeviceRenderer renderer = kGfxRendererOpenGLES3x)
    {
        m_RendererId = renderer;
    }
    // The release runs here because, once a base destructor is running, virtual calls no longer
    // reach overrides of this class such as DeleteBuffer.
    ~RecordingGfxDevice() override { ReleaseDeviceResources(); }

    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* data) override
    {
        Buffer* buffer = PLIMO_NEW(Buffer, kMemGfxDevice)(desc, data);
        LinkBuffer(buffer);
        ++buffersCreated;
        return buffer;
    }
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        // Unlinking needs the live object, so it comes before the delete, which uses the same
        // memory label as CreateBuffer.
        UnlinkBuffer(buffer);
        ++buffersDeleted;
        PLIMO_DELETE(buffer, kMemGfxDevice);
    }
    // Reports 16 bytes more than the base record, the same for either value of the flag.
    size_t GetRenderSurfaceRecordSize(bool) override { return sizeof(RenderSurfaceBase) + 16; }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, GraphicsFormat) override
    {
        // Setting surfacesSucceed to false makes colour and depth creation both report failure.
        return surfacesSucceed;
    }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, DepthBufferFormat) override
    {
        return surfacesSucceed;
    }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase*) override { ++surfacesDestroyed; }
    void ApplyRenderTargets(const GfxRenderTargetSetup& setup) override
    {
        ++setupsApplied;
        lastColorCount = setup.colorCount;
    }
    void SetInvertWinding(bool invert) override { calls.push_back(invert ? "winding:1" : "winding:0"); }

    // Compute calls, in order.
    void BeginComputePass(ComputeProgramHandle&) override { calls.push_back("begin"); }
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle*, uint32_t dirtyMask,
                                      const uint8_t*, const uint32_t*, const uint32_t*, const int*) override
    {
        // Two buffers with a dirty mask of 3 give "cb:2:3"; the buffer contents are not kept.
        calls.push_back("cb:" + std::to_string(count) + ":" + std::to_string(dirtyMask));
    }
    void UpdateComputeResources(const ComputeShaderKernel&) override { calls.push_back("resources"); }
    void OnComputeDispatch(int instanceId, const ComputeShaderKernel*, int x, int y, int z) override
    {
        // Instance 7 with groups 4, 2, 1 gives "hook:7:4,2,1", which the prefix tells apart from
        // "dispatch:4,2,1".
        calls.push_back("hook:" + std::to_string(instanceId) + ":" + std::to_string(x) + "," +
                        std::to_string(y) + "," + std::to_string(z));
    }
    void DispatchComputeProgram(ComputeProgramHandle, unsigned x, unsigned y, unsigned z) override
    {
        calls.push_back("dispatch:" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z));
    }
    void DispatchComputeProgramIndirect(ComputeProgramHandle, ComputeBufferID args, uint32_t offset) override
    {
        calls.push_back("indirect:" + std::to_string(args) + "," + std::to_string(offset));
    }
    void SetComputeUniform(ComputeProgramHandle, const ComputeShaderParam& param, size_t bytes,
                           const void*) override
    {
        calls.push_back("uniform:" + std::to_string(param.nameId) + ":" + std::to_string(bytes));
    }
    void CopyComputeBufferCount(ComputeBufferID src, ComputeBufferID dst, uint32_t offset) override
    {
        calls.push_back("copycount:" + std::to_string(src) + "," + std::to_string(dst) + "," +
                        std::to_string(offset));
    }

    bool surfacesSucceed = true;
    int buffersCreated = 0;
    int buffersDeleted = 0;
    int surfacesDestroyed = 0;
    int setupsApplied = 0;
    // -1 means no setup was applied yet, as opposed to one with zero colour targets.
    int lastColorCount = -1;
    std::vector<std::string> calls;
};
