#pragma once

#include "Runtime/Core/Callbacks/CallbackList.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/RenderLoops/Lighting/ForwardLights.h"

#include <cstdint>

struct CulledLight;
struct CulledLightList;
struct LightCullingViewParams;
struct CullResults;
class Camera;
struct LightProbeData;
struct ProbeVolumeValues;
struct ReflectionProbePairValues;
struct RenderNode;
struct ShaderPassContext;
class SharedRenderData;
class Material;
class Shader;
class SharedMaterialData;
class Texture;
class Transform;
struct AABB;

// One of the graphics settings' built-in shader entries: mode 0 leaves its feature off; any other mode
// has the feature drawn with the shader given by instance ID, the modes not told apart.
struct BuiltinShaderSettings
{
    int32_t mode = 1;
    int32_t shaderInstanceID = 0;
};

// The graphics settings' built-in shader entries by index.
enum BuiltinShaderSettingIndex : int32_t
{
    kBuiltinShaderDeferred = 0,
    kBuiltinShaderDeferredReflections = 1,
    kBuiltinShaderLegacyDeferred = 2,
    kBuiltinShaderScreenSpaceShadows = 3,
    kBuiltinShaderDepthNormals = 4,
    kBuiltinShaderMotionVectors = 5,
    kBuiltinShaderLightHalo = 6,
    kBuiltinShaderLensFlare = 7,
};

// The render settings' sun as the skybox shaders see it.
struct SunLightValues
{
    Vector3f direction;
    float color[4];
};

// The quality level's values that culling and the render loops read.
struct ShadowQualityValues
{
    int32_t shadowProjection = 1;
    float shadowDistance = 150.0f;
    // 0 none, 1 hard only, 2 hard and soft.
    int32_t shadows = 0;
    int32_t pixelLightCount = 4;
    bool softVegetation = true;
    // 1 distance shadowmask.
    int32_t shadowmaskMode = 0;
    // Shadow maps: the level for lights that leave it to the quality level (0..3), cascades (1, 2 or 4)
    // and their split fractions, the near plane's pull towards the light.
    int32_t shadowResolution = 0;
    int32_t shadowCascades = 1;
    float shadowNearPlaneOffset = 3.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    float shadowCascade4Split[3] = {1.0f / 15.0f, 3.0f / 15.0f, 7.0f / 15.0f};
    // The active graphics tier's switches: cascades at all, and a depth buffer with the shadow map.
    bool useCascadedShadowMaps = false;
    bool shadowMapDepthBuffer = false;
};

// One reflection probe as the deferred reflections draw it: its box, blend distance, cube map (0 none)
// with its decode values, and its game object's position.
struct DeferredReflectionProbe
{
    int32_t importance = 1;
    Vector3f centre = Vector3f(0, 0, 0);
    Vector3f extent = Vector3f(0, 0, 0);
    float blendDistance = 0.0f;
    bool boxProjection = false;
    uint32_t texture = 0;
    Vector4f decodeValues = Vector4f(0, 0, 0, 0);
    Vector3f position = Vector3f(0, 0, 0);
};

// The scene's reflections as the deferred reflections read them: the default reflection's cube map (0
// for none) with its decode values, and the registered probes.
struct ReflectionProbeSet
{
    uint32_t defaultTexture = 0;
    Vector4f defaultDecodeValues = Vector4f(1, 1, 0, 0);
    const DeferredReflectionProbe* probes = nullptr;
    size_t probeCount = 0;
};

