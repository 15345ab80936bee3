#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>

struct CullResults;
struct CulledLight;
struct ShadowCullInput;
struct ShadowQualityValues;
struct ShadowMapJobHeader;

// The build's shadow switches; all on without build settings.
bool BuildHasShadows();
bool BuildHasSoftShadows();
bool BuildHasLocalLightShadows();
// The device can render shadow maps at all.
bool DeviceSupportsShadows();
// The device filters soft shadows: the receivers and the collection compare depth lookups themselves, so
// sampling depth textures is what it takes.
bool DeviceHasSoftShadowFiltering();
// The build has shadows, the device supports them and the quality level asks for them with a positive
// shadow distance.
bool AreShadowsEnabled(const ShadowQualityValues& quality);
// Soft shadows are collected in screen space: both build flags, a device that allows it, quality shadows
// 2 and a positive distance.
bool UseScreenSpaceShadows(bool buildHasShadows, bool buildHasSoftShadows, int qualityShadows,
                           float qualityShadowDistance);

// A shadow map's side in pixels for the light type, from the light's share of the screen (spot and point
// lights) or the camera's pixel size (directional lights), halved per resolution step; a custom
// resolution replaces that. Kept within the device's limits.
int32_t ChooseShadowMapSize(const ShadowCullInput& input, int32_t lightType, const Vector2f& screenExtent,
                            int32_t resolutionShift, int32_t customResolution);

// Asks for the light's shadow map in this camera render: the header with its caster queue and choices,
// whose projection job is started, or null (no message) when the light gets none: no receivers, no
// casters, or a point light the device has no cube shadow map for.
ShadowMapJobHeader* StartShadowMapJob(CullResults& cullResults, const CulledLight& light,
                                      const AABB& receivers);
// Drops one reference; the last waits for the projection job, then destroys the header. Null is allowed.
void ReleaseShadowMapJob(ShadowMapJobHeader* job);

// The split distances and fractions of the header's cascades (set before: its light type and cull input),
// with the quality level's cascades and splits.
void ComputeShadowSplitDistances(ShadowMapJobHeader& header, const ShadowQualityValues& quality);
