/*
 * Supplies a graphics device that accepts the engine's calls without drawing. The bodies belong to
 * a template over the device base: setters drop their arguments, getters answer fixed values, and
 * the Create calls for states and buffers answer null, which the matching setters and buffer calls
 * accept because they never read the pointer. Render surfaces report success, and the frame calls
 * still keep the base's m_InsideFrame. NullGfxDevice adds the plugin events and the teardown, and
 * the instantiations at the end produce the code for both bases.
 */
#include "Runtime/GfxDevice/NullGfxDevice.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/Serialization/Plugins/NativePluginEvents.h"

namespace
{
// Hands out no memory, so every chunk is empty and nothing is drawn; the frame step still runs on it.
class NullDynamicVBO final : public DynamicVBO
{
public:
    // Null for every handle, even one a caller has just tried to reserve, because no chunk is ever
    // recorded.
    DynamicVBOChunkRecord* LookupChunkRecord(const DynamicVBOChunkHandle&, bool) override { return nullptr; }

protected:
    // Null whatever size is asked for, so a caller has to test the pointer before it writes
    // vertices.
    void* ReserveVertexMemory(size_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void* ReserveIndexMemory(size_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void SubmitChunkRanges(const DynamicVBOChunkHandle&, uint32_t, uint32_t, VertexDeclaration*,
                           DrawBuffersRange*, int, uint32_t) override
    {
    }
    // The reserve calls gave out nothing, so the counts passed here describe no memory and are
    // dropped.
    void FinishChunkWrite(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}
};
} // namespace

NullGfxDevice::NullGfxDevice() : NullDeviceOperations<GfxDevice>(kMemGfxDevice)
{
    // The id goes in before the event, which takes it as an argument.
    m_RendererId = kGfxRendererNull;
    // By now both bases are complete, so a virtual call made on the device during the event
    // reaches the overrides of this class.
    SendGraphicsDeviceEventToPlugins(this, m_RendererId, kPluginDeviceInitialized);
}

NullGfxDevice::~NullGfxDevice()
{
    // Plugins hear of the shutdown first, while the device still has its resources and its dynamic
    // VBO.
    SendGraphicsDeviceEventToPlugins(this, m_RendererId, kPluginDeviceShutdown);
    // Both releases run in this body because a virtual call they make still reaches the overrides
    // here; once the body ends, calls resolve to the base's versions.
    ReleaseDeviceResources();
    ReleaseDynamicVBO();
}

template <class Base>
void NullDeviceOperations<Base>::Clear(uint32_t, const ColorRGBA&, float, int)
{
}

template <class Base>
const DeviceBlendState* NullDeviceOperations<Base>::CreateBlendState(const GfxBlendState&)
{
    // Callers can pass this null straight to SetBlendState, which does not look at it. It does not
    // signal a failure.
    return nullptr;
}

template <class Base>
const DeviceDepthState* NullDeviceOperations<Base>::CreateDepthState(const GfxDepthState&)
{
    return nullptr;
}

template <class Base>
const DeviceStencilState* NullDeviceOperations<Base>::CreateStencilState(const GfxStencilState&)
{
    return nullptr;
}

template <class Base>
const DeviceRasterState* NullDeviceOperations<Base>::CreateRasterState(const GfxRasterState&)
{
    return nullptr;
}

template <class Base>
void NullDeviceOperations<Base>::SetBlendState(const DeviceBlendState*)
{
}
template <class Base>
void NullDeviceOperations<Base>::SetRasterState(const DeviceRasterState*)
{
}
template <class Base>
void NullDeviceOperations<Base>::SetDepthState(const DeviceDepthState*)
{
}
template <class Base>
void NullDeviceOperations<Base>::SetStencilState(const DeviceStencilState*, int)
{
}
template <class Base>
void NullDeviceOperations<Base>::SetSRGBWrite(bool)
{
}

template <class Base>
bool NullDeviceOperations<Base>::GetSRGBWrite()
{
    // Nothing stores the flag: after SetSRGBWrite(true) the answer is still false.
    return false;
}

template <class Base>
void NullDeviceOperations<Base>::SetUserBackfaceMode(bool)
{
}
template <class Base>
void NullDeviceOperations<Base>::SetForceCullMode(int)
{
}
template <class Base>
void NullDeviceOperations<Base>::SetWireframe(bool)
{
}

template <class Base>
bool NullDeviceOperations<Base>::GetWireframe()
{
    return false;
}

template <class Base>
void NullDeviceOperations<Base>::SetInvertWinding(bool)
{
}
template <class Base>
void NullDeviceOperations<Base>::SetViewport(const RectInt&)
{
}

template <class Base>
RectInt NullDeviceOperations<Base>::GetViewport()
{
    // After SetViewport with 640 x 480 this still answers 0 x 0, so code that divides by the
    // viewport's width or height needs its own guard.
    return RectInt{0, 0, 0, 0};
}

template <class Base>
void NullDeviceOperations<Base>::SetScissorRect(const RectInt&)
{
}
template <class Base>
void NullDeviceOperations<Base>::DisableScissor()
{
}

template <class Base>
bool NullDeviceOperations<Base>::IsScissorEnabled()
{
    return false;
}

template <class Base>
RectInt NullDeviceOperations<Base>::GetScissorRect()
{
    // Agrees with IsScissorEnabled: no scissor is on, and its rectangle is empty.
    return RectInt{0, 0, 0, 0};
}

template <class Base>
void NullDeviceOperations<Base>::SetTextures(ShaderType, int, const GfxTextureParam*)
{
}
template <class Base>
void NullDeviceOperations<Base>::SetTextureParams(TextureID, const GfxTextureParams&)
{
}
template <class Base>
void NullDeviceOperations<Base>::SetShaderPropertiesCopied(const ShaderPropertySheet&)
{
}
// A member of NullGfxDevice and not of the template, so a device built on the GfxThreadableDevice
// variant does not get it from here.
void NullGfxDevice::SetShadersMainThread(const ShaderLab::SubProgram* const*, const ShaderPropertySheet*,
                                         const ShaderPropertySheet*)
{
}

template <class Base>
bool NullDeviceOperations<Base>::IsShaderActive(ShaderType)
{
    return false;
}

// Unlike the other Delete and Destroy calls here, this one has work to do: the sub-program was
// made outside the device, so it is passed on to be destroyed.
template <class Base>
void NullDeviceOperations<Base>::DestroySubProgram(ShaderLab::SubProgram* subProgram)
{
    // A null program is ignored, and so is the call while no destroySubProgram hook is set.
    if (subProgram != nullptr && GetGfxDeviceNeighbourHooks().destroySubProgram != nullptr)
        GetGfxDeviceNeighbourHooks().destroySubProgram(subProgram);
}

template <class Base>
GfxBuffer* NullDeviceOperations<Base>::CreateBuffer(const GfxBufferDesc&, const void*)
{
    return nullptr;
}

template <class Base>
void NullDeviceOperations<Base>::UpdateBuffer(GfxBuffer*, const void*, GfxUpdateBufferFlags)
{
}

template <class Base>
void* NullDeviceOperations<Base>::BeginBufferWrite(GfxBuffer*, size_t, size_t)
{
    // There is no storage to map. The caller must skip its write on null; EndBufferWrite may
    // follow or not, as it does nothing.
    return nullptr;
}

template <class Base>
void NullDeviceOperations<Base>::EndBufferWrite(GfxBuffer*, size_t)
{
}
template <class Base>
void NullDeviceOperations<Base>::DeleteBuffer(GfxBuffer*)
{
}
template <class Base>
void NullDeviceOperations<Base>::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle)
{
}
template <class Base>
void NullDeviceOperations<Base>::DiscardContents(RenderSurfaceHandle&)
{
}

template <class Base>
RenderSurfaceHandle NullDeviceOperations<Base>::GetActiveRenderColorSurface(int)
{
    // A default-constructed handle, whichever index is asked for, in line with the target count of
    // 0.
    return RenderSurfaceHandle();
}

template <class Base>
RenderSurfaceHandle NullDeviceOperations<Base>::GetActiveRenderDepthSurface()
{
    return RenderSurfaceHandle();
}

template <class Base>
int NullDeviceOperations<Base>::GetActiveRenderTargetCount()
{
    return 0;
}

template <class Base>
size_t NullDeviceOperations<Base>::GetRenderSurfaceRecordSize(bool)
{
    // The null device adds no fields of its own, so a colour and a depth record both take just the
    // base's size. A back end with a larger record would have to answer that size.
    return sizeof(RenderSurfaceBase);
}

// Surfaces are made with nothing behind them, so that render textures and the cameras drawing into them
// work as on a real device.
template <class Base>
bool NullDeviceOperations<Base>::CreateColorRenderSurfacePlatform(RenderSurfaceBase*, GraphicsFormat)
{
    // True without touching the record. False would tell the caller that the surface could not be
    // made.
    return true;
}

template <class Base>
bool NullDeviceOperations<Base>::CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, DepthBufferFormat)
{
    return true;
}

