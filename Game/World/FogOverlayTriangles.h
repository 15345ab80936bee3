#pragma once

#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

#include <cstdint>

// The fog overlay's index list built from its painted colours, so that the blend costs what it shows:
// triangles whose corners are all clear add nothing and are left out, and runs of cells whose four
// corners share one colour along a grid line become one quad (a constant colour interpolates to itself,
// and the run's outline is the cells' outline), and the same run on the lines after it joins that quad.
// Cells that are neither keep the grid's own two triangles.

namespace Marrowtide
{
// The overlay's vertices as the plane generator lays them: lines of `perLine` vertices, one step apart
// along the line and one line step apart between lines.
struct FogGrid
{
    int32_t lines = 0;
    int32_t perLine = 0;
};

// The grid the vertices form in the generator's order, or lines = 0 when they form none (the mesh's own
// triangles then stay).
FogGrid FindFogGrid(const PlimoEngine::Vector3* vertices, int32_t count);

// The most indices BuildFogTriangles can write for that grid.
inline int32_t FogTriangleCapacity(FogGrid grid)
{
    return grid.lines > 1 && grid.perLine > 1 ? (grid.lines - 1) * (grid.perLine - 1) * 6 : 0;
}

// Writes the overlay's triangles into indices (FogTriangleCapacity entries) and answers how many it wrote.
int32_t BuildFogTriangles(FogGrid grid, const PlimoEngine::Color* colors, int32_t* indices);
} // namespace Marrowtide
