#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// One built tile's polygons in the voxel library's form, as the writer reads them.
struct TileDataParams
{
    const uint16_t* verts = nullptr; // voxel units from bmin, 3 per vertex
    int vertCount = 0;
    const uint16_t* polys = nullptr; // nvp indices (0xFFFF ends a short polygon), then nvp neighbours
    const uint32_t* polyFlags = nullptr;
    const uint8_t* polyAreas = nullptr;
    int polyCount = 0;
    int nvp = 0;
    const uint32_t* detailMeshes = nullptr; // first vertex, vertex count, first triangle, triangle count
    const float* detailVerts = nullptr;
    int detailVertsCount = 0;
    const uint16_t* detailTris = nullptr; // three corners and the edge flags
    int detailTriCount = 0;
    int32_t agentTypeID = 0;
    int32_t tileX = 0;
    int32_t tileZ = 0;
    float bmin[3] = {0, 0, 0};
    float bmax[3] = {0, 0, 0};
    float walkableHeight = 0.0f;
    float walkableRadius = 0.0f;
    float walkableClimb = 0.0f;
    float cs = 0.0f;
    float ch = 0.0f;
    bool buildBvTree = false;
};

// Writes the tile blob the store adopts. False, blob untouched, for polygons it cannot hold, and for
// more than 65535 extra detail vertices, which the blob's 16-bit running base could not address.
bool WriteTileData(const TileDataParams& params, dynamic_array<uint8_t>& blob);

// The tile blob of a tile that has no polygons, or whose build failed.
void WriteHeaderOnlyTile(int32_t tileX, int32_t tileZ, int32_t agentTypeID, dynamic_array<uint8_t>& blob);

struct NavMeshBVItem
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t index;
};

struct NavMeshBVNode;

// Builds the subtree of items [first, end) into nodes from node counter on, depth first, left half
// first. A leaf keeps its item's index; an inner node stores minus the size of its subtree, the escape
// past it.
void BuildTileBVTree(NavMeshBVItem* items, int first, int end, int& counter, NavMeshBVNode* nodes);
