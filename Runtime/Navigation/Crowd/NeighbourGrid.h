#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Navigation/Crowd/CrowdTypes.h"

#include <cstdint>

// Spatial hash of crowd agents and obstacles: every item covers the cells of its swept box.
struct NeighbourHashGrid
{
    struct Item
    {
        CrowdHandle handle;
        int32_t next; // -1 ends a chain
        int16_t cellX;
        int16_t cellZ;
    };

    int32_t itemCount = 0;
    dynamic_array<Item> items{kMemAI};
    dynamic_array<int32_t> buckets{kMemAI};
    float inverseCellSizeX = 1.0f;
    float inverseCellSizeZ = 1.0f;
    int32_t boundsMinX = 65535;
    int32_t boundsMinZ = 65535;
    int32_t boundsMaxX = -65535;
    int32_t boundsMaxZ = -65535;
};

void InitNeighbourGrid(NeighbourHashGrid& grid, int32_t itemCapacity);
void ClearNeighbourGrid(NeighbourHashGrid& grid);
// Once the item room is used up the rest of the box, and later boxes, are left out.
void InsertNeighbourBox(NeighbourHashGrid& grid, CrowdHandle handle, float minX, float minZ, float maxX,
                        float maxZ);
// Every handle once, roughly by distance from the box centre; the number written, at most 128 when the
// box covers several cells.
int QueryNeighbourBox(const NeighbourHashGrid& grid, float minX, float minZ, float maxX, float maxZ,
                      CrowdHandle* handles, int maxHandles);