// What the render loops reach of lighting and the render settings, which sit above them; the lighting
// subsystem installs it at start-up. Without it the render loops behave as with default settings.
struct LightingServices
{
    // The rendering path of the active graphics tier's record, for cameras that leave it to the
    // settings.
    int32_t (*activeTierRenderingPath)() = nullptr;
    // The active tier's HDR switch and mode.
    bool (*activeTierUseHDR)() = nullptr;
    int32_t (*activeTierHDRMode)() = nullptr;
    // The current quality level's anti-aliasing setting.
    int32_t (*qualityAntiAliasing)() = nullptr;
    bool (*billboardsFaceCameraPosition)() = nullptr;
    // The entry of the index (any other index reads entry 0).
    BuiltinShaderSettings (*builtinShaderSettings)(int32_t index) = nullptr;
    // The graphics settings' custom render pipeline asset, 0 for none.
    int32_t (*customRenderPipeline)() = nullptr;
    // The render settings' default spot-light cookie, null without one.
    Texture* (*spotCookie)() = nullptr;
    // The render settings' fog density while their fog is on, else 0.
    float (*fogDensity)() = nullptr;
    // The render settings' skybox material, null without one.
    Material* (*skyboxMaterial)() = nullptr;
    // False without a sun light.
    bool (*sunLight)(SunLightValues& out) = nullptr;
    ShadowQualityValues (*currentShadowQuality)() = nullptr;
    // The lightmap settings bake shadows into a shadowmask.
    bool (*lightmapsUseShadowmask)() = nullptr;
    // The scene's light probes, null without any.
    const LightProbeData* (*lightProbeData)() = nullptr;
    // The tetrahedron holding the position, searched from the hint: its index (-1 none), the four weights
    // and the fifth value.
    int32_t (*findTetrahedron)(const LightProbeData& probes, const Vector3f& position, int32_t hint,
                               float weights[4], float* fifth) = nullptr;
    // The device supports proxy volumes and the active tier enables them.
    bool (*proxyVolumesAvailable)() = nullptr;
    // The volume index of the proxy-volume component on the game object, -1 for none.
    int32_t (*proxyVolumeOnGameObject)(int32_t gameObjectInstanceID) = nullptr;
    // Once a frame, from the first node queue a camera prepares: the lights' moves are applied, then the
    // probe volumes refreshed and published.
    void (*updateProbeVolumes)() = nullptr;
    // The volumes published for this frame, in volume-index order (null and 0 without any).
    const ProbeVolumeValues* (*frameProbeVolumes)(uint32_t& count) = nullptr;

    // Light culling of a camera that culls lights: gathers the registered lights, fills the results'
    // active lights with the directional ones and schedules the local lights' culling on the results'
    // light culling fence.
    void (*lightGatheringSteps)(const Camera& camera, CullResults& results) = nullptr;

    // Forward lighting. The scene's ambient and probe set-up of a forward loop.
    void (*fillProbeLightingInput)(ProbeLightingInput& out) = nullptr;
    // Appends the object's forward light set to lightSets and returns its offset there.
    uint32_t (*forwardLightAssignment)(const ForwardLightAssignmentInput& input,
                                       ForwardLightSetBuffer& lightSets) = nullptr;
    // Light values of a pass: none at all, the base pass's main light, one additive light scaled by the
    // intensity factor, the vertex lights.
    void (*clearLights)(ShaderPassContext& context) = nullptr;
    void (*setupForwardBaseLight)(const ForwardObjectLights& lights, ShaderPassContext& context) = nullptr;
    void (*setupForwardAddLight)(const CulledLight& light, float intensity,
                                 ShaderPassContext& context) = nullptr;
    void (*setupVertexLights)(const ForwardObjectLights& lights, ShaderPassContext& context) = nullptr;
    // The light's type keywords on the pass context.
    void (*setLightKeywords)(const CulledLight& light, ShaderPassContext& context) = nullptr;
    void (*applyFogAndAmbient)(ShaderPassContext& context) = nullptr;
    // The light's shadowmask channel and keywords (null light: none).
    void (*setShadowMaskState)(const CulledLight* light, bool nonDistanceShadowmask,
                               ShaderPassContext& context) = nullptr;
    // Lightmap keywords and textures for the indices (0xFFFF both: the scene's set).
    void (*setLightmapState)(uint16_t lightmapIndex, uint16_t dynamicLightmapIndex,
                             ShaderPassContext& context) = nullptr;
    void (*nodeReflectionProbePair)(const SharedRenderData& data, const RenderNode& node,
                                    ReflectionProbePairValues& out) = nullptr;
    // The bounds a renderer picks its reflection probes by, from its anchor (null for none) and bounds, and
    // the one probe the anchor forces (data index and importance, -1 both for none). Called from jobs.
    void (*reflectionProbeAnchorBounds)(const Transform* anchor, const AABB& rendererBounds, AABB& bounds,
                                        int32_t& anchorIndex, int32_t& anchorImportance) = nullptr;
    // The reflections the deferred reflections pass draws; the probe array stays valid until the next call.
    void (*reflectionProbeSet)(ReflectionProbeSet& out) = nullptr;
    // The reflection probes' frame steps, once per frame after all cameras rendered.
    void (*reflectionProbeFrameSteps)() = nullptr;
    // The sub-shader drawing an object of the shader and material: without a replacement shader the
    // shader's active one; with one, the replacement's sub-shader matching the object's value of the tag
    // (the first with no tag), negative for none.
    int32_t (*replacementSubShaderIndex)(const Shader& shader, const Shader* replacement,
                                         const SharedMaterialData* material, int32_t replacementTag) = nullptr;
};

