/*
 * Answers geometric questions about boxes, spheres, rays, planes and frusta, and clips polygons.
 * The plane tests rest on one signed distance, negative on the outer side, and reject as soon as
 * one plane (or one packed block of four) has the volume wholly outside. FrustumPlanesFromMatrix
 * makes planes in the form these tests read; for the packed tests PackPlanesSoA must run first,
 * and the count it returns, not the original one, goes with the packed array. ClipPolygonByPlane
 * is the step on which both the screen-bounds and the frustum-extrusion routines are built,
 * feeding them from fixed-size stack buffers.
 */
#include "Runtime/Cameras/Culling/CullingGeometry.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Gives a true distance only when the normal has length 1; the sign is right for any positive
// scaling of the plane.
float PlaneDistance(const Vector4f& plane, const Vector3f& point)
{
    return plane.x * point.x + plane.y * point.y + plane.z * point.z + plane.w;
}

// n . c + w + |n| . e: below 0 when the box lies wholly on the outer side.
float BoxPlaneDistance(const AABB& box, const Vector4f& plane)
{
    // The second term is how far the box reaches along the normal, so the sum is the signed
    // distance of its innermost corner. For plane (1, 0, 0, 0), centre x -3 and extent x 2 give -3
    // + 2 = -1: wholly outside. Extent 3 gives 0, which still counts as touching.
    return PlaneDistance(plane, box.m_Center) +
           (std::fabs(plane.x) * box.m_Extent.x + std::fabs(plane.y) * box.m_Extent.y +
            std::fabs(plane.z) * box.m_Extent.z);
}

Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// Minimum above maximum on each axis marks a box with no points, so the first point grown into it
// becomes both its minimum and its maximum.
MinMaxAABB EmptyMinMaxAABB()
{
    const float inf = std::numeric_limits<float>::infinity();
    return MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
}

// Affine: no divide by w.
void GrowByTransformedCorners(const AABB& box, const Matrix4x4f& matrix, MinMaxAABB& out)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    for (const Vector3f& corner : corners)
    {
        const Vector3f p = matrix.MultiplyPoint3(corner);
        // The running bound goes first: std::min and std::max return their first argument when a
        // comparison with NaN fails, so a NaN corner leaves the bound as it was.
        out.m_Min = Min(out.m_Min, p);
        out.m_Max = Max(out.m_Max, p);
    }
}

// Rotates the centre and then adds the offset. The extent takes absolute matrix entries, because
// the corner that reaches farthest along an output axis is the one whose terms all add up. The
// offset moves the box but never changes its size.
AABB PlaceByRotation(const Vector3f& center, const Vector3f& extent, const Matrix3x3f& rotation,
                     const Vector3f& offset)
{
    Vector3f outCenter, outExtent;
    for (int row = 0; row < 3; ++row)
    {
        outCenter[row] = rotation.Get(row, 0) * center.x + rotation.Get(row, 1) * center.y +
                         rotation.Get(row, 2) * center.z + offset[row];
        outExtent[row] = std::fabs(rotation.Get(row, 0)) * extent.x +
                         std::fabs(rotation.Get(row, 1)) * extent.y +
                         std::fabs(rotation.Get(row, 2)) * extent.z;
    }
    return AABB(outCenter, outExtent);
}

// The point projected through the matrix, or (0, 0, 0) where it has no projection.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    float out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
    // A w this close to 0 would blow the division up to huge or infinite coordinates.
    if (std::fabs(out[3]) <= 0.0000001f)
        return Vector3f(0, 0, 0);
    return Vector3f(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
}

// Takes the 3x3 matrix row by row (a b c / d e f / g h i) and expands along its first row.
double Determinant3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Rows of four values.
double Determinant4(const double m[4][4])
{
    // Cofactor expansion along row 0: each entry multiplies the determinant of the 3x3 left after
    // removing row 0 and that entry's column, with signs + - + -.
    double result = 0.0;
    for (int column = 0; column < 4; ++column)
    {
        double minor[9];
        int n = 0;
        for (int row = 1; row < 4; ++row)
            for (int c = 0; c < 4; ++c)
                if (c != column)
                    minor[n++] = m[row][c];
        const double sub = Determinant3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6],
                                        minor[7], minor[8]);
        result += (column % 2 == 0 ? 1.0 : -1.0) * m[0][column] * sub;
    }
    return result;
}

