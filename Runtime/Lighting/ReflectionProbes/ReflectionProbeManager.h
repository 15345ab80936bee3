#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <cstdint>

class Camera;
class RenderTexture;
class Transform;
class Texture;
struct ReflectionProbe;

// A probe's two work cubes, shared between probes of the same key once the refresh that took them ends.
struct ProbeRenderData
{
    Hash128 key;
    bool free = false;
    RenderTexture* textureA = nullptr;
    RenderTexture* textureB = nullptr;
    bool ownsTextures = true;
};

// One cube probe as culling and the deferred reflections read it.
struct ReflectionProbeData
{
    uint32_t textureID = 0;
    Vector4f decodeValues = Vector4f(0, 0, 0, 0);
    Vector3f boxOffset = Vector3f(0, 0, 0);
    float blendDistance = 0.0f;
    Matrix4x4f localToWorld = Matrix4x4f().SetIdentity();
    int32_t importance = 0;
    int32_t cubemapInstanceID = 0;
    bool boxProjection = false;
    int32_t probeInstanceID = 0;
    bool valid = true;
    uint64_t sceneCullingMask = 0;
};

// The reflection record of one render node: two probes and the weight of the first.
struct ReflectionProbeBlendData
{
    struct Entry
    {
        AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        uint32_t textureID = 0;
        Vector4f decodeValues = Vector4f(0, 0, 0, 0);
        Vector3f position = Vector3f(0, 0, 0);
        float boxProjection = 0.0f;
    };
    Entry entries[2];
    float weight = 0.0f;
};

enum ProbeUpdateKind : uint32_t
{
    kProbeUpdateRenderFaces = 0,
    kProbeUpdateFirstConvolution = 1,
    kProbeUpdateFinalConvolution = 2,
    kProbeUpdateWhole = 3,
};

struct ProbeUpdateStep
{
    ReflectionProbe* probe = nullptr;
    // Bit i: cube face i.
    uint32_t faceMask = 63;
    uint32_t kind = kProbeUpdateRenderFaces;
};

// Everything about the reflection cube maps renderers sample: the default reflection, the registered
// probes with the arrays culling reads, the choice and blend of a renderer's two probes, and the refresh
// of realtime probes through a hidden camera, spread over frames. Main thread only.
class ReflectionProbeManager
{
public:
    ReflectionProbeManager();
    ~ReflectionProbeManager();
    ReflectionProbeManager(const ReflectionProbeManager&) = delete;
    ReflectionProbeManager& operator=(const ReflectionProbeManager&) = delete;

    // The render settings' default reflection cube map by instance ID and its intensity.
    void SetDefaultReflection(int32_t textureInstanceID, float intensity);
    int32_t GetDefaultReflectionTexture() const { return m_DefaultReflection; }
    float GetDefaultReflectionIntensity() const { return m_DefaultIntensity; }
    const float* GetDefaultDecodeValues() const { return &m_DefaultBlendData.entries[0].decodeValues.x; }
    const ReflectionProbeBlendData& GetDefaultBlendData() const { return m_DefaultBlendData; }

    // The probe stays the caller's; it is forgotten when unregistered, its queued steps with it.
    void RegisterProbe(ReflectionProbe& probe);
    void UnregisterProbe(ReflectionProbe& probe);
    const dynamic_array<ReflectionProbe*>& GetProbes() const { return m_Probes; }
    bool IsRegistered(const ReflectionProbe& probe) const;

    void RebuildProbeData();
    const dynamic_array<AABB>& GetProbeBounds() const { return m_ProbeBounds; }
    const dynamic_array<ReflectionProbeData>& GetProbeData() const { return m_ProbeData; }

    // Once per frame after all cameras rendered.
    void Update();
    // Runs the queued steps; true when a final convolution ran.
    bool ProcessUpdates();

    ReflectionProbeBlendData ComputeBlendData(int32_t anchorIndex, int32_t anchorImportance, int32_t usage,
                                              const AABB& bounds) const;

