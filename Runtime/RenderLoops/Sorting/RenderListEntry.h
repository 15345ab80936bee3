#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"

#include <cstdint>

class Shader;
class SharedMaterialData;

// One (render node, material slot) a camera draws, as its render loops sort and draw it.
struct RenderListEntry
{
    // The replacement shader when the camera renders with one, else the material's.
    Shader* shader = nullptr;
    // The material's instance ID << 20, with the low 20 bits of the node's property hash when the
    // material does not instance.
    uint32_t batchWord = 0;
    uint32_t nodeIndex = 0;
    int16_t queue = 0;
    uint16_t subMesh = 0;
    int16_t subShader = -1;
    uint16_t materialSlot = 0;
    // The negated distance (farther objects smaller); larger is nearer.
    float sortValue = 0.0f;
    float cameraDepth = 0.0f;
    // The sub-mesh in the low 16 bits, the node's static-batch id above.
    uint32_t subMeshAndBatchId = 0;
    uint32_t sortingKey = 0;
    // The node's sorting-group word: group index in bits 12-31 (0xFFFFF none).
    uint32_t sortingGroup = 0xFFFFF000u;
};

namespace ShaderLab
{
class Pass;
}

// One pass of one object of the forward loop: its object's index in the loop's list, the pass index in
// bits 0-7, the pass's light mode in bits 8-15 and the flag bits below.
struct ForwardPassEntry
{
    enum : uint32_t
    {
        kPassIndexMask = 0xFF,
        kLightModeShift = 8,
        kLightModeMask = 0xFF00,
        kFirstPass = 1u << 24,
        // More than one pass of the object is drawn (no dynamic batching of its draws).
        kMultiPass = 1u << 25,
        kGrabPass = 1u << 26,
        // Lightmapped or probe-lit: instancing is not asked for.
        kLightmappedOrProbes = 1u << 27,
    };
    uint32_t objectIndex = 0;
    uint32_t passInfo = 0;
    ShaderLab::Pass* pass = nullptr;

    int PassIndex() const { return int(passInfo & kPassIndexMask); }
    int LightMode() const { return int((passInfo & kLightModeMask) >> kLightModeShift); }
};

// One object of the motion-vector loop, by its index in the loop's list, with the material and pass it
// draws its motion with and the matrices of that draw.
struct MotionVectorItem
{
    uint32_t objectIndex = 0;
    SharedMaterialData* material = nullptr;
    Shader* shader = nullptr;
    ShaderLab::Pass* pass = nullptr;
    int32_t passIndex = 0;
    Matrix4x4f previousViewProjection;
    Matrix4x4f previousWorld;
    Matrix4x4f nonJitteredViewProjection;
};