// The zero result matters to the skewed case of IntersectSphereTransformedAABB: a zero axis
// measures a gap of 0 and so can never separate the shapes.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f(0, 0, 0);
}

// A fixed-capacity polygon that can be copied without allocation. Only the first count vertices
// are meaningful, so whoever fills it must cap count at kMaxClipPolygonVertices.
struct ClipPolygon
{
    uint8_t count;
    Vector3f vertices[kMaxClipPolygonVertices];
};
} // namespace

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // The negated comparison also sends NaN to the false branch, so a box with a NaN
        // coordinate intersects nothing. Centres 3 apart with extents 1 and 2 give 3 < 3: no
        // overlap here, but an overlap in the inclusive version.
        if (!(std::fabs(b.m_Center[axis] - a.m_Center[axis]) < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    }
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(std::fabs(b.m_Center[axis] - a.m_Center[axis]) <= a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    }
    return true;
}

bool GetMinMaxAABBIntersection(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    // The test has to come first: for separate boxes the larger minimum would lie above the
    // smaller maximum and give an inverted box.
    if (!IntersectMinMaxAABB(a, b))
        return false;
    // The result is built in full before it is assigned, so out may be one of the inputs.
    out = MinMaxAABB(Max(a.m_Min, b.m_Min), Min(a.m_Max, b.m_Max));
    return true;
}

// Shared faces count as inside, so a box is inside itself. A NaN bound fails the test.
bool IsAABBInsideAABB(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(innerMin[axis] >= outerMin[axis] && innerMax[axis] <= outerMax[axis]))
            return false;
    }
    return true;
}

bool IsPointInsideAABB(const AABB& box, const Vector3f& point)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (point[axis] < box.m_Center[axis] - box.m_Extent[axis] ||
            point[axis] > box.m_Center[axis] + box.m_Extent[axis])
            return false;
    }
    return true;
}

float SqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    // Only the part of the offset beyond the box counts on each axis. With extent 2, an offset of
    // -5 gives an excess of -3 and adds 9, while an offset of 1 adds nothing.
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = point[axis] - box.m_Center[axis];
        const float e = box.m_Extent[axis];
        float excess = 0.0f;
        if (d < -e)
            excess = d + e;
        else if (d > e)
            excess = d - e;
        sum += excess * excess;
    }
    return sum;
}

void ClosestPointOnAABB(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance)
{
    Vector3f clamped;
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = point[axis] - box.m_Center[axis];
        const float e = box.m_Extent[axis];
        float c = d;
        if (d < -e)
            c = -e;
        else if (d > e)
            c = e;
        sum += (d - c) * (d - c);
        clamped[axis] = box.m_Center[axis] + c;
    }
    outSqrDistance = sum;
    // Inside the box the input is returned bit for bit; centre + (point - centre) could differ
    // from it by rounding.
    outPoint = sum == 0.0f ? point : clamped;
}

bool IntersectAABBSphere(const AABB& box, const Vector4f& sphere)
{
    // Comparing squares avoids a square root. The comparison is strict, so a sphere of radius 0
    // intersects nothing, even with its centre inside the box.
    return SqrDistancePointAABB(Vector3f(sphere.x, sphere.y, sphere.z), box) < sphere.w * sphere.w;
}

bool IntersectAABBPlaneBounds(const AABB& box, const Vector4f* planes, int count)
{
    // A box outside the volume but not wholly behind any single plane, as can happen near an edge
    // or corner, still passes. True therefore means "not rejected" rather than a proven overlap.
    for (int i = 0; i < count; ++i)
    {
        if (BoxPlaneDistance(box, planes[i]) < 0.0f)
            return false;
    }
    return true;
}

