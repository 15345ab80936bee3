#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class LineParameters;

// Vertices the ribbon of an open line of stationCount >= 2 points takes; callers reserve exactly this.
size_t GetLineGeometryVertexCount(const LineParameters& parameters, size_t stationCount);

// The whole ribbon of a polyline, written as one triangle strip at out (lit or unlit vertices as the
// parameters ask) with the write pointer advanced past it. toLine carries the positions into line space,
// fromLine carries the ribbon back. Needs at least two positions.
void BuildLineGeometry(uint8_t*& out, const LineParameters& parameters, const Matrix4x4f& toLine,
                       const Matrix4x4f& fromLine, const Vector3f* positions, size_t count, bool closed);
