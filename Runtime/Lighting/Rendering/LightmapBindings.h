#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

struct CulledLight;
struct RenderNode;
struct ShaderKeywordSet;
struct SharedLightmapSettingsData;
class GfxDevice;
class Material;
class Shader;
struct ShaderPassContext;
class SharedMaterialData;

// The built-in keyword bits the bindings switch.
enum LightmapKeyword : int
{
    kKeywordLightmapOn = 11,
    kKeywordDirLightmapCombined = 12,
    kKeywordDynamicLightmapOn = 13,
    kKeywordLightmapShadowMixing = 14,
    kKeywordShadowsShadowmask = 15,
};

// A node's two lightmap indices (0xFFFE and 0xFFFF: none).
struct NodeLightmapIndices
{
    uint16_t baked = 0xFFFF;
    uint16_t realtime = 0xFFFF;
};

// Whether a node that asks for probes (renderer flag bits 16-17 with probes in use, or bit 13 with proxy
// volumes) uses them: only without lightmaps of either kind.
bool ShouldUseLightProbes(uint32_t rendererFlags, NodeLightmapIndices indices, bool probesInUse, bool proxyVolumes);

// LIGHTMAP_ON, DYNAMICLIGHTMAP_ON and DIRLIGHTMAP_COMBINED with the lightmap textures of the indices; an index
// past the snapshot's count binds texture 0.
void BindLightmapTextures(GfxDevice& device, const SharedLightmapSettingsData& data, NodeLightmapIndices indices,
                          ShaderKeywordSet& keywords);

// The light's occlusion channel, SHADOWS_SHADOWMASK and LIGHTMAP_SHADOW_MIXING, then the node's shadow
// mask (the white texture without one). A null light has none.
void SetupShadowMaskForLight(GfxDevice& device, bool shadowMaskMixing, const CulledLight* light,
                             const SharedLightmapSettingsData& data, NodeLightmapIndices indices,
                             ShaderKeywordSet& keywords);

// The decode vectors of the baked and the realtime lightmaps ("plimo_Lightmap_HDR",
// "plimo_DynamicLightmap_HDR") on the pass state's properties.
void SetLightmapDecodeValues(const Vector4f& bakedDecode, const Vector4f& realtimeDecode, ShaderPassContext& context);

// The current quality level's soft-vegetation flag; on without quality settings, so nothing is filtered.
bool IsSoftVegetationEnabled();
// False exactly when soft vegetation is off and the pass of the material shader's active sub-shader is a
// soft-vegetation pass; a pass or shader that does not exist is not filtered here.
bool IsPassUsableWithSoftVegetation(int passIndex, const Material& material);

// The device's world matrix; transform types with bit 2 (odd negative scale) flip the front face.
void SetGfxWorldMatrixAndType(GfxDevice& device, const Matrix4x4f& matrix, uint32_t transformType);

// The sub-shader of the replacement shader whose tag matches the one the object's material or shader gives,
// -1 when none does or the object lacks the tag; without a replacement the shader's active sub-shader, with
// no tag (tag name <= 0) the first.
int GetReplacementSubShaderIndex(const Shader& shader, const Shader* replacement, const SharedMaterialData* material,
                                 int32_t replacementTag);

// Installs the lighting services' lightmap and shadow-mask bindings and the scene's light probes.
void InstallLightmapRenderServices();
