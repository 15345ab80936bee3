#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstddef>
#include <cstdint>

// The per-point step of a line ribbon: the stations in line space with the length of the segment that
// ends at each, the unit side of that segment, and the mitre offset of every inner station. The arrays
// are the caller's, sized for the station count.
struct LinePoints
{
    Vector4f* points;
    float* segmentLengths;
    Vector2f* sides;
    // Entry k belongs to station k + 1; stationCount - 2 of them.
    Vector2f* miters;
    size_t stationCount;
    // 1: the ribbon lies in the line-space xy plane; otherwise it faces the viewer.
    int32_t alignment;
    // A loop: stationCount is the position count + 2, the first and last two stations repeating the
    // positions at the other end so that every emitted station has a neighbour on each side.
    bool closed = false;
};

// Fills the stations from positions carried into line space by toLine (an open line reads stationCount
// positions, a closed one stationCount - 3); returns the total length, never below 1e-6.
float PrepareLinePoints(LinePoints& line, const Matrix4x4f& toLine, const Vector3f* positions);

// The offset of a joint where the offset edges of the two unit sides a and b meet, bounded in length by 4
// and falling back to a for joints that are nearly straight or nearly reversed.
Vector2f ComputeLineMiter(const Vector2f& a, const Vector2f& b);

// The two ribbon vertex formats, packed.
#pragma pack(push, 4)
struct LineVertex
{
    float position[3];
    ColorRGBA8 color;
    float uv[2];
};
struct LitLineVertex
{
    float position[3];
    float normal[3];
    ColorRGBA8 color;
    float uv[2];
    float tangent[4];
};
#pragma pack(pop)
static_assert(sizeof(LineVertex) == 24);
static_assert(sizeof(LitLineVertex) == 52);

// One vertex at the line-space point p carried back by fromLine; the write pointer advances. The lit
// form adds the normal (fromLine's third column) and the tangent built from side.
void EmitLineVertex(uint8_t*& out, const Matrix4x4f& fromLine, const Vector4f& p, ColorRGBA8 color, float u,
                    float v);
void EmitLitLineVertex(uint8_t*& out, const Matrix4x4f& fromLine, const Vector4f& p, ColorRGBA8 color, float u,
                       float v, const Vector2f& side);
