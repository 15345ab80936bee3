#pragma once

#include "Runtime/Cameras/Culling/CullingParameters.h"

#include <cstdint>

class Camera;

// The camera-derived part of a culling: its culling matrix and six planes (near and far square to its
// forward axis while its view follows its transform), its level-of-detail view, culling mask and layer
// cull distances, every scene's renderers wanted.
void PrepareCullingParameters(Camera& camera, CullingParameters& parameters);
// A culling from another viewpoint with the given planes (a light's, for its shadow casters): no layer
// distances, every scene's renderers wanted.
void PrepareCullingParametersFromLOD(CullingParameters& parameters, const LODParameters& lod,
                                     uint32_t cullingMask, const Vector4f* planes, int planeCount);
