#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/RenderLoops/Drawing/PerNodeShaderValues.h"

#include <cstdint>
#include <limits>

class GameObject;
class Texture3D;
struct LightProbeData;

// The state of one light-probe proxy volume that the manager refreshes.
struct ProbeVolume
{
    enum BoundingMode : int32_t
    {
        kBoundingAutomaticLocal = 0,
        kBoundingAutomaticWorld = 1,
        kBoundingCustom = 2,
    };

    // Its transform places the volume; the renderers below it size an automatic box.
    GameObject* gameObject = nullptr;
    int32_t boundingMode = kBoundingAutomaticLocal;
    // 0 from the density, otherwise the custom resolution.
    int32_t resolutionMode = 0;
    // 0 automatic (refresh on change), 1 every frame, other values only when flagged.
    int32_t refreshMode = 0;
    int32_t customResolution[3] = {4, 4, 4};
    float density = 1.0f;
    // A size of +infinity is not set yet: the first update takes it from the renderers.
    Vector3f customSize =
        Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                 std::numeric_limits<float>::infinity());
    Vector3f customOrigin = Vector3f(0, 0, 0);
    // Samples on the box faces instead of the cell centres.
    bool cellCorner = false;
    AABB box = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    MinMaxAABB worldBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    int32_t resolution[3] = {1, 1, 1};
    int16_t index = -1;
    bool dirty = true;
    // Filled and read in turn, so the loops may still sample one while the other is filled.
    Texture3D* textures[2] = {nullptr, nullptr};
    int32_t currentTexture = 0;
    ProbeVolumeValues renderData;
};

// Destroys the volume's coefficient textures; its owner calls this before letting it go.
void ReleaseProbeVolumeTextures(ProbeVolume& volume);

// Grid cells along an axis of `size` units at `density` cells per unit (clamped to 0.01..1): the nearer of
// the next power of two and its half (the higher on ties), 1 below 2, at most 32.
int32_t ProbeVolumeAutomaticResolution(float size, float density);

// The registered light-probe proxy volumes and the per-frame list of what the render loops bind for each.
// The probe volume component registers them; renderers asking for one where none applies, or where the
// device cannot sample them, fall back to blended probes.
class ProbeVolumeManager
{
public:
    int GetVolumeCount() const { return int(m_Volumes.size()); }
    const dynamic_array<ProbeVolume*>& GetVolumes() const { return m_Volumes; }
    dynamic_array<ProbeVolumeValues>& GetFrameRenderData() { return m_FrameRenderData; }

    // A volume is refreshed and published from its next update on, until it is unregistered.
    void Register(ProbeVolume& volume);
    void Unregister(ProbeVolume& volume);

    // Once per frame: with no volume the frame's list stays as the render loops left it; otherwise it is
    // rebuilt in volume order, each volume refreshed from the scene's probes when volumes are supported.
    void Update(bool volumesSupported, const LightProbeData* probes);
    // The update for the frame unless it already ran in it: every camera's node queue asks, the first
    // one of a frame refreshes.
    void UpdateForFrame(int32_t frame, bool volumesSupported, const LightProbeData* probes);
    // The index this frame's update gave the volume on the game object, -1 for none.
    int32_t FindVolumeIndex(int32_t gameObjectInstanceID) const;
    // New light probes: volumes that refresh on change need a refresh.
    void MarkAutomaticVolumesDirty();

private:
    dynamic_array<ProbeVolume*> m_Volumes = dynamic_array<ProbeVolume*>(kMemDynamicArray);
    dynamic_array<ProbeVolumeValues> m_FrameRenderData = dynamic_array<ProbeVolumeValues>(kMemRenderer);
    bool m_Supported = false;
    bool m_UpdatedOnce = false;
    int32_t m_LastUpdateFrame = 0;
};

// Whether the device can sample the volumes' 3-D coefficient textures: its renderer kind is one that
// has them, it has 3-D textures, and one of the two float RGBA formats is sampleable.
bool ProbeVolumesSupported();

// Made and freed by the render settings' class hooks; the manager listens for light-probe changes.
void InitializeProbeVolumeManager();
void CleanupProbeVolumeManager();
ProbeVolumeManager* GetProbeVolumeManager();
