#pragma once

#include "Runtime/Meshes/VertexData/VertexData.h"

#include <cstdint>

// Smooth normals: each triangle's unnormalised face normal (so larger triangles weigh more) summed into
// its three vertices, then normalised; a vertex in no triangle, or only in flat ones, keeps a zero normal.
// Positions and normals are three floats each.
void ComputeVertexNormals(StrideIterator positions, const uint32_t* indices, uint32_t vertexCount,
                          uint32_t triangleCount, StrideIterator normals);