    // Schedules a refresh and returns the frame of the request.
    int32_t RequestProbeRefresh(ReflectionProbe& probe, int32_t timeSlicing, PPtr<Texture> renderTarget,
                                bool force);
    const dynamic_array<ProbeUpdateStep>& GetImmediateUpdates() const { return m_ImmediateUpdates; }
    size_t GetTimeSlicedUpdateCount() const { return m_TimeSliced.size() - m_TimeSlicedHead; }
    bool IsSchedulingOpen() const { return m_SchedulingOpen; }

    // The probe's current cube map by its mode, null for none.
    Texture* GetProbeTexture(const ReflectionProbe& probe) const;
    Vector4f GetProbeDecodeValues(const ReflectionProbe& probe) const;
    AABB GetProbeWorldBounds(const ReflectionProbe& probe) const;

    // A probe cube texture at the probe's resolution, clamped to 16..2048 with a warning.
    RenderTexture* CreateProbeCubeTexture(const ReflectionProbe& probe, bool mipmaps) const;
    ProbeRenderData* AcquireProbeRenderData(ReflectionProbe& probe);
    const dynamic_array<ProbeRenderData*>& GetRenderDataCache() const { return m_RenderDataCache; }
    // Frees the cached work cubes no refresh uses; destroying their textures or leaving them.
    void ReleaseFreeRenderData(bool destroyTextures);

    // The hidden capture camera, made on first use.
    Camera* GetProbeCamera();
    Camera* GetProbeCameraIfMade() const;

private:
    void ScheduleStep(ReflectionProbe& probe, uint32_t kind, uint32_t faceMask);
    void ExecuteStep(const ProbeUpdateStep& step);
    void RenderProbeFaces(ReflectionProbe& probe, uint32_t faceMask);
    void ConvolveProbe(ReflectionProbe& probe, uint32_t kind, uint32_t faceMask);
    void FinishProbe(ReflectionProbe& probe);
    void FillProbeData(const ReflectionProbe& probe, ReflectionProbeData& data) const;
    void ForgetSteps(const ReflectionProbe& probe);
    void ReleaseProbeRenderData(ReflectionProbe& probe);

    int32_t m_DefaultReflection = 0;
    float m_DefaultIntensity = 1.0f;
    PPtr<Camera> m_ProbeCamera;
    dynamic_array<ReflectionProbe*> m_Probes;
    int32_t m_RealtimeProbesSetting = -1;
    bool m_SchedulingOpen = true;
    dynamic_array<ProbeRenderData*> m_RenderDataCache;
    dynamic_array<ProbeUpdateStep> m_ImmediateUpdates;
    // A queue: steps before the head have run.
    dynamic_array<ProbeUpdateStep> m_TimeSliced;
    size_t m_TimeSlicedHead = 0;
    dynamic_array<AABB> m_ProbeBounds;
    dynamic_array<ReflectionProbeData> m_ProbeData;
    ReflectionProbeBlendData m_DefaultBlendData;
};

// Where a renderer looks for its probes: the bounds, and the one probe (data index, importance; -1 both for
// none) its anchor forces.
struct ReflectionProbeAnchorBounds
{
    AABB bounds;
    int32_t anchorIndex = -1;
    int32_t anchorImportance = -1;
};
// Reads only objects already in memory, so render-node jobs may call it. The probes are the manager's
// (none without one).
ReflectionProbeAnchorBounds GetReflectionProbeAnchorBounds(const Transform* anchor, const AABB& rendererBounds,
                                                           const ReflectionProbeManager* manager);

// Made and freed by the render settings' class hooks.
void InitializeReflectionProbeManager();
void CleanupReflectionProbeManager();
ReflectionProbeManager* GetReflectionProbeManager();

// The time manager's frame count, which sits above lighting; filled at start-up. Without it frame 0.
void SetReflectionProbeFrameCountQuery(int32_t (*query)());
