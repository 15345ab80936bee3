#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/RenderLoops/Lighting/ForwardLights.h"
#include "Runtime/RenderLoops/Sorting/RenderListEntry.h"
#include "Runtime/ShaderProperties/ShaderPropertySheetMap.h"

#include <cstdint>

class CameraLoopState;
class GfxDevice;
class RenderTexture;
class SharedMaterialData;
struct CulledLight;
struct CullResults;
struct ShaderPassContext;
struct CameraShadowMapCache;
struct ShadowMapJobHeader;
struct ShadowQualityValues;

// The shadow of one light on the objects a forward loop draws.
struct ForwardShadowLight
{
    const CulledLight* light = nullptr;
    uint32_t shadowTexture = 0;
    int32_t shadowTextureWidth = 0;
    int32_t shadowTextureHeight = 0;
    RenderTexture* screenSpaceShadow = nullptr;
    Matrix4x4f worldToShadow;
    Vector3f receiverMin = Vector3f(0, 0, 0);
    Vector3f receiverMax = Vector3f(0, 0, 0);
    // The camera's shadow texture of the light kept from an earlier render of this frame, or null.
    RenderTexture* cached = nullptr;
    ShadowMapJobHeader* job = nullptr;
    bool ownsScreenSpaceShadow = false;
    // What the receivers sample: the map, or the screen-space texture collected from it (screenSpace).
    RenderTexture* texture = nullptr;
    bool screenSpace = false;
    // Without a camera cache to hold it, the loop gives the texture back when it is released.
    bool ownsTexture = false;
    int32_t cascadeCount = 1;
    Matrix4x4f cascadeWorldToShadow[4];
    Vector4f splitSpheres[4];
    float splitDistances[5] = {};
};

// One call of the forward loop over a list of a camera render: the objects' light sets, the passes to
// draw (sorted by a job) and the lights that shadow them. Reference counted: the device jobs hold it.
class alignas(16) ForwardShaderRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    enum : uint8_t
    {
        kShadowsOnObjects = 1 << 0,
        kDynamicBatching = 1 << 1,
        kInstancing = 1 << 2,
        kSoftShadows = 1 << 3,
        kGrabPass = 1 << 4,
    };

    ForwardShaderRenderLoop();
    ~ForwardShaderRenderLoop() override;

    const ForwardObjectLights& LightsOf(uint32_t objectIndex) const
    {
        return *reinterpret_cast<const ForwardObjectLights*>(lightSets.data() + lightSetOffsets[objectIndex]);
    }

    CameraLoopState* context = nullptr;
    const CulledLight* mainShadowLight = nullptr;
    dynamic_array<RenderListEntry> objects;
    dynamic_array<uint32_t> lightSetOffsets;
    ForwardLightSetBuffer lightSets;
    dynamic_array<ForwardPassEntry> entries;
    ForwardShadowLight mainShadow;
    Vector3f receiverMin;
    Vector3f receiverMax;
    dynamic_array<ForwardShadowLight> extraShadows;
    float shadowFadeValues[2] = {0.0f, 0.0f};
    int32_t shadowProjection = 1;
    ShaderPropertySheetMap grabPasses;
    ProbeLightingInput sceneLighting;
    uint8_t flags = 0;
};

// Whether the pass draws for an object: soft-vegetation passes need the quality setting, forward
// objects take "ALWAYS", "FORWARDBASE" and (with pixel lights) "FORWARDADD", vertex-lit ones "ALWAYS",
// "VERTEX" unlit and the lightmapped mode that matches the encoding; the material may disable the mode.
bool PassIsUsable(bool softVegetation, const ShaderLab::Pass& pass, int lightMode, uint8_t objectFlags,
                  bool useRGBM, bool hasPixelLights, const SharedMaterialData& material);
// The bounds lie inside the shadow-receiver volume: the camera's planes cut at the shadow distance.
bool InShadowReceiverVolume(const CameraLoopState& context, const AABB& bounds);
// Grows the light's record by the object's bounds, or adds one, unless a local light lies wholly beyond
// the shadow distance.
void AddShadowReceiver(const AABB& bounds, const CulledLight& light, const Matrix4x4f& worldToCamera,
                       dynamic_array<ForwardShadowLight>& records, float shadowDistance);
// The texture the camera keeps for the light from an earlier render of this frame, or null.
RenderTexture* CachedShadowOf(const CameraShadowMapCache* cache, const CulledLight& light);
void PrepareShadowLight(ForwardShadowLight& record, const CulledLight& light, CullResults& cullResults,
                        CameraShadowMapCache* shadowCache);
// The main light that gets a shadow (null: none) after every shadowed light's map was asked for.
const CulledLight* PrepareShadowedLights(ForwardShaderRenderLoop& loop, const CulledLight* mainLight,
                                         CullResults& cullResults);

// The camera's kept texture of the light and the values that read it; false when it keeps none.
bool TakeCachedShadow(ForwardShadowLight& record, const CameraShadowMapCache* cache, const CulledLight& light);
// The matrices and splits of the light's rendered map.
void TakeShadowJobValues(ForwardShadowLight& record, const ShadowMapJobHeader& job);
// The record's texture kept by the camera under the light until the end of its render.
void KeepShadowInCache(CameraShadowMapCache& cache, const CulledLight& light, const ForwardShadowLight& record);

// Renders the maps of the loop's shadowed lights (or takes the camera's cached ones) before its objects
// are drawn; receivers then read them through UseLightShadow.
void RenderForwardShadows(ForwardShaderRenderLoop& loop, const CulledLight* mainShadowLight, bool setUpCamera,
                          uint32_t eventFlags, ShaderPassContext& passContext);
// The receiver values of the record's texture; false when the light has none.
bool SetShadowReceiverValues(ForwardShaderRenderLoop& loop, GfxDevice& device, const CulledLight& light,
                             const ForwardShadowLight& record, ShaderPassContext& passContext);
// The record's shadow on the next pass: its values and keywords, or none; returns whether keywords are set.
bool UseLightShadow(ForwardShaderRenderLoop& loop, GfxDevice& device, const ForwardShadowLight* record,
                    ShaderPassContext& passContext);
// The record drawing the light's shadow on receivers: the main one or the first extra one with a texture.
const ForwardShadowLight* FindShadowRecord(const ForwardShaderRenderLoop& loop, const CulledLight* light);
// Gives back what the loop holds of its shadows: textures no camera cache holds, the shadow jobs.
void ReleaseForwardShadows(ForwardShaderRenderLoop& loop);

// Draws one list of a camera render with the forward passes of its objects' shaders; returns when it is
// drawn. The rendering path decides whether objects are vertex lit (path 0).
void RenderForwardLoop(CameraLoopState& context, const dynamic_array<RenderListEntry>& objects,
                       CullResults& cullResults, int32_t renderingPath, bool opaque, bool noDynamicBatching,
                       bool setUpCamera, uint32_t eventFlags);

// The preparation half: the loop with its light sets and passes, their sort scheduled (sortFence) and the
// main light that gets a shadow.
ForwardShaderRenderLoop* PrepareForwardLoop(CameraLoopState& context,
                                            const dynamic_array<RenderListEntry>& objects,
                                            CullResults& cullResults, int32_t renderingPath, bool opaque,
                                            JobDoneFence& sortFence, const CulledLight*& mainShadowLight);
// The drawing half: shadows, the device jobs and the release of the loop.
void RenderForwardEntries(ForwardShaderRenderLoop& loop, const JobDoneFence& sortFence,
                          const CulledLight* mainShadowLight, bool noDynamicBatching, bool setUpCamera,
                          bool opaque, uint32_t eventFlags);
