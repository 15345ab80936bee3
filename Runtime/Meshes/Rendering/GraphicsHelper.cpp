/*
 * Clears the current target, draws a textured unit quad through a dynamic vertex buffer chunk, and
 * binds render surfaces. GraphicsHelperClear uses the device's own clear unless the viewport
 * covers only part of the target on a device that cannot do that, or the device wants its clears
 * drawn; DrawClearQuad then does the work with a shader pass. For the textured quad, FillQuadChunk
 * has to succeed before DrawQuadChunk is given the same chunk.
 */
#include "Runtime/Meshes/Rendering/GraphicsHelper.h"

#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"

#include <algorithm>

namespace
{
// Position and first texture coordinate.
const uint32_t kQuadChannels = 0x9;
// Five floats of four bytes; it has to match QuadVertex, which is written straight into the chunk.
const uint32_t kQuadStride = 20;
// One pass for each combination of the three low clear flags.
const int kClearPassCount = 8;
StaticVertexFormat s_QuadFormat(kQuadChannels);

struct QuadVertex
{
    float x, y, z, u, v;
};
} // namespace

void GraphicsHelperClear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil,
                         const ShaderPropertySheet* properties)
{
    GfxDevice& device = CurrentGfxDevice();
    const RectInt viewport = device.GetViewport();
    const RenderSurfaceHandle target = device.GetActiveRenderColorSurface(0);
    const int mip = std::max(device.GetActiveRenderTargetMip(), 0);
    int width = viewport.width;
    int height = viewport.height;
    // Sizes shrink with the mip: a 1024 wide target at mip 2 is 256 wide, and never less than 1.
    // Without a valid colour target the viewport's own size is used, so only a nonzero origin
    // makes it partial.
    if (target.IsValid())
    {
        width = std::max(target.object->width >> mip, 1);
        height = std::max(target.object->height >> mip, 1);
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool partial = viewport.x != 0 || viewport.y != 0 || viewport.width != width || viewport.height != height;
    if ((!caps.hasPartialViewportClear && partial) || caps.drawsAllClears)
    {
        DrawClearQuad(clearFlags, color, properties);
        return;
    }
    device.Clear(clearFlags, color, depth, stencil);
}

Shader* DrawClearQuad(uint32_t clearFlags, const ColorRGBA& color, const ShaderPropertySheet* properties)
{
    Shader* shader = Shader::GetClearShader();
    ShaderLab::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    ShaderPassContext* context = GetDefaultPassContext();
    if (runtime == nullptr || context == nullptr)
        return nullptr;
    const ShaderLab::SubShader& subShader = runtime->GetActiveSubShader();
    // The flags index the passes directly, 0 to 7, so a shader with another pass count is refused.
    if (subShader.GetPassCount() != kClearPassCount)
        return nullptr;
    GfxDevice& device = CurrentGfxDevice();
    DeviceMatricesState matrices(device);
    SetUnitOrthoProjection(device, -1.0f, 100.0f);
    const int passIndex = static_cast<int>(clearFlags & 7u);
    subShader.GetPass(passIndex)->ApplyPass(0, properties, *context, shader, passIndex, nullptr, nullptr);
    device.ImmediateBegin(kPrimitiveQuads, -1);
    device.ImmediateColor(color.r, color.g, color.b, color.a);
    // The corners run from 0 to 1 on both axes, so under the unit projection set above they cover
    // the whole viewport.
    device.ImmediateVertex(0.0f, 0.0f, -100.0f);
    device.ImmediateVertex(0.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 0.0f, -100.0f);
    device.ImmediateEnd();
    return shader;
}

bool FillQuadChunk(GfxDevice& device, bool flipV, const float uvRect[4], DynamicVBOChunkHandle& chunk)
{
    const float u = uvRect[0];
    const float w = uvRect[2];
    // va belongs to the y = 0 corners and vb to the y = 1 corners. With v starting at 0.5 and a
    // height of 0.25 they are 0.5 and 0.75, and flipV swaps them.
    const float va = flipV ? uvRect[1] + uvRect[3] : uvRect[1];
    const float vb = flipV ? uvRect[1] : uvRect[1] + uvRect[3];
    DynamicVBO& vbo = device.GetDynamicVBO();
    // No indices are asked for; four vertices make the quad.
    if (!vbo.BeginChunk(kQuadStride, 4, 0, kPrimitiveQuads, &chunk) || chunk.vertexData == nullptr)
        return false;
    QuadVertex* vertices = static_cast<QuadVertex*>(chunk.vertexData);
    vertices[0] = {0.0f, 0.0f, 0.1f, u, va};
    vertices[1] = {0.0f, 1.0f, 0.1f, u, vb};
    vertices[2] = {1.0f, 1.0f, 0.1f, u + w, vb};
    vertices[3] = {1.0f, 0.0f, 0.1f, u + w, va};
    vbo.EndChunk(chunk, 4, 0);
    return true;
}

void DrawQuadChunk(GfxDevice& device, uint32_t shaderChannels, const DynamicVBOChunkHandle& chunk)
{
    MeshVertexFormat* format = s_QuadFormat.GetVertexFormat();
    VertexDeclaration* declaration =
        format != nullptr ? format->GetVertexDeclaration(device, shaderChannels) : nullptr;
    device.GetDynamicVBO().SubmitChunk(chunk, shaderChannels, kQuadChannels, declaration, nullptr, 0);
}

void SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colors,
                                  RenderSurfaceBase* depth, int mipLevel, int cubemapFace, int depthSlice,
                                  uint32_t flags)
{
    GfxRenderTargetSetup setup;
    // A negative count becomes 0 and surfaces past the limit are ignored, here and in the reset
    // loop below.
    setup.colorCount = std::clamp(colorCount, 0, static_cast<int>(kMaxColorRenderTargets));
    for (int i = 0; i < setup.colorCount; ++i)
        setup.color[i] = RenderSurfaceHandle(colors[i]);
    setup.depth = RenderSurfaceHandle(depth);
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubemapFace;
    setup.depthSlice = depthSlice;
    setup.flags = flags;
    // The handles are made from these same surfaces, so the actions may be reset only after this
    // call.
    device.SetRenderTargets(setup);
    // The actions were for this setup only.
    for (int i = 0; i < setup.colorCount; ++i)
    {
        if (colors[i] != nullptr)
            colors[i]->loadAction = colors[i]->storeAction = 0;
    }
    if (depth != nullptr)
        depth->loadAction = depth->storeAction = 0;
}
