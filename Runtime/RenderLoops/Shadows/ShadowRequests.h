#pragma once

#include "Runtime/Core/Math/AABB.h"

struct CullResults;
struct CulledLight;
struct ShadowQualityValues;

// A started shadow-map render of one light; reference counted by whoever holds it.
struct ShadowMapJobHeader;

// The quality level asks for shadows with a positive shadow distance.
bool AreShadowsEnabled(const ShadowQualityValues& quality);
// Soft shadows are collected in screen space: both build flags, quality shadows 2 and a positive distance.
bool UseScreenSpaceShadows(bool buildHasShadows, bool buildHasSoftShadows, int qualityShadows,
                           float qualityShadowDistance);
// Null while no shadow maps are rendered: the light is drawn without shadows.
ShadowMapJobHeader* StartShadowMapJob(CullResults& cullResults, const CulledLight& light,
                                      const AABB& receivers);
void ReleaseShadowMapJob(ShadowMapJobHeader* job);
