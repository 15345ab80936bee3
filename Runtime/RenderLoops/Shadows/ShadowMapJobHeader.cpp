/*
 * Starts a header with neutral values for the projection job to overwrite, and holds one reference
 * on the light from construction to destruction.
 */
#include "Runtime/RenderLoops/Shadows/ShadowMapJobHeader.h"

#include "Runtime/RenderLoops/Lighting/SharedLightData.h"

#include <limits>

ShadowMapJobHeader::ShadowMapJobHeader(SharedLightData& lightData, const MinMaxAABB& receivers,
                                       const ShadowCullInput& input)
    : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc), light(&lightData), receiverBounds(receivers),
      cullInput(input), casterQueue()
{
    light->AddRef();
    // The caster bounds start inside out, so the first point folded in with min and max becomes
    // both corners, and bounds that receive nothing remain recognisably empty.
    const float inf = std::numeric_limits<float>::infinity();
    casterBoundsMin = Vector3f(inf, inf, inf);
    casterBoundsMax = Vector3f(-inf, -inf, -inf);
    stableProjection.SetZero();
    stableCameraToWorld.SetZero();
    for (Matrix4x4f& m : worldToShadow)
        m.SetZero();
    for (ShadowSplitData& split : splits)
    {
        split.lightToWorld.SetZero();
        split.view.SetZero();
        split.projection.SetZero();
        split.viewProjection.SetZero();
        split.worldToTexture.SetIdentity();
    }
    for (Vector4f& sphere : splitSpheres)
        sphere = Vector4f(0, 0, 0, -inf);
    for (int i = 0; i < 6; ++i)
    {
        faceViews[i].SetZero();
        faceProjections[i].SetZero();
        faceDirections[i] = Vector3f(0, 0, 0);
    }
    singleView.SetZero();
    singleProjection.SetZero();
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    // Pairs with the AddRef in the constructor; until here the light pointer stays valid for the
    // jobs reading this header.
    light->Release();
}
