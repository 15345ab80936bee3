#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class DetailDatabase;
class Mesh;
struct DetailPatch;

// Detail patches hold at most this many vertices a mesh (16-bit indices).
constexpr int32_t kDetailPatchVertexLimit = 65000;

// Ordered dither offset of a density cell, in (0, 1).
float DetailDitherOffset(int32_t x, int32_t z);

// Drops every patch layer whose prototype index is out of range, with its density block; each removed
// index is said once.
void ValidateDetailLayers(DetailDatabase& database);

// Vertex and index totals of one patch's mesh of one render mode, cut at the vertex limit with a warning.
void CountPatchGeometry(const DetailDatabase& database, const DetailPatch& patch, int32_t renderMode,
                        float density, uint32_t& vertexCount, uint32_t& indexCount);

// The patch's objects of one render mode as one hidden mesh; none when there are none. Terrain size is
// (width, height, length) of the terrain; the same data and density always make the same mesh.
Mesh* BuildPatchMesh(const DetailDatabase& database, int32_t x, int32_t z, const Vector3f& terrainSize,
                     int32_t renderMode, float density);
