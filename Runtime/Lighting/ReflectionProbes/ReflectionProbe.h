#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <cstdint>

class RenderTexture;
class Texture;
struct ProbeRenderData;

// What the manager reads of a registered reflection probe and the state it keeps on it. No component
// makes these in this engine; whoever registers one owns it and keeps it alive while registered.
struct ReflectionProbe
{
    int32_t instanceID = 0;
    core::string name;
    // The game object the probe sits on; renderers anchored to it use this probe alone.
    int32_t gameObjectInstanceID = 0;
    // The probe's transform.
    Vector3f position = Vector3f(0, 0, 0);
    Matrix4x4f localToWorld = Matrix4x4f().SetIdentity();
    uint64_t sceneCullingMask = ~0ull;

    // 0 cube map, 1 single-face 2-D capture; others are not rendered.
    int32_t type = 0;
    // 0 baked, 1 realtime, 2 custom.
    int32_t mode = 0;
    // 1 every frame, 0 waits for realtime GI.
    int32_t refreshMode = 0;
    // 0 all faces at once then the convolution over two frames, 1 one face per frame, 2 no time slicing.
    int32_t timeSlicingMode = 0;
    int32_t resolution = 128;
    int16_t importance = 1;
    Vector3f boxSize = Vector3f(10, 10, 10);
    Vector3f boxOffset = Vector3f(0, 0, 0);
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float shadowDistance = 100.0f;
    uint32_t cullingMask = ~0u;
    uint32_t clearFlags = 1;
    ColorRGBA backgroundColor = ColorRGBA(0.192f, 0.302f, 0.475f, 0.0f);
    PPtr<Texture> bakedTexture;
    PPtr<Texture> customBakedTexture;
    float intensity = 1.0f;
    float blendDistance = 1.0f;
    bool hdr = true;
    bool boxProjection = false;
    uint32_t renderFlag = 0;

    // Kept by the manager.
    bool refreshInProgress = false;
    int32_t lastFinishedFrame = -1;
    int32_t lastRequestFrame = -1;
    int32_t dataIndex = -1;
    int32_t updatePending = 0;
    RenderTexture* realtimeTexture = nullptr;
    ProbeRenderData* renderData = nullptr;
    PPtr<Texture> renderTarget;
    bool hasRealtimeTexture = false;
};
