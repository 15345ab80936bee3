#pragma once

#include <cstdint>

class Camera;
class RenderTexture;
class Shader;
struct CulledLight;
struct ShaderPassContext;
namespace ShaderLab
{
class RuntimeShader;
}

extern const char* const kScreenSpaceShadowsDisabledMessage;

// The pass of the collection shader's first sub-shader for the filter wanted: soft, with the inverse
// projection done per pixel, or both; pass 0 when the shader has no pass tagged for it.
int ChooseScreenSpaceShadowPass(const ShaderLab::RuntimeShader& shader, bool soft, bool inverseProjection);
// A projection that is not implicit and not affine in its last row needs the pixel shader's inverse.
bool NeedsInverseProjectionInPixelShader(const Camera& camera);

// Resolves the light's cascaded map into a full-screen "Screenspace ShadowMap" for the camera's receivers
// and gives the map back to the pool (mono cameras); null when the collection shader is off or missing
// (logged once) or no texture can be had.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, const CulledLight& light, RenderTexture* shadowMap,
                                         int32_t shadowType, int32_t projectionMode,
                                         ShaderPassContext& passContext, uint32_t targetFlags);
