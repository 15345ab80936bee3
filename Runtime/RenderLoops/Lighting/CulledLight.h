#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/RenderLoops/Lighting/TextureBindingInfo.h"

#include <cstdint>

class SharedLightData;

// A light that survived a camera's light culling, as the render loops read it.
struct CulledLight
{
    enum Type : int32_t
    {
        kSpot = 0,
        kDirectional = 1,
        kPoint = 2,
        kArea = 3,
    };
    // One counted reference, released with the list that holds the entry.
    SharedLightData* light = nullptr;
    int32_t probeOcclusionLightIndex = -1;
    int32_t occlusionMaskChannel = -1;
    uint32_t lightmappingMask = 0;
    // Into the camera's shadow-casting lights, -1 for none.
    int32_t shadowIndex = -1;
    uint8_t castsShadowsInView = 0;
    uint8_t visible = 1;
    uint8_t crossesNearPlane = 0;
    uint8_t crossesFarPlane = 0;
    int32_t bakeCategory = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // What the light reaches on screen per eye, in viewport fractions (x, y, width, height).
    float screenRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float secondScreenRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    uint8_t hasTwoRects = 0;
    uint8_t hasCookie = 0;
    uint8_t isFading = 0;
    TextureBindingInfo cookie;
    int32_t renderMode = 0;
    int32_t type = kDirectional;
    // 0 no shadows, 1 hard, 2 soft.
    int32_t shadowType = 0;
    Vector4f sphere = Vector4f(0, 0, 0, 0);
    // Position and reach (the area range for area lights).
    Vector4f positionRange = Vector4f(0, 0, 0, 0);
    Vector3f position = Vector3f(0, 0, 0);
    float range = 0.0f;
    int32_t instanceID = 0;
    // Intensity times the colour's luminance.
    float importance = 0.0f;
    // 1 for visible and directional lights, the band weight of fading ones.
    float fade = 1.0f;
    // The light's shadow is used by this render (its active-light entry says so).
    bool shadowUsed = false;
};

// What a camera's light culling reads of the camera.
struct LightCullingCamera
{
    // Inward planes.
    Vector4f planes[6];
    int32_t planeCount = 0;
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f forward = Vector3f(0, 0, 1);
    float nearDistance = 0.3f;
    float farDistance = 1000.0f;
    float shadowDistance = 0.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    uint64_t sceneCullingMask = ~0ull;
    // Per eye; the second only for stereo.
    Matrix4x4f viewProjection[2];
    bool stereo = false;
    bool hasShadowCullingSphere = false;
    Vector4f shadowCullingSphere = Vector4f(0, 0, 0, 0);
};

// One culling's view as the light entries are filled against it.
struct LightCullingViewParams
{
    Vector3f planeNormal = Vector3f(0, 0, 1);
    float planeDistance = 0.0f;
    // Spot lights whose nearest depth lies beyond are not visible.
    float viewDistance = 1000.0f;
    bool shadowsInView = false;
    uint32_t cullingMask = 0xFFFFFFFFu;
    const LightCullingCamera* camera = nullptr;
};

// One camera's lights for a frame: directional (main first), visible spot, visible point, fading spot,
// fading point. The list owns one reference to each entry's record.
struct CulledLightList
{
    CulledLightList() = default;
    ~CulledLightList() { Clear(); }
    CulledLightList(const CulledLightList&) = delete;
    CulledLightList& operator=(const CulledLightList&) = delete;

    // The new entry, default-filled; the caller stores a reference it took.
    CulledLight& Append();
    // Releases every entry's reference and empties the list.
    void Clear();
    // Entries and counts of the source, each entry taking a reference of its own.
    void CopyFrom(const CulledLightList& source);

    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    size_t FirstSpot() const { return size_t(directionalCount); }
    size_t FirstPoint() const { return size_t(directionalCount + spotCount); }
    size_t FirstFadingSpot() const { return size_t(directionalCount + spotCount + pointCount); }
    size_t FirstFadingPoint() const { return FirstFadingSpot() + size_t(fadingSpotCount); }

    dynamic_array<CulledLight> entries{kMemTempJobAlloc};
    uint8_t hasMainLight = 0;
    uint64_t directionalCount = 0;
    uint64_t spotCount = 0;
    uint64_t pointCount = 0;
    uint64_t fadingSpotCount = 0;
    uint64_t fadingPointCount = 0;
    uint8_t directionalShadows = 0;
    uint8_t directionalShadowMask = 0;
    uint8_t localShadowMask = 0;
};