bool IntersectAABBFrustumFull(const AABB& box, const Vector4f* planes)
{
    // Reads exactly six planes, so the array must hold at least that many.
    return IntersectAABBPlaneBounds(box, planes, 6);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Vector4f* planes, uint32_t mask)
{
    // Stops after the highest set bit, so planes beyond it are not read and need not exist. Mask 5
    // (binary 101) visits planes 0, 1 and 2, tests 0 and 2, and ends at i = 3 because 8 > 5.
    for (int i = 0; i < 32 && (uint64_t(1) << i) <= mask; ++i)
    {
        if ((mask & (1u << i)) != 0 && BoxPlaneDistance(box, planes[i]) < 0.0f)
            return false;
    }
    return true;
}

int PackPlanesSoA(const Vector4f* planes, int count, Vector4f* packed)
{
    // The limit is itself a multiple of four, so rounding up afterwards cannot pass it and packed
    // never needs more than kMaxPackedCullingPlanes entries.
    count = std::min(count, kMaxPackedCullingPlanes);
    if (count <= 0)
        return 0;
    const int packedCount = (count + 3) & ~3;
    for (int i = 0; i < packedCount; ++i)
    {
        // Repeating the last plane fills the spare lanes without changing an answer, since a test
        // against a copy gives the same result. Six planes take eight lanes, and lanes 6 and 7
        // hold plane 5 again; zeroed lanes would instead rely on 0 never counting as outside.
        const Vector4f& plane = planes[std::min(i, count - 1)];
        Vector4f* block = packed + (i / 4) * 4;
        const int lane = i % 4;
        block[0][lane] = plane.x;
        block[1][lane] = plane.y;
        block[2][lane] = plane.z;
        block[3][lane] = plane.w;
    }
    return packedCount;
}

// Expects the layout and rounded count from PackPlanesSoA, because it reads four whole vectors per
// block. The radius is compared with a distance, so the plane normals must have length 1.
bool IntersectSpherePackedPlanes(const Vector4f& sphere, const Vector4f* packed, int packedCount)
{
    for (int first = 0; first < packedCount; first += 4)
    {
        const Vector4f* block = packed + first;
        bool outside = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            const float distance = block[0][lane] * sphere.x + block[1][lane] * sphere.y +
                                   block[2][lane] * sphere.z + block[3][lane];
            // Gathers the four results without branching and decides once per block.
            outside |= distance < -sphere.w;
        }
        if (outside)
            return false;
    }
    return true;
}

void FrustumPlanesFromMatrix(const Matrix4x4f& clip, Vector4f planes[6])
{
    for (int i = 0; i < 6; ++i)
    {
        // Planes 0 and 1 use row 0, planes 2 and 3 row 1, planes 4 and 5 row 2. An even index adds
        // the row and an odd one subtracts it: -w <= x becomes w + x >= 0 and x <= w becomes w - x
        // >= 0. The near plane follows the same pattern, which assumes a clip depth from -w to w.
        const int row = i / 2;
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        Vector4f plane;
        for (int column = 0; column < 4; ++column)
            plane[column] = clip.Get(3, column) + sign * clip.Get(row, column);
        const float length = Magnitude(Vector3f(plane.x, plane.y, plane.z));
        // All four values are divided, w too, so that the plane stays where it is and yields
        // distances in units of length. A plane with a zero normal is stored as it is instead of
        // being divided by 0.
        if (length > 0.0f)
            plane = Vector4f(plane.x / length, plane.y / length, plane.z / length, plane.w / length);
        planes[i] = plane;
    }
}

bool IntersectRayPlane(const Ray& ray, const Vector4f& plane, float& t)
{
    const Vector3f normal(plane.x, plane.y, plane.z);
    const float d = Dot(normal, ray.direction);
    // Going by the sign, only a ray running against the normal can hit. For plane (0, 1, 0, 0), a
    // ray from y = 5 with direction (0, -1, 0) has d = -1 and t = -5 / -1 = 5; the same ray
    // pointing up is rejected. t is in multiples of the direction's length.
    if (d > 0.0f || std::fabs(d) <= 0.000001f)
        return false;
    t = (-Dot(normal, ray.origin) - plane.w) / d;
    return t > 0.0f;
}

