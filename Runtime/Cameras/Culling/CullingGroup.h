#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"

#include <cstdint>

// The native side of a script's culling group: its spheres (memory the script owns), one state byte
// per sphere (bit 7 visible, bits 0-6 distance band) with the states last reported, the distance-band
// thresholds and the camera whose culling reports changes. Enabled groups are in the process's culling-
// group registry, which every camera culling processes (CullingGroupJobs.h). Groups are made and freed
// under the culling memory label.
class CullingGroup
{
public:
    enum : uint8_t
    {
        kVisibleBit = 0x80,
        kBandMask = 0x7F,
    };

    CullingGroup();
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // Joins or leaves the registry; enabling an enabled group or disabling a disabled one does nothing.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_RegistryIndex != -1; }
    int32_t GetRegistryIndex() const { return m_RegistryIndex; }

    void SetTargetCamera(int32_t cameraInstanceID) { m_TargetCamera = cameraInstanceID; }
    int32_t GetTargetCamera() const { return m_TargetCamera; }
    // Not owned: the script keeps the memory valid while the group uses it.
    void SetSpheres(const Vector4f* spheres, int32_t count);
    const Vector4f* GetSpheres() const { return m_Spheres; }
    int32_t GetSphereCount() const { return m_SphereCount; }
    dynamic_array<uint8_t>& GetStates() { return m_States; }
    const dynamic_array<uint8_t>& GetStates() const { return m_States; }
    dynamic_array<uint8_t>& GetPreviousStates() { return m_PreviousStates; }

    // Band boundaries as distances from the reference point, ascending; kept squared. None: no bands.
    // At most 127 are kept, as many as a state's band bits can count.
    void SetBandDistances(const float* distances, int32_t count);
    const dynamic_array<Vector4f>& GetBandThresholds() const { return m_BandThresholds; }
    void SetReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    // While it names a live transform, its position is the reference point instead; 0 for none.
    void SetReferenceTransform(int32_t transformInstanceID) { m_ReferenceTransform = transformInstanceID; }
    // The reference point to measure from now.
    Vector3f ResolveReferencePoint() const;
    // When false, a sphere beyond the last band counts as not visible.
    void SetKeepVisibleBeyondLastBand(bool keep) { m_KeepVisibleBeyondLastBand = keep; }
    bool GetKeepVisibleBeyondLastBand() const { return m_KeepVisibleBeyondLastBand; }

    // The managed group that receives the state changes; a handle that no longer resolves gives null.
    ManagedObjectHandle& GetManagedObject() { return m_ManagedObject; }

    // Leaves the registry and gives back what the group holds; the caller frees the group.
    void Teardown();

private:
    ManagedObjectHandle m_ManagedObject;
    int32_t m_RegistryIndex = -1;
    int32_t m_TargetCamera = 0;
    const Vector4f* m_Spheres = nullptr;
    int32_t m_SphereCount = 0;
    dynamic_array<uint8_t> m_States;
    dynamic_array<uint8_t> m_PreviousStates;
    Vector3f m_ReferencePoint = Vector3f(0, 0, 0);
    int32_t m_ReferenceTransform = 0;
    dynamic_array<Vector4f> m_BandThresholds;
    bool m_KeepVisibleBeyondLastBand = false;
};

// The enabled groups, in no particular order.
const dynamic_array<CullingGroup*>& GetCullingGroupRegistry();
