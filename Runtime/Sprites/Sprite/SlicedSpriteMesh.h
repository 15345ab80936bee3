#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

class MeshGeometry;
class Sprite;

enum SpriteDrawMode : int
{
    kSpriteDrawModeSimple = 0,
    // Nine slices: the borders keep their size, the centre and edges stretch.
    kSpriteDrawModeSliced = 1,
    // The slices repeat instead of stretching.
    kSpriteDrawModeTiled = 2,
};

// One of up to nine parts of a sprite: index is row * 3 + column, counted from the bottom left. Source
// in sprite units from the rectangle's bottom-left corner, destination in local units.
struct SpriteSlice
{
    int32_t index;
    Vector2f sourceOffset;
    Vector2f sourceSize;
    Vector2f destinationPosition;
    Vector2f destinationSize;
};

// One generation's work, owned by its job.
struct SpriteSliceJobData
{
    // uLo, vLo, uHi, vHi.
    float uvRect[4];
    float adaptiveThreshold;
    Vector2f spriteSize;
    MeshGeometry* target;
    int drawMode;
    int sliceCount;
    bool adaptive;
    SpriteSlice slices[9];
};

// Geometry limits of one generation (16-bit indices, one range).
constexpr uint32_t kMaxSlicedSpriteVertices = 65534;
constexpr uint32_t kMaxSlicedSpriteIndices = 196604;

// Borders (left, bottom, right, top) and sprite size in units, the drawn rectangle's bottom-left corner
// relative to the pivot and the draw size; gives the slice count. Borders wider than the size shrink
// proportionally; a negative size mirrors the rectangle about the pivot, not the slices inside it.
int ComputeSpriteSlices(SpriteSlice slices[9], const Vector4f& borders, const Vector2f& origin,
                        const Vector2f& drawSize, const Vector2f& spriteSize);
// Vertices and indices the slices need. Counted in floats, as the tile counts are; a count that is not a
// finite number comes back as above either limit.
void CountSlicedGeometry(float adaptiveThreshold, int drawMode, bool adaptive, const SpriteSlice* slices,
                         int sliceCount, uint32_t& vertexCount, uint32_t& indexCount);
// The job's worker: positions, coordinates and indices into the target as sized.
void GenerateSlicedGeometry(const SpriteSliceJobData& job);

// Sizes the target (whose reference this takes over) and its one sub-mesh for the sprite drawn at the
// size, then fills it in a job on the fence (true), or writes one stretched quad at once when the counts
// pass the limits (false). The target must be private to the caller.
bool GenerateSlicedSpriteMesh(JobDoneFence& fence, MeshGeometry* target, const Vector2f& drawSize, int drawMode,
                              bool adaptive, const Sprite& sprite, float adaptiveThreshold);
