#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

class Material;
struct GITexelIdMap;
struct ImageReference;
namespace ShaderLab
{
class Pass;
}

// The albedo and emission of a GI system's renderers, drawn with their materials' META passes into the
// system's lightmap UV space and read back for the GI kit. Main thread, through the current device.

// One renderer (or terrain) of a system.
struct GIRendererInput
{
    int32_t instanceID = 0;
    // Where the renderer's lightmap UVs lie in the system's UV space: scale x, y, offset x, y.
    Vector4f lightmapScaleOffset{1, 1, 0, 0};
    // A terrain chunk's place in its terrain's texture; (1, 1, 0, 0) for others.
    Vector4f terrainScaleOffset{1, 1, 0, 0};
};
typedef dynamic_array<GIRendererInput> GIRendererInputs;

enum GIMetaPassKind
{
    kGIMetaPassAlbedo = 0,
    kGIMetaPassEmission = 1,
};

// Render flags: bit 0 albedo, bit 1 / bit 2 the emission kinds the materials' lightmap flags select,
// bit 3 places vertices by the static lightmap UVs instead of the realtime ones.
enum GIMetaRenderFlags : uint32_t
{
    kGIMetaAlbedo = 1,
    kGIMetaRealtimeEmission = 2,
    kGIMetaBakedEmission = 4,
    kGIMetaStaticUVs = 8,
};

// Whether there is a device that draws: none, or the null device of a batch-mode run, draws nothing.
bool CanRenderGIInputImages();
// width x height is the render size (twice the system's); the output gets the finished image of the
// final size, four bytes a texel.
bool RenderGIAlbedo(int width, int height, const GIRendererInputs& inputs, uint8_t* output, int downsampleSteps,
                    int dilationPasses, uint32_t flags, bool postProcess, const GITexelIdMap* ids);
bool RenderGIEmission(int width, int height, const GIRendererInputs& inputs, uint8_t* output,
                      int downsampleSteps, int dilationPasses, uint32_t flags, bool postProcess,
                      const GITexelIdMap* ids);
// Into an image of format and size already set; restores every device state it changes.
bool RenderMetaPassImage(int kind, const GIRendererInputs& inputs, uint32_t flags, ImageReference& image,
                         bool swizzle);
void DrawRenderersWithMetaPass(uint32_t flags, const GIRendererInputs& inputs, int kind);
// The last META pass of the material's active sub-shader; null and -1 without one.
void FindMetaPass(Material* material, ShaderLab::Pass*& pass, int& passIndex);
// The material the GI draws with where a material has no META pass; made once.
Material* GetDefaultGIMaterial();
