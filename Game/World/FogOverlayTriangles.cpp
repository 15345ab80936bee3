#include "Game/World/FogOverlayTriangles.h"

#include <cmath>

namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
bool Near(PE::Vector3 p, PE::Vector3 q, float tolerance)
{
    return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance &&
           std::fabs(p.z - q.z) <= tolerance;
}

PE::Vector3 Lattice(PE::Vector3 origin, PE::Vector3 line, PE::Vector3 along, int32_t i, int32_t j)
{
    return PE::Vector3::New(origin.x + line.x * float(i) + along.x * float(j),
                            origin.y + line.y * float(i) + along.y * float(j),
                            origin.z + line.z * float(i) + along.z * float(j));
}

bool Same(const PE::Color& p, const PE::Color& q)
{
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}

bool Clear(const PE::Color* colors, int32_t a, int32_t b, int32_t c)
{
    return !(colors[a].a > 0.0f) && !(colors[b].a > 0.0f) && !(colors[c].a > 0.0f);
}

// The cell's four corners carry one colour.
bool Uniform(const PE::Color* colors, int32_t a, int32_t perLine)
{
    return Same(colors[a], colors[a + 1]) && Same(colors[a], colors[a + perLine]) &&
           Same(colors[a], colors[a + perLine + 1]);
}

// Cell j of the line starting at vertex `first` is uniform in `color`.
bool UniformIn(const PE::Color* colors, int32_t first, int32_t j, int32_t perLine, const PE::Color& color)
{
    return Uniform(colors, first + j, perLine) && Same(colors[first + j], color);
}

// The line starting at vertex `first` holds the same run as [j, end) in `color`: its cells uniform in that
// colour and neither neighbour, so that the line's own scan would make the same run.
bool SameRun(const PE::Color* colors, int32_t first, int32_t j, int32_t end, int32_t perLine,
             const PE::Color& color)
{
    if (j > 0 && UniformIn(colors, first, j - 1, perLine, color))
        return false;
    if (end + 1 < perLine && UniformIn(colors, first, end, perLine, color))
        return false;
    for (int32_t k = j; k < end; ++k)
        if (!UniformIn(colors, first, k, perLine, color))
            return false;
    return true;
}

void Triangle(int32_t*& out, int32_t a, int32_t b, int32_t c)
{
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out += 3;
}
} // namespace

FogGrid FindFogGrid(const PE::Vector3* vertices, int32_t count)
{
    if (count < 4)
        return {};
    const PE::Vector3 origin = vertices[0];
    const PE::Vector3 along = PE::Vector3::op_Subtraction(vertices[1], origin);
    const float tolerance = 1e-3f * (std::fabs(along.x) + std::fabs(along.y) + std::fabs(along.z));
    if (!(tolerance > 0.0f))
        return {};
    int32_t perLine = 2;
    while (perLine < count && Near(vertices[perLine], Lattice(origin, {}, along, 0, perLine), tolerance))
        ++perLine;
    if (count % perLine != 0 || count / perLine < 2)
        return {};
    const int32_t lines = count / perLine;
    const PE::Vector3 line = PE::Vector3::op_Subtraction(vertices[perLine], origin);
    // Only the generator's order, whose cells face up with its corner order; the mesh's own index list
    // cannot be read back, so another order keeps the triangles it came with.
    if (!(along.z * line.x - along.x * line.z > 0.0f))
        return {};
    for (int32_t i = 0; i < lines; ++i)
        for (int32_t j = 0; j < perLine; ++j)
            if (!Near(vertices[i * perLine + j], Lattice(origin, line, along, i, j), tolerance))
                return {};
    return {lines, perLine};
}

int32_t BuildFogTriangles(FogGrid grid, const PE::Color* colors, int32_t* indices)
{
    int32_t* out = indices;
    const int32_t perLine = grid.perLine;
    for (int32_t i = 0; i + 1 < grid.lines; ++i)
    {
        const int32_t first = i * perLine;
        for (int32_t j = 0; j + 1 < perLine;)
        {
            const int32_t a = first + j;
            if (Uniform(colors, a, perLine))
            {
                int32_t end = j + 1;
                while (end + 1 < perLine && Uniform(colors, first + end, perLine) &&
                       Same(colors[first + end], colors[a]))
                    ++end;
                // The same run on the lines below joins it: thin strips of a far, foreshortened fog
                // cost the rasteriser partly covered blocks along every edge. A run the line above
                // holds was drawn with it.
                const PE::Color& color = colors[a];
                if (color.a > 0.0f && !(i > 0 && SameRun(colors, first - perLine, j, end, perLine, color)))
                {
                    int32_t below = first + perLine;
                    while (below + perLine < grid.lines * perLine &&
                           SameRun(colors, below, j, end, perLine, color))
                        below += perLine;
                    // The generator's corner order: this line's start and end, then the last line's.
                    Triangle(out, a, first + end, below + end);
                    Triangle(out, a, below + end, below + j);
                }
                j = end;
                continue;
            }
            const int32_t b = a + 1, c = a + perLine + 1, d = a + perLine;
            if (!Clear(colors, a, b, c))
                Triangle(out, a, b, c);
            if (!Clear(colors, a, c, d))
                Triangle(out, a, c, d);
            ++j;
        }
    }
    return int32_t(out - indices);
}
} // namespace Marrowtide
