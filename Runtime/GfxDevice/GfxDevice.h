#pragma once

#include "Runtime/GfxDevice/GfxRenderer.h"

#include <cstdint>

// What every rendering subsystem draws through. Only the operations start-up and the frame use so far;
// the back ends add the rest as they arrive.
class GfxDevice
{
public:
    explicit GfxDevice(GfxDeviceRenderer renderer) : m_Renderer(renderer) {}
    virtual ~GfxDevice() = default;

    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }

    // A lost device is invalid until HandleInvalidState restores it; false from that means retry later.
    virtual bool IsValidState() { return true; }
    virtual bool HandleInvalidState() { return true; }

    bool IsInsideFrame() const { return m_InsideFrame; }
    virtual void BeginFrame() { m_InsideFrame = true; }
    virtual void EndFrame() { m_InsideFrame = false; }
    virtual void PresentFrame() { ++m_PresentedFrameCount; }
    virtual bool PresentsAtFrameEnd() const { return true; }
    virtual void ResetFrameStats() {}
    virtual void StartFrameTimeStats() {}

    bool GetSRGBWrite() const { return m_SRGBWrite; }
    virtual void SetSRGBWrite(bool enable) { m_SRGBWrite = enable; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    virtual void SetInvertProjectionMatrix(bool enable) { m_InvertProjectionMatrix = enable; }

    virtual void ReleaseDeferredFrameResources() {}
    virtual void EndDynamicGeometryFrame(uint32_t frameCounter) { (void)frameCounter; }
    virtual void FinishRendering() {}
    virtual void InvalidateState() {}
    virtual bool HasGPUPrograms() const = 0;

    uint64_t GetPresentedFrameCount() const { return m_PresentedFrameCount; }

protected:
    GfxDeviceRenderer m_Renderer;
    uint64_t m_PresentedFrameCount = 0;
    bool m_InsideFrame = false;
    bool m_SRGBWrite = false;
    bool m_InvertProjectionMatrix = false;
};