template <class Base>
void NullDeviceOperations<Base>::DestroyRenderSurfacePlatform(RenderSurfaceBase*)
{
}
template <class Base>
void NullDeviceOperations<Base>::UploadTexture2D(TextureID, TextureDimension, const uint8_t*, int, int, int,
                                                 GraphicsFormat, int, uint32_t, TextureUsageMode,
                                                 TextureColorSpace)
{
}
template <class Base>
void NullDeviceOperations<Base>::UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int,
                                                        int, GraphicsFormat, TextureColorSpace)
{
}
template <class Base>
void NullDeviceOperations<Base>::UploadTextureCube(TextureID, const uint8_t*, int, int, int, GraphicsFormat,
                                                   int, uint32_t, TextureColorSpace)
{
}
template <class Base>
void NullDeviceOperations<Base>::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int,
                                                 GraphicsFormat, int, uint32_t)
{
}
template <class Base>
void NullDeviceOperations<Base>::DeleteTexture(TextureID)
{
}

template <class Base>
bool NullDeviceOperations<Base>::IsPresentAtEndOfFrame()
{
    return true;
}

template <class Base>
void NullDeviceOperations<Base>::BeginFrame()
{
    // The base is a template parameter, so its member is found only through this->; the bare name
    // would not compile.
    this->m_InsideFrame = true;
}

