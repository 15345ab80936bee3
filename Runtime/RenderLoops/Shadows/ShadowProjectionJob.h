#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

struct ShadowCasterRun;
struct ShadowCullInput;
struct ShadowMapJobHeader;
struct ShadowSplitData;

// Fills a started shadow map's header on a job worker: the casters' draw entries and bounds, and per
// view of the map (each cascade, cube face or the spot light's view) its matrices.
void RunShadowProjectionJob(ShadowMapJobHeader& header);
// From the gathered runs and caster bounds on: the world-to-shadow matrices, and the views of each cascade
// (with the runs' split masks), cube face or the single view.
void ComputeShadowViews(ShadowMapJobHeader& header);
// The job function over the header.
void RunShadowProjectionJobFunction(void* header);

// Which enabled splits each caster run is drawn into (directional lights); with one split and close fit
// every run keeps split 0 only.
void CullCastersPerSplit(ShadowCasterRun* runs, size_t runCount, const ShadowSplitData* splits,
                         int32_t splitCount, const Matrix4x4f& lightLocalToWorld, const Vector3f& lightDirection,
                         const ShadowCullInput& input, int32_t projectionMode);
// How far a caster's shadow reaches along the light direction through the planes.
float CasterExtrusionLength(const Vector3f& direction, const AABB& box, const Vector4f* planes, int planeCount,
                            float radius);
// The split's sphere (centre, squared radius) holds the whole capsule between the two ends.
bool SplitSphereContainsCapsule(const Vector3f& start, const Vector3f& end, float radius,
                                const Vector4f& splitSphere);
