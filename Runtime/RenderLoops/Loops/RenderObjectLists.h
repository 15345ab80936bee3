#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"

class CameraLoopState;
struct CullResults;

// The sort value and view-space z of a point for the state's transparency sort mode; f is the node's
// adjustment (0 for all but particle systems).
void TransparencyDistance(const CameraLoopState& state, const Vector3f& point, float adjustment,
                          float& sortValue, float& viewZ);
// One entry per (node, material slot) the camera draws, queues up to 2500 in the opaque list and the rest
// in the transparent one; nodes that only cast shadows are left out, and with a replacement shader so
// are slots whose material's tag matches none of its sub-shaders.
void BuildRenderObjectLists(CameraLoopState& state, const CullResults& cullResults);
