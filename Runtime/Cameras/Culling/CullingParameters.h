#pragma once

#include "Runtime/Cameras/Culling/CullingGeometry.h"

#include <cstdint>

// What one camera culling tests against: so far its culling planes (six for a camera, normals pointing
// into the view volume).
struct CullingParameters
{
    Vector4f cullingPlanes[kMaxPackedCullingPlanes];
    int32_t cullingPlaneCount = 0;
};