float RaycastNearestPlane(const Ray& ray, const Vector4f* planes, int count, int& index)
{
    float nearest = -1.0f;
    index = -1;
    for (int i = 0; i < count; ++i)
    {
        float t;
        // t is read only after a hit, since a miss may leave it unset. index == -1 stands for
        // "nothing found yet", and the strict comparison keeps the earlier plane on a tie.
        if (IntersectRayPlane(ray, planes[i], t) && (index == -1 || t < nearest))
        {
            nearest = t;
            index = i;
        }
    }
    return nearest;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Vector4f& plane, Vector3f& out)
{
    const Vector3f normal(plane.x, plane.y, plane.z);
    const Vector3f ab = b - a;
    const float m = Dot(normal, ab);
    // m is the change in plane distance from a to b, so this rejects segments parallel to the
    // plane and also very short ones. Callers that know the ends lie on different sides still have
    // to handle false, as ClipPolygonByPlane does.
    if (std::fabs(m) <= 0.000001f)
        return false;
    // With plane distances -1 at a and 3 at b, m is 4 and t is 1 / 4.
    const float t = (-Dot(normal, a) - plane.w) / m;
    if (t < 0.0f || t > 1.0f)
        return false;
    out = a + ab * t;
    return true;
}

float DistanceBehindNearestPlane(const Vector3f& point, const Vector4f* planes, int count)
{
    float nearest = 0.0f;
    bool behind = false;
    for (int i = 0; i < count; ++i)
    {
        const float d = PlaneDistance(planes[i], point);
        // Among negative distances the largest is the nearest plane: for -3 and -0.5 the result is
        // 0.5. The flag is needed because nearest starts at 0, which no negative distance exceeds.
        if (d < 0.0f && (!behind || d > nearest))
        {
            nearest = d;
            behind = true;
        }
    }
    return behind ? -nearest : 0.0f;
}

// Gives the same box as TransformAABBByCorners apart from rounding, without visiting eight
// corners. A quarter turn about z takes extents (1, 2, 3) to (2, 1, 3).
AABB TransformAABB(const AABB& box, const Matrix4x4f& m)
{
    const Vector3f center = m.MultiplyPoint3(box.m_Center);
    Vector3f extent;
    for (int row = 0; row < 3; ++row)
        extent[row] = std::fabs(m.Get(row, 0)) * box.m_Extent.x + std::fabs(m.Get(row, 1)) * box.m_Extent.y +
                      std::fabs(m.Get(row, 2)) * box.m_Extent.z;
    return AABB(center, extent);
}

AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& matrix)
{
    MinMaxAABB bounds = EmptyMinMaxAABB();
    GrowByTransformedCorners(box, matrix, bounds);
    return AABB(bounds.GetCenter(), bounds.GetExtent());
}

AABB TransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    return PlaceByRotation(box.m_Center, box.m_Extent, r, position);
}

AABB InverseTransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f r;
    // The conjugate is the inverse rotation only for a unit quaternion. The position is subtracted
    // before rotating, the reverse order of TransformAABBByPose, which is why the offset passed on
    // is zero.
    QuaternionToMatrix3x3(Conjugate(rotation), r);
    return PlaceByRotation(box.m_Center - position, box.m_Extent, r, Vector3f(0, 0, 0));
}

void GetAABBCorners(const AABB& box, Vector3f corners[8])
{
    for (int i = 0; i < 8; ++i)
    {
        // Bits 0, 1 and 2 of the index choose the side on x, y and z: corner 5 (binary 101) is (+,
        // -, +).
        corners[i] = Vector3f(box.m_Center.x + ((i & 1) != 0 ? box.m_Extent.x : -box.m_Extent.x),
                              box.m_Center.y + ((i & 2) != 0 ? box.m_Extent.y : -box.m_Extent.y),
                              box.m_Center.z + ((i & 4) != 0 ? box.m_Extent.z : -box.m_Extent.z));
    }
}

void CalculateFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8])
{
    // Walks around the face, so consecutive corners share an edge, as the face table in
    // ClipFrustumToBoundsAndExtrude requires. GetAABBCorners numbers differently: its corner 2 is
    // (-, +), here corner 2 is (+, +).
    static const float kFace[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 8; ++i)
        corners[i] =
            ProjectPoint(clipToWorld, Vector3f(kFace[i % 4][0], kFace[i % 4][1], i < 4 ? -1.0f : 1.0f));
}

void InterpolateFrustumCorners(const Vector3f corners[8], float nearFraction, float farFraction,
                               Vector3f out[8])
{
    for (int i = 0; i < 4; ++i)
    {
        // The full near-to-far vector, not normalised, so the fractions are shares of its length.
        // With near z 1 and far z 101, a fraction of 0.25 gives z 26.
        const Vector3f edge = corners[i + 4] - corners[i];
        // Read before writing: out may be the corners themselves.
        const Vector3f start = corners[i];
        out[i] = start + edge * nearFraction;
        out[i + 4] = start + edge * farFraction;
    }
}

void GetSpotLightPyramidPoints(const Matrix4x4f& localToWorld, float range, float cotangentHalfAngle,
                               Vector3f points[5])
{
    // Dividing by the cotangent multiplies by the tangent, giving half the base's side at that
    // range: range 10 and cotangent 2 give 5. The cotangent must not be 0.
    const float s = range / cotangentHalfAngle;
    points[0] = localToWorld.GetPosition();
    points[1] = localToWorld.MultiplyPoint3(Vector3f(-s, -s, range));
    points[2] = localToWorld.MultiplyPoint3(Vector3f(s, -s, range));
    points[3] = localToWorld.MultiplyPoint3(Vector3f(s, s, range));
    points[4] = localToWorld.MultiplyPoint3(Vector3f(-s, s, range));
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

// Picks the cheapest method the matrix allows. The caller's transformType is believed, not
// checked: leaving out the non-uniform bit for such a matrix measures every axis with the length
// of the first column.
bool IntersectSphereTransformedAABB(const AABB& localBox, const Matrix4x4f& m, uint32_t transformType,
                                    const Vector4f& sphere)
{
    const Vector3f centre(sphere.x, sphere.y, sphere.z);
    const float radius = sphere.w;
    const Vector3f columns[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
    if ((transformType & kTransformNonUniformScale) == 0)
    {
        // Rotation and a uniform scale: the sphere moves into the box's space and keeps its shape.
        const float k = transformType != 0 ? 1.0f / Magnitude(columns[0]) : 1.0f;
        const Vector3f d = centre - m.GetPosition();
        // Each column is a unit axis times the scale, so one k makes it a unit axis and the other
        // converts the distance to local units. At scale 2, d = (4, 0, 0) and column (2, 0, 0)
        // give 0.25 * 8 = 2.
        const Vector3f local(k * k * Dot(d, columns[0]), k * k * Dot(d, columns[1]),
                             k * k * Dot(d, columns[2]));
        return SqrDistancePointAABB(local, localBox) < (k * radius) * (k * radius);
    }

    const Vector3f d = centre - m.MultiplyPoint3(localBox.m_Center);
    // The box's centre lies inside the sphere, so they overlap whatever the axes are.
    if (SqrMagnitude(d) < radius * radius)
        return true;
    Vector3f axes[3];
    for (int i = 0; i < 3; ++i)
    {
        const float length = Magnitude(columns[i]);
        axes[i] = length != 0.0f ? columns[i] / length : columns[i];
    }
    const float skew = std::max({std::fabs(Dot(axes[0], axes[1])), std::fabs(Dot(axes[1], axes[2])),
                                 std::fabs(Dot(axes[2], axes[0]))});
    // With perpendicular axes the gaps along them are independent, so their squares add up to the
    // squared distance from the sphere's centre to the box.
    if (skew <= 0.0001f)
    {
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            const float u = std::max(0.0f, std::fabs(Dot(d, axes[i])) -
                                               std::fabs(localBox.m_Extent[i] * Magnitude(columns[i])));
            sum += u * u;
        }
        return sum < radius * radius;
    }
    // Skewed axes: separate along the normals of the box's faces, the dual basis of its axes.
    const Vector3f dual[3] = {NormalizeOrZero(Cross(axes[1], axes[2])),
                              NormalizeOrZero(Cross(axes[2], axes[0])),
                              NormalizeOrZero(Cross(axes[0], axes[1]))};
    float largest = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // A face's normal is perpendicular to the two columns lying in that face, so only the
        // remaining column contributes to the half-thickness. Each gap is at most the real
        // distance, so comparing the largest with the radius cannot reject a sphere that truly
        // overlaps.
        const float u = std::max(0.0f, std::fabs(Dot(d, dual[i])) -
                                           std::fabs(localBox.m_Extent[i] * Dot(columns[i], dual[i])));
        largest = std::max(largest, u);
    }
    return largest < radius;
}

