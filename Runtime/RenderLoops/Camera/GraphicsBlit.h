#pragma once

#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>

class GfxDevice;
class Material;
class RenderTexture;
class Texture;
struct ShaderPassContext;

// Flag bits of a blit; the cube face rides in the upper 32 bits (-1 for none).
enum BlitFlags : uint64_t
{
    kBlitForceBindDestination = 1u << 0,
    kBlitSetSourceAsMainTex = 1u << 1,
};

constexpr uint32_t kHiddenBuiltinMaterialFlags = 61;

// One quad over the destination (null: the back buffer) drawn with one pass of the material's shader, or
// with each pass in turn for pass -1. A pass outside the shader's is reported and nothing is drawn. The
// caller's matrices and wireframe mode are kept. Scale and offset replace the material's texture tiling
// for the draw; the material itself is left as it is.
void BlitWithMaterial(ShaderPassContext& passContext, Texture* source, RenderTexture* destination, int depthSlice,
                      Material& material, int pass, uint64_t flags, const Vector2f& scale, const Vector2f& offset);
// Binds the destination when asked to, inside a render pass, or while an anti-aliased texture is bound.
void SetBlitTarget(GfxDevice& device, RenderTexture* destination, int depthSlice, uint64_t flags, int cubeFace);
// The previous contents of the target (null: the back buffer's depth) are not needed.
void DiscardTargetContents(RenderTexture* target);
// Drops the cached blit materials (the copy, array-copy and depth-copy materials) without destroying them,
// as the runtime clean-up does; they are made again at their next use.
void ForgetGraphicsBlitMaterials();
// The cached material of "Hidden/BlitCopyDepth"; null, with an error, while the shader cannot be found.
Material* GetBlitCopyDepthMaterial();