void SetLightingServices(const LightingServices& services);

// Systems with lights of their own (the particles' light module) add them to a camera's culling: each
// entry is called once for spot lights (type 0) and once for point lights (2), appends its entries of the
// type to the list and adds their number to the count.
typedef CallbackList<const LightCullingViewParams*, CullResults*, CulledLightList*, uint64_t*, int>
    CullExtraLightsCallbacks;
CullExtraLightsCallbacks& GetCullExtraLightsCallbacks();
const LightingServices& GetLightingServices();

// The services' forward lighting with what a scene without lights gives where none is installed:
// ambient-only light sets (zero ambient), no pixel or vertex lights, no shadowmask, no lightmaps, no
// reflection probes.
void FillProbeLightingInput(ProbeLightingInput& out);
// The probe volumes' refresh for the frame; nothing without the services.
void UpdateProbeVolumes();
// Nothing without the services: the camera's active lights stay empty.
void LightGatheringSteps(const Camera& camera, CullResults& results);
void SetLightKeywords(const CulledLight& light, ShaderPassContext& context);
uint32_t ForwardLightAssignment(const ForwardLightAssignmentInput& input, ForwardLightSetBuffer& lightSets);
void ClearLights(ShaderPassContext& context);
void SetupForwardBaseLight(const ForwardObjectLights& lights, ShaderPassContext& context);
void SetupForwardAddLight(const CulledLight& light, float intensity, ShaderPassContext& context);
void SetupVertexLights(const ForwardObjectLights& lights, ShaderPassContext& context);
void ApplyFogAndAmbient(ShaderPassContext& context);
void SetShadowMaskState(const CulledLight* light, bool nonDistanceShadowmask, ShaderPassContext& context);
void SetLightmapState(uint16_t lightmapIndex, uint16_t dynamicLightmapIndex, ShaderPassContext& context);
void GetNodeReflectionProbePair(const SharedRenderData& data, const RenderNode& node,
                                ReflectionProbePairValues& out);
// No default reflection and no probes without the services.
ReflectionProbeSet GetReflectionProbeSet();
void RunReflectionProbeFrameSteps();
// The services' replacement sub-shader of the material's shader (-1 without one); without the services
// the shader's active sub-shader when nothing replaces it, and none when something does.
int32_t GetReplacementSubShader(const SharedMaterialData& material, const Shader* replacement,
                                int32_t replacementTag);
ShadowQualityValues GetCurrentQualityValues();
// As the default lightmap settings without the services: on.
bool GetLightmapsUseShadowmask();
bool GetActiveTierUseHDR();
int32_t GetActiveTierHDRMode();
int32_t GetQualityAntiAliasing();
bool GetBillboardsFaceCameraPosition();
BuiltinShaderSettings GetBuiltinShaderSettings(int32_t index);
int32_t GetCustomRenderPipeline();
Material* GetRenderSettingsSkyboxMaterial();
// 0 without the services.
float GetFogDensity();
bool GetSunLight(SunLightValues& out);
