#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/RenderLoops/Lighting/TextureBindingInfo.h"

#include <cstdint>

class GfxDevice;
class SharedLightData;
struct CulledLight;
struct ForwardObjectLights;
struct LightShaderRecord;
struct ShaderPassContext;

// Bits of the built-in light keywords in a pass's keyword set.
enum LightKeywordBit : int
{
    kKeywordSpot = 0,
    kKeywordDirectional = 1,
    kKeywordDirectionalCookie = 2,
    kKeywordPoint = 3,
    kKeywordPointCookie = 4,
    kKeywordVertexLightOn = 20,
};

// The light's world-to-light matrix into out; directional lights without a cookie and other types leave
// it unchanged.
void CalculateWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& out);
// Clears the five light keywords and sets the light type's own.
void SetLightKeywords(const SharedLightData& light, ShaderPassContext& context);
// "_LightColor0" scaled by the weight and the light texture of the type on "_LightTexture0".
void SetLightColorAndTexture(GfxDevice& device, const SharedLightData& light, ShaderPassContext& context,
                             const TextureBindingInfo& cookie, const TextureBindingInfo& spotDefault,
                             const TextureBindingInfo& attenuation, float weight);
// The base pass's four vertex lights and main light.
void SetupForwardBaseLights(GfxDevice& device, const ForwardObjectLights& set, ShaderPassContext& context,
                            const TextureBindingInfo& spotDefault, const TextureBindingInfo& attenuation);
// One per-pixel light of an additive pass.
void SetupForwardAddLight(GfxDevice& device, const SharedLightData& light, ShaderPassContext& context,
                          const TextureBindingInfo& cookie, const TextureBindingInfo& spotDefault,
                          const TextureBindingInfo& attenuation, float weight);
// The vertex-lit pass's eight lights in view space; count 0 clears them.
void SetVertexLights(GfxDevice& device, int count, const LightShaderRecord* lights, ShaderPassContext& context);
void SetupVertexLitLights(GfxDevice& device, const ForwardObjectLights& set, ShaderPassContext& context);
// No light at all: zero colour and position, no light keyword, no vertex lights.
void ClearForwardLights(GfxDevice& device, ShaderPassContext& context);

// The lighting services' device side, with the render settings' spot cookie and the built-in
// attenuation texture.
void InstallDeviceLightServices();
