/*
 * Derives the voxel settings of a build and narrows them to one tile. ComputeBaseTileConfig fixes
 * the cell sizes first, since the agent's limits are then counted in those cells.
 * ComputeTileConfig copies that result and replaces only the horizontal bounds and the grid size.
 */
#include "Runtime/Navigation/Building/NavMeshTileConfig.h"

#include <algorithm>
#include <cmath>

NavMeshTileConfig ComputeBaseTileConfig(const NavMeshBuildSettings& s, const float bmin[3], const float bmax[3])
{
    NavMeshTileConfig c;
    for (int i = 0; i < 3; ++i)
    {
        c.bmin[i] = bmin[i];
        c.bmax[i] = bmax[i];
    }
    c.bmax[1] += s.agentHeight + 0.1f;

    c.cs = std::max(s.cellSize, 0.01f);
    c.ch = c.cs * 0.5f;
    // Compact spans hold heights up to 255 cells: the agent must fit.
    if (std::ceil((s.agentHeight + s.agentClimb) / c.ch) >= 256.0f)
        c.ch = (s.agentHeight + s.agentClimb) / 255.0f;
    const float rangeY = c.bmax[1] - c.bmin[1];
    if (std::ceil(rangeY / c.ch) >= float(kNavMeshMaxSpanHeight))
        c.ch = rangeY / float(kNavMeshMaxSpanHeight);

    c.walkableSlopeAngle = s.agentSlope < 0.1f ? 0.1f : std::min(s.agentSlope, 90.0f);
    c.walkableHeight = int(std::floor(s.agentHeight / c.ch));
    c.walkableClimb = int(std::ceil(s.agentClimb / c.ch));
    if (c.walkableClimb >= c.walkableHeight)
        c.walkableClimb = std::max(c.walkableHeight - 1, 0);
    // The small bias absorbs rounding noise: a quotient a hair above 3 still gives 3 cells, not 4.
    c.walkableRadius = std::max(int(std::ceil(s.agentRadius / c.cs - 0.01f * c.cs)), 0);

    c.maxEdgeLen = 0;
    c.maxSimplificationError = 1.3f;
    c.minRegionArea = int(s.minRegionArea / (c.cs * c.cs));
    c.mergeRegionArea = 0;
    c.maxVertsPerPoly = 6;
    c.detailSampleDist = 6.0f * c.cs;
    c.detailSampleMaxError = c.ch;

    c.tileSize = s.tileSize;
    // Erosion eats walkableRadius cells in from the grid's edge, so the border must be wider to
    // spare the tile's own cells.
    c.borderSize = c.walkableRadius + 3;
    c.width = c.height = c.tileSize + 2 * c.borderSize;
    return c;
}

bool ComputeTileConfig(NavMeshTileConfig& out, int x, int z, const NavMeshTileConfig& base)
{
    const float inv = 1.0f / base.cs;
    const int ts = base.tileSize;
    const int gx0 = int(std::floor(base.bmin[0] * inv));
    const int gz0 = int(std::floor(base.bmin[2] * inv));
    const int gx1 = int(std::ceil(base.bmax[0] * inv));
    const int gz1 = int(std::ceil(base.bmax[2] * inv));

    // Columns count from the world origin, so neighbouring tiles share cell edges. With cs = 0.25,
    // tileSize = 64, border 5 and a build from x = -10 to 10, tile -1 runs from column -40 to 0
    // and is 50 wide.
    const int x0 = std::max(x * ts, gx0);
    const int x1 = std::min(x * ts + ts, gx1);
    const int z0 = std::max(z * ts, gz0);
    const int z1 = std::min(z * ts + ts, gz1);
    if (x1 <= x0 || z1 <= z0)
        return false;

    const int border = base.borderSize;
    out = base;
    out.bmin[0] = base.cs * float(x0 - border);
    out.bmin[2] = base.cs * float(z0 - border);
    out.bmax[0] = base.cs * float(x1 + border);
    out.bmax[2] = base.cs * float(z1 + border);
    out.width = x1 - x0 + 2 * border;
    out.height = z1 - z0 + 2 * border;
    return true;
}
