#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

class ShaderPropertySheet;
struct PreparedTreePrototype;
struct TreeInstance;

// Where a terrain's trees stop being meshes: billboards from billboardStart on, squashed meshes in the
// cross-fade band up to limit.
struct TreeDrawLimits
{
    float billboardStart = 0;
    float fade = 0;
    float limit = 0;
};
TreeDrawLimits ComputeTreeDrawLimits(float treeDistance, float billboardDistance, float crossFade);
// 1 inside the band's near edge, easing to 0 at the limit; s is the squared horizontal distance.
float ComputeTreeFade(const TreeDrawLimits& limits, float s);

// The per-tree shader values of a tree drawn as a mesh.
struct NearTreeValues
{
    Matrix4x4f bend;
    ColorRGBA tint;
    Vector4f scale;
    Vector4f squashPlaneNormal;
    float squashAmount = 1;
    Vector4f wind;
    // Only trees out of the fade band cast and receive shadows.
    bool shadows = true;
};

struct NearTreeInput
{
    const TreeInstance* instance = nullptr;
    const PreparedTreePrototype* prototype = nullptr;
    Vector3f worldPosition = Vector3f(0, 0, 0);
    float fade = 1;
    float time = 0; // since the scene was loaded
    Vector3f cameraForward = Vector3f(0, 0, 1);
    float verticalFactor = 0.1f; // the imposter's
};
void ComputeNearTreeValues(const NearTreeInput& input, NearTreeValues& out);

// The six values into the tree renderer's sheet, in their order; the tint becomes linear in linear space.
void WriteNearTreeProperties(ShaderPropertySheet& sheet, const NearTreeValues& values, bool linearColorSpace);
