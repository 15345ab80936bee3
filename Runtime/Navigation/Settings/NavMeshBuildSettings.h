#pragma once

#include <cstdint>

// How one agent type's navigation mesh is built; laid out as the managed record of the same name.
struct NavMeshBuildSettings
{
    int32_t agentTypeID = 0;
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentSlope = 45.0f;
    float agentClimb = 0.4f;
    float ledgeDropHeight = 0.0f;
    float maxJumpAcrossDistance = 0.0f;
    float minRegionArea = 2.0f;
    int32_t manualCellSize = 0;
    float cellSize = 1.0f / 6.0f;
    int32_t manualTileSize = 0;
    int32_t tileSize = 256;
    int32_t accuratePlacement = 0;
};
static_assert(sizeof(NavMeshBuildSettings) == 52);

// The settings as a build uses them: every out-of-range value corrected, silently. Radius, height and
// slope get their floors, the climb stays below the height, the cell size follows the radius unless set
// by hand, and the tile size is 256 unless set by hand within 16..1024.
NavMeshBuildSettings ValidateNavMeshBuildSettings(const NavMeshBuildSettings& settings);
