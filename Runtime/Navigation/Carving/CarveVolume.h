#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Navigation/Carving/CarveGeometry.h"

// An obstacle's shape in a tile's frame: centre relative to the tile centre, bounds relative to the
// surface origin.
struct CarveTileShape
{
    int32_t shape;
    Vector3f center;
    Vector3f extents;
    Vector3f axisX;
    Vector3f axisY;
    Vector3f axisZ;
    MinMaxAABB bounds;
};

constexpr int kCarveBoxPointCount = 8;
constexpr int kCarveCapsulePointCount = 34;
constexpr int kCarveMaxShapePoints = kCarveCapsulePointCount;

// The points a box (8) or capsule (34) is carved from; 0 for any other shape value.
int ComputeCarvePoints(Vector3f points[kCarveMaxShapePoints], const CarveTileShape& shape);

// Side planes of the hull grown by the agent radius, bottom and top along the shape's weighted up axis,
// and for shapes tilted 10 degrees or more two horizontal planes from the bounds. False, no planes, when
// the grown outline has fewer than 3 points.
bool BuildCarvePlanes(dynamic_array<Plane>& planes, const CarveTileShape& shape, const Vector3f& tileCenter,
                      const Vector3f* points, int count, float agentHeight, float agentRadius);

// One pass dropping points closer than the tolerance to the segment between their neighbours; never
// below 2 points.
void SimplifyHull(dynamic_array<Vector2f>& hull, float tolerance);
