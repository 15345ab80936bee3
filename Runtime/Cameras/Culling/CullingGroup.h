#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

// The native side of a script's culling group: its spheres (memory the script owns), one state byte
// per sphere (bit 7 visible, bits 0-6 distance band) with the states last reported, the distance-band
// thresholds and the camera whose culling reports changes. Enabled groups are in the process's culling-
// group registry. Groups are made and freed under the culling memory label.
class CullingGroup
{
public:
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
    const dynamic_array<uint8_t>& GetStates() const { return m_States; }

    // Leaves the registry and gives back what the group holds; the caller frees the group.
    void Teardown();

private:
    const Vector4f* m_Spheres = nullptr;
    int32_t m_SphereCount = 0;
    int32_t m_RegistryIndex = -1;
    int32_t m_TargetCamera = 0;
    dynamic_array<uint8_t> m_States;
    dynamic_array<uint8_t> m_PreviousStates;
    dynamic_array<Vector4f> m_BandThresholds;
};

// The enabled groups, in no particular order.
const dynamic_array<CullingGroup*>& GetCullingGroupRegistry();
