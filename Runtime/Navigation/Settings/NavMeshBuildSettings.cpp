/*
 * Corrects a copy field by field and leaves the caller's settings untouched; radius and height go
 * first because cell size and climb depend on them.
 */
#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"

NavMeshBuildSettings ValidateNavMeshBuildSettings(const NavMeshBuildSettings& settings)
{
    NavMeshBuildSettings valid = settings;
    // A radius of 0 survives only with a manual cell size; otherwise the derived cell size would
    // become 0 too.
    if (valid.manualCellSize == 0 && valid.agentRadius < 0.05f)
        valid.agentRadius = 0.05f;
    else if (valid.manualCellSize != 0 && valid.agentRadius < 0.0f)
        valid.agentRadius = 0.0f;
    if (valid.agentHeight < 0.001f)
        valid.agentHeight = 0.001f;
    if (valid.agentSlope < 0.0f)
        valid.agentSlope = 0.0f;
    // Just below the height, in single precision: above a height of 2 that may be the height itself.
    if (valid.agentClimb >= valid.agentHeight)
        valid.agentClimb = valid.agentHeight - 1.0f / 8388608.0f;
    // Without the manual flag a given cell size is overwritten: radius 0.5 gives 1 / 6, about
    // 0.167.
    if (valid.manualCellSize != 0)
    {
        if (valid.cellSize < 0.01f)
            valid.cellSize = 0.01f;
    }
    else
        valid.cellSize = (valid.agentRadius + valid.agentRadius) / 6.0f;
    if (valid.manualTileSize != 0)
    {
        if (valid.tileSize <= 15)
            valid.tileSize = 16;
        else if (valid.tileSize > 1024)
            valid.tileSize = 1024;
    }
    else
        valid.tileSize = 256;
    return valid;
}