void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& centre, float& radius)
{
    const Vector3f& p0 = corners[0];
    const Vector3f& p1 = corners[3];
    const Vector3f& p2 = corners[5];
    const Vector3f& p3 = corners[7];
    Vector3f c = (p2 + p3) * 0.5f;
    // Tries the sphere whose diameter joins the two far corners p2 and p3, and accepts it when p0
    // and p1 are no farther from its centre than p2. This is the smallest sphere that can hold
    // both far corners.
    if (SqrMagnitude(p0 - c) <= SqrMagnitude(p2 - c) && SqrMagnitude(p2 - c) >= SqrMagnitude(p1 - c))
    {
        centre = c;
        radius = Magnitude(p2 - c);
        return;
    }
    c = (p0 + p1) * 0.5f;
    if (SqrMagnitude(p2 - c) <= SqrMagnitude(p0 - c) && SqrMagnitude(p0 - c) >= SqrMagnitude(p3 - c))
    {
        centre = c;
        radius = Magnitude(p0 - c);
        return;
    }
    const Vector3f points[4] = {p0, p1, p2, p3};
    CircumsphereOfFourPoints(points, centre, radius);
}

void CircumsphereOfFourPoints(const Vector3f points[4], Vector3f& centre, float& radius)
{
    // Solves 2 c . p + (r^2 - |c|^2) = |p|^2 for the four points by Cramer's rule: xs, ys and zs
    // are the base matrix with one column replaced by the squared lengths, and cs serves the
    // radius. Doubles keep the differences of these large products usable.
    double rows[4][4], xs[4][4], ys[4][4], zs[4][4], cs[4][4];
    for (int i = 0; i < 4; ++i)
    {
        const double x = points[i].x, y = points[i].y, z = points[i].z;
        const double s = x * x + y * y + z * z;
        const double row[4] = {x, y, z, 1.0};
        for (int c = 0; c < 4; ++c)
            rows[i][c] = xs[i][c] = ys[i][c] = zs[i][c] = row[c];
        xs[i][0] = s;
        ys[i][1] = s;
        zs[i][2] = s;
        cs[i][0] = s;
        cs[i][1] = x;
        cs[i][2] = y;
        cs[i][3] = z;
    }
    const double d = Determinant4(rows);
    // D is six times the tetrahedron's volume: against the edges' product it tells points in one plane,
    // whatever their scale.
    const double scale = double(Magnitude(points[1] - points[0])) * double(Magnitude(points[2] - points[0])) *
                         double(Magnitude(points[3] - points[0]));
    // Written as a negated comparison so that coincident points, where both sides are 0, and NaN
    // input also end in the zero sphere instead of a division.
    if (!(std::fabs(d) > 1e-9 * scale))
    {
        centre = Vector3f(0, 0, 0);
        radius = 0.0f;
        return;
    }
    const double cx = Determinant4(xs) / (2.0 * d);
    const double cy = Determinant4(ys) / (2.0 * d);
    const double cz = Determinant4(zs) / (2.0 * d);
    centre = Vector3f(float(cx), float(cy), float(cz));
    const double squared = cx * cx + cy * cy + cz * cz - Determinant4(cs) / d;
    // Rounding can push a tiny squared radius below 0, where the square root would give NaN.
    radius = float(std::sqrt(std::max(0.0, squared)));
}

