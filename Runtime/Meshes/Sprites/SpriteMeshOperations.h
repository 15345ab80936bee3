#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Sprites/SpriteRenderData.h"

#include <cstdint>

class Texture;

// Both work on the render data's own geometry record, which the caller made private.
// The vertices keep their channels and gain position and the first texture coordinate; false when the
// vertex block cannot be allocated.
bool ResizeSpriteVertexData(SpriteRenderData& data, uint32_t vertexCount);
bool ResizeSpriteVertexData(MeshGeometry& geometry, uint32_t vertexCount);
// 16-bit indices; entries past the old size are undefined until written.
void ResizeSpriteIndices(SpriteRenderData& data, uint32_t indexCount);
void ResizeSpriteIndices(MeshGeometry& geometry, uint32_t indexCount);

// Texture coordinates of the positions: each (x, y) goes through the transform (scale x, offset x,
// scale y, offset y) into texels of the texture's GPU size and is scaled by scale. Flip modes 1 and 2
// mirror u or v within the sprite's rectangle (rect, pivot, size and extra offset), 3 both; modes above
// 3 write nothing.
void ComputeSpriteMeshUVs(Vector2f* uvs, const Vector3f* positions, int count, const Texture& texture,
                          const Vector2f& pivot, const Vector2f& size, const float transform[4],
                          const float rect[4], float scale, const Vector2f& extra, int flipMode);
