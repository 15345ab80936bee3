#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"

#include <functional>
#include <map>

// What the back end keeps for one native context: the names that belong to it alone.
struct ContextRecordGLES
{
    ContextRecordGLES(uintptr_t native, CallLayerGLES& callLayer, FramebufferDeviceGLES& device)
        : context(native), layer(&callLayer), framebuffers(callLayer, device)
    {
    }

    uintptr_t context;
    CallLayerGLES* layer;
    // Its default framebuffer is where drawing goes when no render target is set: 0 until the platform's
    // display surface registers one.
    FramebufferStateGLES framebuffers;
    ContextNameGLES defaultVertexArray = {0, kInvalidNameGLES};
};

// The native handle that stands for the master context.
constexpr uintptr_t kMasterContextHandleGLES = 1;

// One record per native context the platform renders through, and which of them is current. The first
// record made is the master context's. Used only on the thread that owns the contexts.
class ContextManagerGLES final : public ContextDefaultsGLES
{
public:
    // The device the contexts' framebuffer states clear and look textures up through.
    explicit ContextManagerGLES(FramebufferDeviceGLES& device) : m_Device(device) {}
    ~ContextManagerGLES();
    ContextManagerGLES(const ContextManagerGLES&) = delete;
    ContextManagerGLES& operator=(const ContextManagerGLES&) = delete;

    // Switches the call layer to the context's record (made on first sight) and resets GL state for it.
    ContextRecordGLES* MakeContextCurrent(CallLayerGLES& layer, uintptr_t context);
    // Drops every context's framebuffers (without GL calls) and rebinds the default vertex arrays.
    void ReleaseAllContexts();
    // Contexts other than the current one drop the surface's framebuffers when next current.
    void NotifySurfaceDestroyed(RenderSurfaceBase* surface);
    FramebufferStateGLES* GetFramebufferState() const
    {
        return m_CurrentRecord != nullptr ? &m_CurrentRecord->framebuffers : nullptr;
    }

    ContextNameGLES GetDefaultFramebuffer() override;
    ContextNameGLES GetDefaultVertexArray() override;

    ContextRecordGLES* GetCurrentRecord() const { return m_CurrentRecord; }
    ContextRecordGLES* GetMasterRecord() const { return m_MasterRecord; }
    size_t GetRecordCount() const { return m_Records.size(); }

private:
    typedef std::map<uintptr_t, ContextRecordGLES*, std::less<uintptr_t>,
                     stl_allocator<std::pair<const uintptr_t, ContextRecordGLES*>, kMemGfxDevice>>
        RecordMap;

    ContextRecordGLES* CreateContextRecord(uintptr_t context, CallLayerGLES& layer);

    FramebufferDeviceGLES& m_Device;
    RecordMap m_Records;
    uintptr_t m_CurrentContext = kNoContextGLES;
    ContextRecordGLES* m_CurrentRecord = nullptr;
    uintptr_t m_MasterContext = kNoContextGLES;
    ContextRecordGLES* m_MasterRecord = nullptr;
    CallLayerGLES* m_Layer = nullptr;
};