template <class Base>
void NullDeviceOperations<Base>::EndFrame()
{
    this->m_InsideFrame = false;
}

template <class Base>
void NullDeviceOperations<Base>::PresentFrame()
{
}

template <class Base>
bool NullDeviceOperations<Base>::IsValidState()
{
    return true;
}

template <class Base>
void NullDeviceOperations<Base>::FinishRendering()
{
}

template <class Base>
bool NullDeviceOperations<Base>::CaptureScreenshot(int, int, int, int, uint8_t*)
{
    // False says that no pixels were written: the caller's buffer keeps what it held.
    return false;
}

template <class Base>
bool NullDeviceOperations<Base>::ReadbackImage(ImageReference&, int, int, int, int, int, int)
{
    // The image is left as it was, so its contents must not be used after this answer.
    return false;
}

template <class Base>
void NullDeviceOperations<Base>::GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int,
                                                       int, int)
{
}
template <class Base>
void NullDeviceOperations<Base>::BeforeDrawCall()
{
}
template <class Base>
void NullDeviceOperations<Base>::RecreateResources()
{
}

template <class Base>
DynamicVBO* NullDeviceOperations<Base>::CreateDynamicVBO()
{
    // Returns an object and not null, so code that works through the dynamic VBO has something to
    // call; its reserve calls then answer null.
    return PLIMO_NEW(NullDynamicVBO, kMemGfxDevice)();
}

template <class Base>
void NullDeviceOperations<Base>::ApplyRenderTargets(const GfxRenderTargetSetup&)
{
}

// Has to stay below the member definitions: an explicit instantiation covers only the members
// already defined at this point, and one added further down would be missing at link time.
template class NullDeviceOperations<GfxDevice>;
// Another base needs a line here and a matching extern declaration in the header.
template class NullDeviceOperations<GfxThreadableDevice>;
