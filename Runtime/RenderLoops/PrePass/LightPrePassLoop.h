#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/RenderLoops/Deferred/LightLayerStencilMap.h"
#include "Runtime/RenderLoops/Lighting/ForwardLights.h"
#include "Runtime/RenderLoops/Sorting/RenderListEntry.h"

#include <cstdint>

class CameraLoopState;
class RenderTexture;
struct CullResults;
struct DeferredLightList;

// One pre-pass render of a camera's opaque objects, on the calling thread only.
struct LightPrePassRecord
{
    LightPrePassRecord();
    bool HasReceiverBounds() const;

    CameraLoopState* context = nullptr;
    dynamic_array<RenderListEntry>* objects = nullptr;
    dynamic_array<int32_t> order;
    ProbeLightingInput sceneLighting;
    LightLayerStencilMap layers;
    Vector3f receiverMin;
    Vector3f receiverMax;
    bool forwardReceivers = false;
    bool hdr = false;
};

// Renders the camera's opaque objects through the light pre-pass: normals and specular, the lights into
// the light buffer, then each object again lit by it. What has no pre-pass sub-shader comes back in
// forwardObjects. The opaque list is sorted in place. The depth texture is the normals texture unless a
// depth of its own is made (depthCopied then 1).
void RenderLightPrePass(CameraLoopState& context, dynamic_array<RenderListEntry>& opaqueObjects,
                        dynamic_array<RenderListEntry>& forwardObjects, CullResults& cullResults,
                        RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture,
                        int32_t& depthCopied);

// The sub-shader of the object usable for the light pre-pass, -1 for none.
int32_t PrePassSubShaderOf(const RenderListEntry& object);

// The PREPASSBASE passes into "Deferred NormalsSpec" with the camera's depth; objects without a pre-pass
// sub-shader go to the forward list. Grows the receiver bounds.
RenderTexture* RenderNormalsSpecPass(LightPrePassRecord& record, RenderTexture* cameraTarget,
                                     dynamic_array<RenderListEntry>& forwardList);
// Every visible light into the light buffer, which the first light makes; "Fake Light Buffer" when none
// is drawn and the lighting material exists.
void RenderLightBufferPass(LightPrePassRecord& record, const DeferredLightList& lights,
                           RenderTexture* cameraTarget, int32_t depthTextureID, RenderTexture* normals,
                           RenderTexture*& lightBuffer, const Vector4f& shadowData);
// The PREPASSFINAL passes into the camera target, reading "_LightBuffer".
void RenderPrePassFinal(LightPrePassRecord& record, RenderTexture* cameraTarget, RenderTexture* lightBuffer);
// For devices that cannot read the depth buffer: the PREPASSBASE passes again, into a depth texture.
RenderTexture* RenderBasePassDepth(LightPrePassRecord& record);
// A temporary texture of the pre-pass, point filtered and created: the camera target's size when there is
// one, else the given size.
RenderTexture* MakePrePassTexture(const RenderTexture* cameraTarget, const char* name, int width, int height,
                                  int depthFormat, int colorFormat);