bool ClipPolygonByPlane(const Vector3f* vertices, uint8_t count, const Vector4f& plane, Vector3f* outVertices,
                        uint8_t& outCount, Vector3f* capPoints, int& capCount)
{
    // outCount is reset here but capCount is not, so a caller can collect the cap points of
    // several polygons; it must set capCount to 0 before the first.
    outCount = 0;
    if (count < 3)
        return false;
    int emitted = 0;
    auto emit = [&](const Vector3f& p)
    {
        if (emitted < 255)
            outVertices[emitted++] = p;
    };
    auto cap = [&](const Vector3f& p)
    {
        if (capCount < kMaxClipCapPoints)
            capPoints[capCount++] = p;
    };
    // Each edge emits only its end vertex, so a kept vertex appears once, from the edge arriving
    // at it. Square (0,0), (2,0), (2,2), (0,2) clipped to x >= 1 gives (1,0), (2,0), (2,2), (1,2),
    // with (1,0) and (1,2) as cap points.
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = vertices[i];
        const Vector3f& b = vertices[(i + 1) % count];
        const bool aBehind = PlaneDistance(plane, a) < 0.0f;
        const bool bBehind = PlaneDistance(plane, b) < 0.0f;
        if (!aBehind && !bBehind)
        {
            emit(b);
        }
        else if (aBehind != bBehind)
        {
            Vector3f crossing;
            // The ends lie on different sides, yet the segment test can refuse a nearly parallel
            // or very short edge. The end on the inner side then stands in for the crossing, which
            // may repeat a vertex but keeps the outline closed.
            if (!IntersectSegmentPlane(a, b, plane, crossing))
                crossing = aBehind ? b : a;
            emit(crossing);
            cap(crossing);
            if (!bBehind)
                emit(b);
        }
    }
    outCount = uint8_t(emitted);
    return emitted > 0;
}

void CalculateClippedPolygonsScreenBounds(const uint8_t* vertexCounts, const Vector3f* vertices,
                                          int polygonCount, const Vector4f& plane,
                                          const Matrix4x4f& viewProjection, MinMaxAABB& out)
{
    Vector3f clipped[2 * kMaxClipPolygonVertices];
    Vector3f caps[kMaxClipCapPoints];
    for (int p = 0; p < polygonCount; ++p)
    {
        // Limits the vertices to what the clipped buffer is sized for, at two per edge. The
        // pointer below still advances by the full count, so the next polygon starts at the right
        // place.
        const uint8_t count = std::min<uint8_t>(vertexCounts[p], kMaxClipPolygonVertices);
        uint8_t kept = 0;
        int capCount = 0;
        ClipPolygonByPlane(vertices, count, plane, clipped, kept, caps, capCount);
        vertices += vertexCounts[p];
        for (int i = 0; i < kept; ++i)
        {
            const Vector3f q = ProjectPoint(viewProjection, clipped[i]);
            out.m_Min = Min(out.m_Min, q);
            out.m_Max = Max(out.m_Max, q);
        }
    }
    // Only x and y are limited; z keeps the projected range. If nothing was kept and out began as
    // an inverted infinite box, it stays inverted, so the caller can recognise an empty result.
    out.m_Min.x = std::max(out.m_Min.x, -1.0f);
    out.m_Min.y = std::max(out.m_Min.y, -1.0f);
    out.m_Max.x = std::min(out.m_Max.x, 1.0f);
    out.m_Max.y = std::min(out.m_Max.y, 1.0f);
}

