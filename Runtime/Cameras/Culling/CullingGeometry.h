#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bounding-volume and plane tests shared by culling, shadows, lights and level of detail. Every function
// is pure: no state, no allocation (but for the extrusion's output list), callable from any thread.
// Callers rely on the exact rules (strict or inclusive comparisons, the order of tests), so keep them.
//
// A plane is (normal x, y, z; distance w) with the normal pointing into the volume: a point p is inside
// when n . p + w >= 0. A sphere is (centre x, y, z; radius). Affine transforms use the 3x3 part and the
// translation of a matrix, without a divide by w.

// Box tests.

// Overlap on every axis, strictly: boxes that only touch do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// The same with touching boxes intersecting.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// The common part when the boxes intersect; out is left alone otherwise.
bool GetMinMaxAABBIntersection(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
bool IsAABBInsideAABB(const AABB& inner, const AABB& outer);
// The boundary counts as inside.
bool IsPointInsideAABB(const AABB& box, const Vector3f& point);
// 0 for a point inside the box.
float SqrDistancePointAABB(const Vector3f& point, const AABB& box);
// The point of the box nearest to the given one (the point itself when inside) and its squared distance.
void ClosestPointOnAABB(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance);
// A sphere that only touches the box does not intersect it.
bool IntersectAABBSphere(const AABB& box, const Vector4f& sphere);

// Plane tests.

// False at the first plane the box lies wholly outside of; touching counts as inside. True for no planes.
bool IntersectAABBPlaneBounds(const AABB& box, const Vector4f* planes, int count);
// The six planes of a frustum.
bool IntersectAABBFrustumFull(const AABB& box, const Vector4f* planes);
// Only the planes whose bit is set in the mask take part; true for mask 0.
bool IntersectAABBPlanesMasked(const AABB& box, const Vector4f* planes, uint32_t mask);

// Room callers give the packed planes: a camera's six planes with room to spare.
constexpr int kMaxPackedCullingPlanes = 12;

// Regroups planes four at a time into {normal x of the four; normal y; normal z; w}; a last block of
// fewer than four is filled with copies of the last plane. Returns the plane count rounded up to a
// multiple of four (0 for none); at most kMaxPackedCullingPlanes planes are taken.
int PackPlanesSoA(const Vector4f* planes, int count, Vector4f* packed);
// The box test of IntersectAABBPlaneBounds on packed planes, a block of four at a time.
// Inline: the culling jobs call it once per renderer.
inline bool IntersectAABBPackedPlanes(const AABB& box, const Vector4f* packed, int packedCount)
{
#if defined(__SSE2__)
    // The compiler leaves the lane loop scalar: four planes in one register each step, with the
    // same operations in the same order per lane, so the answers are the scalar loop's.
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y);
    const __m128 cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y);
    const __m128 ez = _mm_set1_ps(box.m_Extent.z);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 zero = _mm_setzero_ps();
    for (int first = 0; first < packedCount; first += 4)
    {
        const float* block = &packed[first].x;
        const __m128 nx = _mm_loadu_ps(block), ny = _mm_loadu_ps(block + 4);
        const __m128 nz = _mm_loadu_ps(block + 8), w = _mm_loadu_ps(block + 12);
        const __m128 distance = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, cx), _mm_mul_ps(ny, cy)), _mm_mul_ps(nz, cz)), w);
        const __m128 reach = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_and_ps(nx, magnitude), ex),
                                                   _mm_mul_ps(_mm_and_ps(ny, magnitude), ey)),
                                        _mm_mul_ps(_mm_and_ps(nz, magnitude), ez));
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(distance, reach), zero)) != 0)
            return false;
    }
    return true;
#else
    for (int first = 0; first < packedCount; first += 4)
    {
        const Vector4f* block = packed + first;
        bool outside = false;
        // The four lanes are computed alike so that the compiler can treat them as one vector.
        for (int lane = 0; lane < 4; ++lane)
        {
            const float distance =
                (block[0][lane] * box.m_Center.x + block[1][lane] * box.m_Center.y +
                 block[2][lane] * box.m_Center.z + block[3][lane]) +
                (std::fabs(block[0][lane]) * box.m_Extent.x + std::fabs(block[1][lane]) * box.m_Extent.y +
                 std::fabs(block[2][lane]) * box.m_Extent.z);
            outside |= distance < 0.0f;
        }
        if (outside)
            return false;
    }
    return true;
#endif
}

