#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

// Footprints of obstacle boxes and capsules in a height band, and the overlap of an agent's disc with
// them. 2-D points are world (x, z) pairs; heights are world y.

struct ObstacleHullSegment
{
    Vector2f p;
    Vector2f q;
};

constexpr int kBoxCornerCount = 8;
// A band cuts a box in at most 12 points.
constexpr int kBoxSliceMaxPoints = 12;

// Corner i takes + along axis k when bit k of i is set.
void ComputeBoxCorners(Vector3f corners[kBoxCornerCount], const Vector3f& centre, const Vector3f& halfExtents,
                       const Vector3f& axis0, const Vector3f& axis1, const Vector3f& axis2);
// The footprint points of the part of the box strictly between the heights; returns their count.
int SliceBoxBetweenHeights(Vector2f points[kBoxSliceMaxPoints], const Vector3f corners[kBoxCornerCount],
                           float yMin, float yMax);
// Clockwise outline (x right, z up) without collinear points; hull needs room for count points.
int ConvexHull2D(Vector2f* hull, const Vector2f* points, int count);
// The same for any number of points, into a growing array.
void ConvexHull2D(dynamic_array<Vector2f>& hull, const Vector2f* points, int count);
// Hull edge k moved outwards by the radius, and hull point k; 0 when the footprint has under 3 points.
int GetInflatedHullSegments(ObstacleHullSegment segments[kBoxSliceMaxPoints],
                            Vector2f hullPoints[kBoxSliceMaxPoints], const Vector3f corners[kBoxCornerCount],
                            float yMin, float yMax, float radius);
bool GetBoxPenetration(float& depth, const Vector3f corners[kBoxCornerCount], const Vector3f& position,
                       float radius, float yMin, float yMax);
// 0 no footprint, 1 a circle (point 0), 2 a flat capsule (segment point 0 - point 1), with its radius.
int GetCapsuleSlice(Vector2f points[2], float& radius, const Vector3f& centre, const Vector3f& extents,
                    const Vector3f& axis, float yMin, float yMax);
bool GetCapsulePenetration(float& depth, const Vector3f& centre, const Vector3f& extents,
                           const Vector3f& axis, const Vector3f& position, float agentRadius, float yMin,
                           float yMax);
Vector3f GetCapsuleExtents(const Vector3f& extents, const Vector3f& axis);
Vector3f GetBoxExtents(const Vector3f& halfExtents, const Vector3f& axis0, const Vector3f& axis1,
                       const Vector3f& axis2);
