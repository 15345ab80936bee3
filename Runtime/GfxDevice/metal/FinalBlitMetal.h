#pragma once

// Copies a texture into a render target by drawing it with a small program of its own: the copy between
// textures of different formats, and the render texture shown on the screen.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace mtl
{
class Buffer;
class Function;
class RenderPipelineState;
class Texture;
class VertexDescriptor;
} // namespace mtl
class GfxDeviceMetal;

class MetalFinalBlit
{
public:
    MetalFinalBlit() = default;
    ~MetalFinalBlit();
    MetalFinalBlit(const MetalFinalBlit&) = delete;
    MetalFinalBlit& operator=(const MetalFinalBlit&) = delete;

    // Makes the program and quad on the first call and a pipeline for the target's pixel format (again only
    // when the format changed). True when the program has its vertex function.
    bool Prepare(mtl::Texture* target);
    // Draws the source's slice and level into the prepared target's. Sources that are not a whole 2-D
    // texture are drawn through a view, or skipped with a message where the device has no such views.
    void Blit(GfxDeviceMetal& device, mtl::Texture* source, int sourceSlice, int sourceLevel, int targetSlice,
              int targetLevel);
    void BlitTextureId(GfxDeviceMetal& device, TextureID texture);

    mtl::RenderPipelineState* GetPipeline() const { return m_Pipeline; }

private:
    mtl::Function* m_Vertex = nullptr;
    mtl::Function* m_Fragment = nullptr;
    mtl::Buffer* m_Quad = nullptr;
    mtl::Buffer* m_Indices = nullptr;
    mtl::RenderPipelineState* m_Pipeline = nullptr;
    mtl::VertexDescriptor* m_VertexDescriptor = nullptr;
    mtl::Texture* m_Target = nullptr;
    bool m_Made = false;
};

// The process's one final blit, made on first use; the device lets it go when it is destroyed.
MetalFinalBlit& GetMetalFinalBlit();
void ReleaseMetalFinalBlit();
