/*
 * Allocates and frees a chart identifier map as two blocks, the record and its texel array.
 */
#include "Runtime/GI/Enlighten/GITexelIdMap.h"

#include "Runtime/Core/Memory/MemoryManager.h"

GITexelIdMap* GITexelIdMap::Create(int32_t width, int32_t height)
{
    auto* map = static_cast<GITexelIdMap*>(AllocateWithLabel(sizeof(GITexelIdMap), 16, kMemGI));
    map->width = width;
    map->height = height;
    map->data = nullptr;
    // Data stays null for an empty size and also when the allocation fails, so a positive size
    // does not prove there is data. The byte count is computed in 64 bits: 40000 by 40000 texels
    // take 6,400,000,000 bytes.
    if (width > 0 && height > 0)
        map->data = static_cast<uint32_t*>(
            AllocateWithLabel(uint64_t(width) * uint64_t(height) * 4, 16, kMemGI, kAllocateOptionMayFail));
    return map;
}

void GITexelIdMap::Destroy(GITexelIdMap* map)
{
    if (map == nullptr)
        return;
    FreeWithLabel(map->data, kMemGI);
    FreeWithLabel(map, kMemGI);
}
