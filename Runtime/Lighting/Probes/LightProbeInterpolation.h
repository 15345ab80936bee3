#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

struct LightProbeData;
struct LightProbeTetrahedron;

// Barycentric coordinates (u of a, v of b, w of c) of p, projected onto the coordinate plane where the
// triangle is largest.
Vector3f TriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p);

// One outer cell: the weights of its three probes in the hull triangle slid outwards by t along their hull
// rays (the fourth weight 0), or (0, 0, 0, -1) for a position on the triangle's inner side; returns t.
float SolveOuterCell(const Vector3f vertices[3], const Vector3f rays[3], const Vector3f& position,
                     const LightProbeTetrahedron& cell, float weights[4]);

// The walk from `cell` (an index out of range starts at 0) to the cell holding the position; `cell` ends
// at the cell found, with its probes' weights, and t for an outer cell. The tessellation must not be empty
// and must have passed ValidateLightProbeTessellation.
void FindTetrahedron(const LightProbeData& probes, const Vector3f& position, int32_t& cell, float weights[4],
                     float& t);

// Whether every probe, neighbour and hull-ray index of the tessellation lies inside the arrays.
bool ValidateLightProbeTessellation(const LightProbeData& probes);
