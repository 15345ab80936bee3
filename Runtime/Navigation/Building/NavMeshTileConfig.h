#pragma once

#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"

// The voxel configuration of a run-time build, and of each of its tiles.
struct NavMeshTileConfig
{
    int width = 0;
    int height = 0;
    int tileSize = 0;
    int borderSize = 0;
    float cs = 0.0f;
    float ch = 0.0f;
    float bmin[3] = {0, 0, 0};
    float bmax[3] = {0, 0, 0};
    float walkableSlopeAngle = 0.0f;
    int walkableHeight = 0;
    int walkableClimb = 0;
    int walkableRadius = 0;
    int maxEdgeLen = 0;
    float maxSimplificationError = 0.0f;
    int minRegionArea = 0;
    int mergeRegionArea = 0;
    int maxVertsPerPoly = 0;
    float detailSampleDist = 0.0f;
    float detailSampleMaxError = 0.0f;
};

// Span heights of the voxel library hold 13 bits; a build taller than this many cells gets coarser
// cells instead of wrapping.
const int kNavMeshMaxSpanHeight = 8191;

// The configuration of a whole build from validated settings and the box it covers (bmin, bmax).
NavMeshTileConfig ComputeBaseTileConfig(const NavMeshBuildSettings& settings, const float bmin[3],
                                        const float bmax[3]);

// Tile (x, z)'s configuration: its columns clipped to the build's own voxel rectangle, with the border
// round them. False when the tile lies wholly outside that rectangle.
bool ComputeTileConfig(NavMeshTileConfig& out, int x, int z, const NavMeshTileConfig& base);
