#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/RenderLoops/Deferred/LightLayerStencilMap.h"
#include "Runtime/RenderLoops/Lighting/ForwardLights.h"
#include "Runtime/RenderLoops/Sorting/RenderListEntry.h"

#include <cstdint>

class CameraLoopState;
class Material;
class RenderTexture;
struct CulledLight;
struct CulledLightList;
struct CullResults;
struct DeferredLightList;

// One deferred render of a camera's opaque objects: the copied list, which of them go forward instead,
// and the shadow receivers the lights are culled against. Reference counted: the G-buffer jobs hold it.
class alignas(16) DeferredRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    enum : uint8_t
    {
        kReflections = 1 << 0,
        kDynamicBatching = 1 << 1,
    };
    enum : uint8_t
    {
        kWithinShadowDistance = 1 << 0,
        kDrawnForward = 1 << 1,
    };

    DeferredRenderLoop();
    ~DeferredRenderLoop() override;

    bool HasReceiverBounds() const;

    CameraLoopState* context = nullptr;
    dynamic_array<RenderListEntry> objects;
    dynamic_array<uint8_t> classification;
    Vector3f receiverMin;
    Vector3f receiverMax;
    bool forwardReceivers = false;
    dynamic_array<RenderListEntry>* forwardList = nullptr;
    dynamic_array<int32_t> order;
    LightLayerStencilMap layers;
    ProbeLightingInput sceneLighting;
    // 0 by default; 1 a fifth target holds the shadow mask; 2 lightmapped objects go forward.
    int32_t lightingMode = 0;
    bool mainLightMixed = false;
    uint8_t flags = kDynamicBatching;
};

// What decides where an object of the deferred loop is drawn.
struct DeferredObjectFacts
{
    int32_t deferredSubShader = -1;
    float distance = 0.0f;
    // The bounds' extent along the camera's forward axis.
    float forwardExtent = 0.0f;
    float shadowDistance = 0.0f;
    uint16_t lightmapIndex = 0xFFFF;
    bool usesLightProbes = false;
    bool receivesShadows = false;
};
struct DeferredObjectPlace
{
    uint8_t classification = 0;
    bool forward = false;
    bool addsReceiverBounds = false;
};
DeferredObjectPlace PlaceDeferredObject(const DeferredObjectFacts& facts, bool mainLightMixed,
                                        int32_t lightingMode);
// Sorts each object into the G-buffer or the forward list, growing the receiver bounds.
void ClassifyDeferredObjects(DeferredRenderLoop& loop);
// The sub-shader of the object usable for deferred shading, -1 for none.
int32_t DeferredSubShaderOf(const RenderListEntry& object);
// The object's own sub-shader when it has the category, else the shader's first that has it; -1 for none.
int32_t SubShaderOfCategory(const RenderListEntry& object, int category);
// The depth buffer bound now copied into "Deferred Depth" (GL ES 3 and GL core devices); null elsewhere.
RenderTexture* CopyDeferredDepth(RenderTexture& cameraTarget);

// 0 without shadow-mask lights; with them 1 when the device binds a fifth target for the mask, else 2.
int32_t DeferredLightingMode(const CulledLightList& activeLights, int maxRenderTargets);

// The light-layer mask every light leaves out: the complement of their non-zero culling masks ANDed.
int32_t ExcludedLightLayers(const CulledLight* lights, size_t count);

// Renders the camera's opaque objects deferred; what cannot be drawn so comes back in forwardObjects.
// The depth texture is the G-buffer's first texture, or the copied depth (depthCopied then 1).
void RenderDeferredShading(CameraLoopState& context, const dynamic_array<RenderListEntry>& opaqueObjects,
                           dynamic_array<RenderListEntry>& forwardObjects, CullResults& cullResults,
                           RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture,
                           int32_t& depthCopied);

// The G-buffer of the loop's objects into textures 0..4 (3 the camera target in HDR); the texture count.
int RenderDeferredGBuffer(DeferredRenderLoop& loop, RenderTexture* cameraTarget, RenderTexture* textures[5],
                          bool hdr);
// Every visible light added into the light buffer (G-buffer texture 3, the camera target in HDR).
void RenderDeferredLights(DeferredRenderLoop& loop, const DeferredLightList& lightList, RenderTexture* cameraTarget,
                          RenderTexture* const textures[5], Material& deferredMaterial,
                          const Vector4f& shadowData);
