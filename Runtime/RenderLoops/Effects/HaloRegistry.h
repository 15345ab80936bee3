#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"

#include <cstdint>

class Transform;

// The halos lights ask for, kept until the halo pass draws them. Handles start at 1; 0 means none.
class HaloRegistry
{
public:
    struct Entry
    {
        int32_t handle = 0;
        Transform* transform = nullptr;
        ColorRGBA8 color = {0, 0, 0, 0};
        uint32_t layerMask = 0;
        int32_t ownerInstanceID = 0;
        float size = 0.0f;
    };

    int32_t Add();
    // False for an unknown handle.
    bool Update(int32_t handle, Transform* transform, ColorRGBA8 color, uint32_t layerMask, int32_t ownerInstanceID,
                float size);
    // Only the owner's entry goes.
    void Remove(int32_t handle, int32_t ownerInstanceID);

    const Entry* Find(int32_t handle) const;
    size_t GetCount() const { return m_Entries.size(); }

private:
    dynamic_array<Entry> m_Entries = dynamic_array<Entry>(kMemRenderer);
    int32_t m_NextHandle = 1;
};

HaloRegistry& GetHaloRegistry();