// Outside when, for some plane, n . c + w < -radius (touching counts as inside). True for no planes.
bool IntersectSpherePackedPlanes(const Vector4f& sphere, const Vector4f* packed, int packedCount);

// The six inward planes of a clip matrix (left, right, bottom, top, near, far): row 3 plus or minus rows
// 0, 1 and 2, each normalised by its normal's length.
void FrustumPlanesFromMatrix(const Matrix4x4f& clip, Vector4f planes[6]);

// A hit at t > 0 of a ray entering the plane's inner side; a ray leaving it or running parallel (within
// 1e-6) misses.
bool IntersectRayPlane(const Ray& ray, const Vector4f& plane, float& t);
// The smallest t of the planes hit (the earlier plane on ties), with its index; -1 and index -1 for none.
float RaycastNearestPlane(const Ray& ray, const Vector4f* planes, int count, int& index);
// The crossing of the segment a-b with the plane, its ends included.
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Vector4f& plane, Vector3f& out);
// How far the point lies behind the nearest of the planes it is behind; 0 when it is behind none.
float DistanceBehindNearestPlane(const Vector3f& point, const Vector4f* planes, int count);

// Transforms and corners.

// The box of a box under an affine matrix: the centre moved, each extent the sum of the absolute axes.
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix);
// The box around the eight transformed corners.
AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& matrix);
AABB TransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The box in the space of the pose: the inverse of TransformAABBByPose's placement.
AABB InverseTransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// x varies fastest, then y, then z: (-,-,-), (+,-,-), (-,+,-), (+,+,-), (-,-,+), ...
void GetAABBCorners(const AABB& box, Vector3f corners[8]);
// Corners 0-3 on the near face, 4-7 on the far face, each face (-x,-y), (+x,-y), (+x,+y), (-x,+y). A
// corner whose w is 0 becomes (0, 0, 0).
void CalculateFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8]);
// Corners moved along the frustum's edges: the near ones to fraction nearFraction, the far ones to
// farFraction of the way from the near to the far face.
void InterpolateFrustumCorners(const Vector3f corners[8], float nearFraction, float farFraction,
                               Vector3f out[8]);
// The apex of a spot light's pyramid and the four corners of its base at the range.
void GetSpotLightPyramidPoints(const Matrix4x4f& localToWorld, float range, float cotangentHalfAngle,
                               Vector3f points[5]);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Volumes.

// Transform-type bits of IntersectSphereTransformedAABB: the matrix carries a uniform or a non-uniform
// scale.
enum : uint32_t
{
    kTransformUniformScale = 1u << 0,
    kTransformNonUniformScale = 1u << 1,
};
// A sphere in world space against a box in the local space of the matrix.
bool IntersectSphereTransformedAABB(const AABB& localBox, const Matrix4x4f& localToWorld,
                                    uint32_t transformType, const Vector4f& sphere);
// A sphere around a frustum, from corners 0, 3, 5 and 7.
void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& centre, float& radius);
// The sphere through four points. Four points in one plane have none: the result is then a zero sphere.
void CircumsphereOfFourPoints(const Vector3f points[4], Vector3f& centre, float& radius);

// Room of the clipping routines' fixed buffers.
constexpr int kMaxClipPolygonVertices = 32;
constexpr int kMaxClipCapPoints = 64;
// Keeps the part of the polygon on the plane's inner side. The crossing points are also appended to the
// cap points (capCount counts them; room for kMaxClipCapPoints). Fewer than three vertices give none.
// True when a vertex was kept; outVertices needs room for 2 x count (an edge gives at most two).
bool ClipPolygonByPlane(const Vector3f* vertices, uint8_t count, const Vector4f& plane, Vector3f* outVertices,
                        uint8_t& outCount, Vector3f* capPoints, int& capCount);
// Grows out (initialised by the caller) by the projected vertices of the polygons clipped by the plane;
// x and y are then kept within -1..1. The polygons' vertices follow each other in one array.
void CalculateClippedPolygonsScreenBounds(const uint8_t* vertexCounts, const Vector3f* vertices,
                                          int polygonCount, const Vector4f& plane,
                                          const Matrix4x4f& viewProjection, MinMaxAABB& out);
// The frustum given by its corners clipped to the bounds, each remaining point followed by the point where
// a ray from it against the direction leaves the bounds.
void ClipFrustumToBoundsAndExtrude(const Vector3f corners[8], const Vector3f& direction,
                                   const MinMaxAABB& bounds, dynamic_array<Vector3f>& outPoints);
