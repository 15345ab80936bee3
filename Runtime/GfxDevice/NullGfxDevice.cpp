#include "Runtime/GfxDevice/NullGfxDevice.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"

namespace
{
// Hands out no memory, so every chunk is empty and nothing is drawn; the frame step still runs on it.
class NullDynamicVBO final : public DynamicVBO
{
public:
    void ReleaseChunk(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override { m_ChunkLocked = false; }
    void DrawChunk(const DynamicVBOChunkHandle&, uint32_t, uint32_t, VertexDeclaration*,
                   const DrawBuffersRange*, int) override
    {
    }

protected:
    void* AcquireVertexMemory(size_t) override { return nullptr; }
    void* AcquireIndexMemory(size_t) override { return nullptr; }
};
} // namespace

NullGfxDevice::NullGfxDevice() : GfxDevice(kMemGfxDevice)
{
    m_RendererId = kGfxRendererNull;
}

NullGfxDevice::~NullGfxDevice()
{
    ReleaseDeviceResources();
    ReleaseDynamicVBO();
}

void NullGfxDevice::Clear(uint32_t, const ColorRGBA&, float, int)
{
}

const DeviceBlendState* NullGfxDevice::CreateBlendState(const GfxBlendState&)
{
    return nullptr;
}

const DeviceDepthState* NullGfxDevice::CreateDepthState(const GfxDepthState&)
{
    return nullptr;
}

const DeviceStencilState* NullGfxDevice::CreateStencilState(const GfxStencilState&)
{
    return nullptr;
}

const DeviceRasterState* NullGfxDevice::CreateRasterState(const GfxRasterState&)
{
    return nullptr;
}

void NullGfxDevice::SetBlendState(const DeviceBlendState*)
{
}
void NullGfxDevice::SetRasterState(const DeviceRasterState*)
{
}
void NullGfxDevice::SetDepthState(const DeviceDepthState*)
{
}
void NullGfxDevice::SetStencilState(const DeviceStencilState*, int)
{
}
void NullGfxDevice::SetSRGBWrite(bool)
{
}

bool NullGfxDevice::GetSRGBWrite()
{
    return false;
}

void NullGfxDevice::SetUserBackfaceMode(bool)
{
}
void NullGfxDevice::SetForceCullMode(int)
{
}
void NullGfxDevice::SetWireframe(bool)
{
}

bool NullGfxDevice::GetWireframe()
{
    return false;
}

void NullGfxDevice::SetInvertWinding(bool)
{
}
void NullGfxDevice::SetViewport(const RectInt&)
{
}

RectInt NullGfxDevice::GetViewport()
{
    return RectInt{0, 0, 0, 0};
}

void NullGfxDevice::SetScissorRect(const RectInt&)
{
}
void NullGfxDevice::DisableScissor()
{
}

bool NullGfxDevice::IsScissorEnabled()
{
    return false;
}

RectInt NullGfxDevice::GetScissorRect()
{
    return RectInt{0, 0, 0, 0};
}

void NullGfxDevice::SetTextures(ShaderType, int, const GfxTextureParam*)
{
}
void NullGfxDevice::SetTextureParams(TextureID, const GfxTextureParams&)
{
}
void NullGfxDevice::SetShaderPropertiesCopied(const ShaderPropertySheet&)
{
}
void NullGfxDevice::SetShadersMainThread(const ShaderLab::SubProgram* const*, const ShaderPropertySheet*,
                                         const ShaderPropertySheet*)
{
}

bool NullGfxDevice::IsShaderActive(ShaderType)
{
    return false;
}

void NullGfxDevice::DestroySubProgram(ShaderLab::SubProgram*)
{
}

GfxBuffer* NullGfxDevice::CreateBuffer(const GfxBufferDesc&, const void*)
{
    return nullptr;
}

void NullGfxDevice::UpdateBuffer(GfxBuffer*, const void*, GfxUpdateBufferFlags)
{
}

void* NullGfxDevice::BeginBufferWrite(GfxBuffer*, size_t, size_t)
{
    return nullptr;
}

void NullGfxDevice::EndBufferWrite(GfxBuffer*, size_t)
{
}
void NullGfxDevice::DeleteBuffer(GfxBuffer*)
{
}
void NullGfxDevice::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle)
{
}
void NullGfxDevice::DiscardContents(RenderSurfaceHandle&)
{
}

RenderSurfaceHandle NullGfxDevice::GetActiveRenderColorSurface(int)
{
    return RenderSurfaceHandle();
}

RenderSurfaceHandle NullGfxDevice::GetActiveRenderDepthSurface()
{
    return RenderSurfaceHandle();
}

int NullGfxDevice::GetActiveRenderTargetCount()
{
    return 0;
}

size_t NullGfxDevice::GetRenderSurfaceRecordSize(bool)
{
    return sizeof(RenderSurfaceBase);
}

bool NullGfxDevice::CreateColorRenderSurfacePlatform(RenderSurfaceBase*, GraphicsFormat)
{
    return false;
}

bool NullGfxDevice::CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, DepthBufferFormat)
{
    return false;
}

void NullGfxDevice::DestroyRenderSurfacePlatform(RenderSurfaceBase*)
{
}
void NullGfxDevice::UploadTexture2D(TextureID, TextureDimension, const uint8_t*, int, int, int,
                                    GraphicsFormat, int, uint32_t, TextureUsageMode, TextureColorSpace)
{
}
void NullGfxDevice::UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, int,
                                           GraphicsFormat, TextureColorSpace)
{
}
void NullGfxDevice::UploadTextureCube(TextureID, const uint8_t*, int, int, int, GraphicsFormat, int, uint32_t,
                                      TextureColorSpace)
{
}
void NullGfxDevice::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, GraphicsFormat, int,
                                    uint32_t)
{
}
void NullGfxDevice::DeleteTexture(TextureID)
{
}

bool NullGfxDevice::IsPresentAtEndOfFrame()
{
    return true;
}

void NullGfxDevice::BeginFrame()
{
    m_InsideFrame = true;
}

void NullGfxDevice::EndFrame()
{
    m_InsideFrame = false;
}

void NullGfxDevice::PresentFrame()
{
}

bool NullGfxDevice::IsValidState()
{
    return true;
}

void NullGfxDevice::FinishRendering()
{
}

bool NullGfxDevice::CaptureScreenshot(int, int, int, int, uint8_t*)
{
    return false;
}

bool NullGfxDevice::ReadbackImage(ImageReference&, int, int, int, int, int, int)
{
    return false;
}

void NullGfxDevice::GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int)
{
}
void NullGfxDevice::BeforeDrawCall()
{
}
void NullGfxDevice::RecreateResources()
{
}

DynamicVBO* NullGfxDevice::CreateDynamicVBO()
{
    return PLIMO_NEW(NullDynamicVBO, kMemGfxDevice)();
}

void NullGfxDevice::ApplyRenderTargets(const GfxRenderTargetSetup&)
{
}
