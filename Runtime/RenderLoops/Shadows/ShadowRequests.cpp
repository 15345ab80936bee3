#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"

#include "Runtime/RenderLoops/Lighting/LightingServices.h"

bool AreShadowsEnabled(const ShadowQualityValues& quality)
{
    return quality.shadows != 0 && quality.shadowDistance > 0.0f;
}

bool UseScreenSpaceShadows(bool buildHasShadows, bool buildHasSoftShadows, int qualityShadows,
                           float qualityShadowDistance)
{
    return buildHasShadows && buildHasSoftShadows && qualityShadows > 1 && qualityShadowDistance > 0.0f;
}

ShadowMapJobHeader* StartShadowMapJob(CullResults&, const CulledLight&, const AABB&)
{
    return nullptr;
}

void ReleaseShadowMapJob(ShadowMapJobHeader*)
{
}
