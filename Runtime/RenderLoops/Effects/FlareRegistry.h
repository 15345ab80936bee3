/*
 * Declares the slot list through which flares are requested, changed and looked up by a stable
 * index.
 */
#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"

#include <cstdint>

class Transform;

// The lens flares lights ask for, by index (-1 means none); freed indices are reused.
class FlareRegistry
{
public:
    struct Entry
    {
        // False marks a free slot, whose other fields hold defaults.
        bool used = false;
        int32_t flareInstanceID = 0;
        // Not owned by the registry.
        Transform* transform = nullptr;
        bool directional = false;
        ColorRGBA color = ColorRGBA(0, 0, 0, 0);
        uint32_t layerMask = 0;
        uint32_t ignoreLayers = 0;
        float brightness = 0.0f;
        float fadeSpeed = 0.0f;
    };

    int32_t Add();
    bool Update(int32_t index, int32_t flareInstanceID, Transform* transform, bool directional, const ColorRGBA& color,
                uint32_t layerMask, uint32_t ignoreLayers, float brightness, float fadeSpeed);
    void Remove(int32_t index);

    // Null for a free or invalid index. The pointer should not be kept across Add, which may grow
    // the list and move its entries.
    const Entry* Find(int32_t index) const;
    size_t GetUsedCount() const;

private:
    dynamic_array<Entry> m_Entries = dynamic_array<Entry>(kMemRenderer);
};

FlareRegistry& GetFlareRegistry();
