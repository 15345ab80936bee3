#pragma once

#include "Runtime/RenderLoops/Lighting/LightProbeData.h"

// The inner cell (a, b, c, d) of the probes with its matrix: the inverse of the columns a - d, b - d, c - d.
inline LightProbeTetrahedron MakeInnerProbeCell(const LightProbeData& probes, int a, int b, int c, int d)
{
    LightProbeTetrahedron cell;
    cell.indices[0] = a;
    cell.indices[1] = b;
    cell.indices[2] = c;
    cell.indices[3] = d;
    const Vector3f& o = probes.positions[size_t(d)];
    const Vector3f e[3] = {probes.positions[size_t(a)] - o, probes.positions[size_t(b)] - o,
                           probes.positions[size_t(c)] - o};
    // Rows of the inverse are the cross products of the other two columns over the determinant.
    const Vector3f rows[3] = {Cross(e[1], e[2]), Cross(e[2], e[0]), Cross(e[0], e[1])};
    const float det = Dot(e[0], rows[0]);
    for (int r = 0; r < 3; ++r)
    {
        cell.matrix.Get(r, 0) = rows[r].x / det;
        cell.matrix.Get(r, 1) = rows[r].y / det;
        cell.matrix.Get(r, 2) = rows[r].z / det;
    }
    return cell;
}