void ClipFrustumToBoundsAndExtrude(const Vector3f corners[8], const Vector3f& direction,
                                   const MinMaxAABB& bounds, dynamic_array<Vector3f>& outPoints)
{
    // Inward planes of the bounds: y - min.y >= 0 and max.y - y >= 0, then the same for x and z.
    const Vector4f planes[6] = {
        Vector4f(0, 1, 0, -bounds.m_Min.y), Vector4f(0, -1, 0, bounds.m_Max.y),
        Vector4f(1, 0, 0, -bounds.m_Min.x), Vector4f(-1, 0, 0, bounds.m_Max.x),
        Vector4f(0, 0, 1, -bounds.m_Min.z), Vector4f(0, 0, -1, bounds.m_Max.z),
    };
    static const uint8_t kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                         {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    // Six faces and one cap for each of the first five planes.
    constexpr int kMaxPolygons = 11;
    // Two sets used in turn: each plane reads polygons[current] and writes the other, so no
    // polygon is overwritten while it is still being read.
    ClipPolygon polygons[2][kMaxPolygons];
    int polygonCount = 6;
    for (int f = 0; f < 6; ++f)
    {
        polygons[0][f].count = 4;
        for (int v = 0; v < 4; ++v)
            polygons[0][f].vertices[v] = corners[kFaces[f][v]];
    }
    int current = 0;
    Vector3f caps[kMaxClipCapPoints];
    Vector3f clipped[2 * kMaxClipPolygonVertices];
    for (int p = 0; p < 6; ++p)
    {
        int capCount = 0;
        int kept = 0;
        ClipPolygon* next = polygons[1 - current];
        for (int i = 0; i < polygonCount; ++i)
        {
            const ClipPolygon& polygon = polygons[current][i];
            uint8_t count = 0;
            // A polygon wholly behind the plane is dropped, and kept closes the gap it would leave
            // in the next set.
            if (!ClipPolygonByPlane(polygon.vertices, polygon.count, planes[p], clipped, count, caps,
                                    capCount))
                continue;
            next[kept].count = std::min<uint8_t>(count, kMaxClipPolygonVertices);
            std::copy(clipped, clipped + next[kept].count, next[kept].vertices);
            ++kept;
        }
        // The cap stands for the new face opened by the cut, so that later planes can cut it too.
        // The last plane needs none: its crossing points are already vertices of the clipped
        // polygons and nothing cuts them again.
        if (p < 5 && capCount > 0 && kept < kMaxPolygons)
        {
            next[kept].count = uint8_t(std::min(capCount, kMaxClipPolygonVertices));
            std::copy(caps, caps + next[kept].count, next[kept].vertices);
            ++kept;
        }
        polygonCount = kept;
        current = 1 - current;
    }
    if (polygonCount == 0)
        return;

    size_t pointCount = 0;
    for (int i = 0; i < polygonCount; ++i)
        pointCount += polygons[current][i].count;
    // Up to two entries per vertex. Points are appended after what outPoints already holds, and a
    // vertex shared by several polygons appears once for each.
    outPoints.reserve(outPoints.size() + pointCount * 2);
    const Vector3f away = -direction;
    for (int i = 0; i < polygonCount; ++i)
    {
        const ClipPolygon& polygon = polygons[current][i];
        for (int v = 0; v < polygon.count; ++v)
        {
            const Vector3f& point = polygon.vertices[v];
            outPoints.push_back(point);
            // Slab test: low and high bound the stretch of the ray inside the bounds on the axes
            // seen so far, in multiples of away. With bounds 0 to 10, z = 4 and step 2, the
            // crossings are -2 and 3, so the stretch becomes 0 to 3.
            float low = 0.0f, high = 1e30f;
            bool exits = true;
            for (int axis = 2; axis >= 0 && exits; --axis)
            {
                const float step = away[axis];
                // Along an axis the ray hardly moves on, dividing would give huge or undefined
                // values, so the point only has to lie within the bounds there.
                if (step >= -1e-10f && step <= 1e-10f)
                {
                    exits = point[axis] >= bounds.m_Min[axis] && point[axis] <= bounds.m_Max[axis];
                    continue;
                }
                const float t0 = (bounds.m_Min[axis] - point[axis]) / step;
                const float t1 = (bounds.m_Max[axis] - point[axis]) / step;
                low = std::max(low, std::min(t0, t1));
                high = std::min(high, std::max(t0, t1));
                exits = low <= high;
            }
            // When the ray misses the bounds, for instance because rounding put the point slightly
            // outside, only the point itself is stored. Readers of outPoints therefore cannot
            // count on strict pairs.
            if (exits)
                outPoints.push_back(point + away * (high >= 0.0f ? high : low));
        }
    }
}
