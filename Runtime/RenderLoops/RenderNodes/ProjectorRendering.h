#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/RenderLoops/RenderNodes/ProjectorNodes.h"

#include <cstdint>

class Material;

// What the render-node builder reads of a projector.
struct ProjectorSettings
{
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    // The projector's game object layer.
    int32_t layer = 0;
    float nearClip = 0.1f;
    float farClip = 100.0f;
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    bool orthographic = false;
    float orthographicSize = 2.0f;
    uint32_t ignoreLayers = 0;
    Material* material = nullptr;
};

// The projector's texture-space, distance and clip matrices, and the view-projection it culls with.
struct ProjectorMatrices
{
    Matrix4x4f projector;
    Matrix4x4f distance;
    Matrix4x4f clip;
    Matrix4x4f viewProjection;
};
void ComputeProjectorMatrices(const ProjectorSettings& projector, ProjectorMatrices& out);

// Makes the node at nodeIndex the projector's callback node when any renderer node of the queue lies in
// its frustum off its ignored layers; false, with nothing changed, otherwise.
bool PrepareProjectorNode(int32_t layer, uint32_t nodeIndex, const ProjectorSettings& projector,
                          RenderNodeQueue& queue, RenderNodePayloadBuffer& payload);

// A projector for the camera renders' registry.
class ProjectorCallbackSource final : public ProjectorCallbackNode
{
public:
    explicit ProjectorCallbackSource(const ProjectorSettings& settings) : settings(settings) {}
    int AddCallbackNode(int32_t key, uint32_t nodeIndex, RenderNodeQueue& queue,
                        RenderNodePayloadBuffer& payload) override;

    ProjectorSettings settings;
};
