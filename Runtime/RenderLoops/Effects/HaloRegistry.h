#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class Transform;

struct HaloEntry
{
    Transform* transform = nullptr;
    // Both recomputed by every halo render.
    Vector3f worldPosition = Vector3f(0, 0, 0);
    Vector3f viewPosition = Vector3f(0, 0, 0);
    ColorRGBA8 color = ColorRGBA8(0, 0, 0, 255);
    // Radius in world units.
    float size = 1.0f;
    int32_t handle = 0;
    uint32_t layerMask = 1;
};

// The halos lights ask for, drawn by every camera render in list order. Handles start at 1; 0 means none.
class HaloRegistry
{
public:
    // One past the last entry's handle, so removing the last halo frees its number for the next.
    int32_t AddHalo();
    // Nothing for an unknown handle.
    void UpdateHalo(int32_t handle, Transform* transform, ColorRGBA8 color, uint32_t layerMask, float size);
    // The others keep their order.
    void RemoveHalo(int32_t handle);

    const HaloEntry* Find(int32_t handle) const;
    size_t GetCount() const { return m_Entries.size(); }
    dynamic_array<HaloEntry>& GetEntries() { return m_Entries; }

private:
    dynamic_array<HaloEntry> m_Entries = dynamic_array<HaloEntry>(kMemRenderer);
};

HaloRegistry& GetHaloRegistry();
