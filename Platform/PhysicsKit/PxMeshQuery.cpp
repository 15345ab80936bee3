/*
 * Answers ray, sweep, overlap, nearest-point, depth and bounds queries against convex meshes,
 * triangle meshes and height fields. Each query builds a MeshView, which puts the three kinds
 * behind one triangle list with the scale applied, and works in the pose's frame before turning
 * its results back to world space. Tree walks go through Traverse with two callbacks, one to
 * reject boxes and one to test triangles; in the ray, sweep and nearest-point queries these share
 * a best distance that shrinks as hits are found. The ray, overlap and closest-point queries treat
 * a convex mesh as solid and test for containment before the walk.
 */
#include "Platform/PhysicsKit/PxMeshQuery.h"

#include "Platform/PhysicsKit/PxCollisionMesh.h"
#include "Platform/PhysicsKit/PxVecMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace physx
{
namespace kit
{
namespace
{
// A mesh geometry seen from its pose's frame, its vertices scaled there: every query works in this frame.
struct MeshView
{
    // Borrowed from the geometry's mesh, so a view must not outlive it.
    const MeshTriangles* mesh = nullptr;
    // Columns of the scale matrix.
    PxVec3 column[3];
    bool convex = false;
    // An odd number of negative scales turns the faces inside out.
    bool mirrored = false;

    PxVec3 scaled(const PxVec3& v) const
    {
        return Add(Add(Mul(column[0], v.x), Mul(column[1], v.y)), Mul(column[2], v.z));
    }
    // Swapping two corners of a mirrored triangle makes the cross product of b - a and c - a point
    // outwards again, which the facing and containment tests rely on.
    void triangle(PxU32 t, PxVec3& a, PxVec3& b, PxVec3& c) const
    {
        a = scaled(mesh->vertices[mesh->indices[t * 3]]);
        b = scaled(mesh->vertices[mesh->indices[t * 3 + 1]]);
        c = scaled(mesh->vertices[mesh->indices[t * 3 + 2]]);
        if (mirrored)
            std::swap(b, c);
    }
    // The node's box in this frame, as centre and half extent.
    void box(const MeshTriangles::Node& node, PxVec3& centre, PxVec3& extent) const
    {
        const PxVec3 c = Mul(Add(node.bounds.minimum, node.bounds.maximum), 0.5f);
        const PxVec3 e = Mul(Sub(node.bounds.maximum, node.bounds.minimum), 0.5f);
        centre = scaled(c);
        // The absolute columns bound the scaled box from outside; with a turned scale the result
        // can be larger than needed, which costs extra visits but loses no triangle.
        extent = Add(Add(Mul(Abs(column[0]), e.x), Mul(Abs(column[1]), e.y)), Mul(Abs(column[2]), e.z));
    }
};

// Any type other than the two mesh types is read as a height field, so callers must pass one of
// these three kinds.
MeshView ViewOf(const PxGeometryHolder& geometry)
{
    MeshView view;
    PxMeshScale scale;
    switch (geometry.type)
    {
    case PxGeometryType::eCONVEXMESH:
        view.mesh = &geometry.convexMesh.convexMesh->hull();
        view.convex = true;
        scale = geometry.convexMesh.scale;
        break;
    case PxGeometryType::eTRIANGLEMESH:
        view.mesh = &geometry.triangleMesh.triangleMesh->triangles();
        scale = geometry.triangleMesh.scale;
        break;
    default:
        view.mesh = &geometry.heightField.heightField->triangles();
        scale.scale = PxVec3(geometry.heightField.rowScale, geometry.heightField.heightScale,
                             geometry.heightField.columnScale);
        break;
    }
    // Scaling along the rotation's axes: turn in, scale, turn back.
    const PxVec3 axes[3] = {PxVec3(1, 0, 0), PxVec3(0, 1, 0), PxVec3(0, 0, 1)};
    for (int i = 0; i < 3; ++i)
    {
        // Each column is the image of one axis. Without rotation a scale of (2, 1, 3) gives (2, 0,
        // 0), (0, 1, 0) and (0, 0, 3).
        const PxVec3 turned = Rotate(scale.rotation, axes[i]);
        const PxVec3 s(turned.x * scale.scale.x, turned.y * scale.scale.y, turned.z * scale.scale.z);
        view.column[i] = Rotate(Conjugate(scale.rotation), s);
    }
    // The chained inequality is a parity test: signs (-, +, +) and (-, -, -) mirror, (-, -, +)
    // does not.
    view.mirrored = ((scale.scale.x < 0.0f) != (scale.scale.y < 0.0f)) != (scale.scale.z < 0.0f);
    return view;
}

// The conjugate undoes the turn of a unit quaternion. Scale is not undone, as the view's vertices
// carry it, so distances in this frame equal world distances.
PxVec3 ToLocal(const PxTransform& pose, const PxVec3& point)
{
    return Rotate(Conjugate(pose.q), Sub(point, pose.p));
}

// Visits the triangles whose boxes pass enter(centre, extent); visit answers false to stop.
template <typename Enter, typename Visit>
void Traverse(const MeshView& view, Enter enter, Visit visit)
{
    // Depth-first walk from node 0. A node with a count is a leaf over that many triangles from
    // first; otherwise first and first + 1 are its children. Boxes are tested when popped, not
    // when pushed, so a bound tightened by earlier triangles already applies.
    const MeshTriangles& mesh = *view.mesh;
    if (mesh.nodes.empty())
        return;
    PxU32 stack[96];
    PxU32 top = 0;
    stack[top++] = 0;
    while (top > 0)
    {
        const MeshTriangles::Node& node = mesh.nodes[stack[--top]];
        PxVec3 centre, extent;
        view.box(node, centre, extent);
        if (!enter(centre, extent))
            continue;
        if (node.count > 0)
        {
            for (PxU32 t = node.first; t < node.first + node.count; ++t)
                if (!visit(t))
                    return;
        }
        else if (top + 2 <= 96)
        {
            stack[top++] = node.first + 1;
            stack[top++] = node.first;
        }
    }
}

// Clips the stretch from 0 to reach against the box's three pairs of planes and fails once nothing
// is left. With the origin 5 before the centre in x, a half extent of 1 and direction +1, the x
// planes leave 4 to 6.
bool RayEntersBox(const PxVec3& origin, const PxVec3& dir, PxReal reach, const PxVec3& centre,
                  const PxVec3& extent)
{
    PxReal enter = 0.0f, leave = reach;
    for (int axis = 0; axis < 3; ++axis)
    {
        const PxReal o = At(origin, axis) - At(centre, axis), d = At(dir, axis), e = At(extent, axis);
        // A ray parallel to the planes either runs between them or misses; dividing by zero would
        // give infinities or NaN.
        if (d == 0.0f)
        {
            if (o < -e || o > e)
                return false;
            continue;
        }
        PxReal t0 = (-e - o) / d, t1 = (e - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

// Squared distance, 0 inside the box, so it compares directly with the squared best of
// NearestOnSurface.
PxReal Distance2ToBox(const PxVec3& point, const PxVec3& centre, const PxVec3& extent)
{
    PxReal sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const PxReal d = std::fabs(At(point, axis) - At(centre, axis)) - At(extent, axis);
        if (d > 0.0f)
            sum += d * d;
    }
    return sum;
}

PxVec3 Normalized(const PxVec3& v)
{
    const PxReal length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Mul(v, 1.0f / length) : PxVec3();
}

// The ray's distance to the triangle, front-facing hits only unless bothSides; negative for no hit.
PxReal RayTriangle(const PxVec3& o, const PxVec3& d, const PxVec3& a, const PxVec3& b, const PxVec3& c,
                   bool bothSides, PxReal reach, bool& front)
{
    const PxVec3 e1 = Sub(b, a), e2 = Sub(c, a);
    const PxVec3 p = Cross(d, e2);
    const PxReal det = Dot(e1, p);
    // The determinant is positive when the ray runs against the triangle's normal, and zero when
    // it runs along its plane or the triangle has no area.
    front = det > 0.0f;
    if (det == 0.0f || (!front && !bothSides))
        return -1.0f;
    const PxReal inv = 1.0f / det;
    const PxVec3 s = Sub(o, a);
    // u and v are the weights of b and c at the crossing point, which is inside while both are at
    // least 0 and their sum is at most 1.
    const PxReal u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return -1.0f;
    const PxVec3 q = Cross(s, e1);
    const PxReal v = Dot(d, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return -1.0f;
    const PxReal t = Dot(e2, q) * inv;
    return t >= 0.0f && t <= reach ? t : -1.0f;
}

// The point is inside unless it lies in front of some face; points exactly on a face count as
// inside. It goes through the triangles without the tree, and the answer holds only for closed
// convex meshes with outward winding.
bool InsideConvex(const MeshView& view, const PxVec3& point)
{
    for (PxU32 t = 0; t < view.mesh->triangleCount(); ++t)
    {
        PxVec3 a, b, c;
        view.triangle(t, a, b, c);
        if (Dot(Cross(Sub(b, a), Sub(c, a)), Sub(point, a)) > 0.0f)
            return false;
    }
    return true;
}

// Decides from dot products which part of the triangle is nearest: a corner, an edge or the
// interior. The order of the tests matters, as the interior formula at the end presumes that
// corners and edges are ruled out.
PxVec3 ClosestOnTriangle(const PxVec3& p, const PxVec3& a, const PxVec3& b, const PxVec3& c)
{
    const PxVec3 ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
    const PxReal d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const PxVec3 bp = Sub(p, b);
    const PxReal d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    const PxReal vc = d1 * d4 - d3 * d2;
    // The fraction along a-b where p projects: for a at 0, b at 4 and p above 1, d1 is 4 and d3 is
    // -12, giving 4 / 16 = 0.25.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return Add(a, Mul(ab, d1 / (d1 - d3)));
    const PxVec3 cp = Sub(p, c);
    const PxReal d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const PxReal vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return Add(a, Mul(ac, d2 / (d2 - d6)));
    const PxReal va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return Add(b, Mul(Sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
    const PxReal denom = 1.0f / (va + vb + vc);
    return Add(a, Add(Mul(ab, vb * denom), Mul(ac, vc * denom)));
}

// The nearest surface point in the view's frame, and its triangle.
PxVec3 NearestOnSurface(const MeshView& view, const PxVec3& point, PxU32& triangle)
{
    // The best squared distance also serves as the box filter, so boxes no nearer than the best
    // triangle so far are skipped. With an empty tree the point itself and triangle 0 come back.
    PxReal best = std::numeric_limits<PxReal>::max();
    PxVec3 nearest = point;
    triangle = 0;
    Traverse(
        view, [&](const PxVec3& centre, const PxVec3& extent) { return Distance2ToBox(point, centre, extent) < best; },
        [&](PxU32 t)
        {
            PxVec3 a, b, c;
            view.triangle(t, a, b, c);
            const PxVec3 q = ClosestOnTriangle(point, a, b, c);
            const PxVec3 d = Sub(point, q);
            if (Dot(d, d) < best)
            {
                best = Dot(d, d);
                nearest = q;
                triangle = t;
            }
            return true;
        });
    return nearest;
}

// Separating axes of an axis-aligned box at the origin and a triangle.
bool BoxTouchesTriangle(const PxVec3& e, const PxVec3 v[3])
{
    // The corners must already be relative to the box centre and in the box's axes. First come the
    // three box axes, then the triangle's normal, then the nine products of box axes and edges;
    // one gap proves them apart. Mere contact counts as touching.
    for (int axis = 0; axis < 3; ++axis)
    {
        const PxReal lo = std::min({At(v[0], axis), At(v[1], axis), At(v[2], axis)});
        const PxReal hi = std::max({At(v[0], axis), At(v[1], axis), At(v[2], axis)});
        if (lo > At(e, axis) || hi < -At(e, axis))
            return false;
    }
    const PxVec3 edges[3] = {Sub(v[1], v[0]), Sub(v[2], v[1]), Sub(v[0], v[2])};
    auto separated = [&](const PxVec3& axis)
    {
        const PxReal p0 = Dot(v[0], axis), p1 = Dot(v[1], axis), p2 = Dot(v[2], axis);
        const PxReal r = e.x * std::fabs(axis.x) + e.y * std::fabs(axis.y) + e.z * std::fabs(axis.z);
        return std::min({p0, p1, p2}) > r || std::max({p0, p1, p2}) < -r;
    };
    if (separated(Cross(edges[0], edges[1])))
        return false;
    const PxVec3 boxAxes[3] = {PxVec3(1, 0, 0), PxVec3(0, 1, 0), PxVec3(0, 0, 1)};
    for (const PxVec3& boxAxis : boxAxes)
        for (const PxVec3& edge : edges)
        {
            const PxVec3 axis = Cross(boxAxis, edge);
            // An edge parallel to the box axis gives a product near zero, which is no usable
            // direction and is left out.
            if (Dot(axis, axis) > 1e-12f && separated(axis))
                return false;
        }
    return true;
}
} // namespace

bool RaycastMeshGeometry(const PxVec3& origin, const PxVec3& unitDir, const PxGeometryHolder& geometry,
                         const PxTransform& pose, PxReal maxDist, bool bothSides, PxGeomRaycastHit& hit)
{
    const MeshView view = ViewOf(geometry);
    const PxVec3 o = ToLocal(pose, origin);
    const PxVec3 d = Rotate(Conjugate(pose.q), unitDir);
    // From inside a convex mesh the ray hits at once: distance 0, a normal against the ray and no
    // face number.
    if (view.convex && InsideConvex(view, o))
    {
        hit.position = origin;
        hit.normal = Mul(unitDir, -1.0f);
        hit.distance = 0.0f;
        hit.faceIndex = 0xFFFFFFFFu;
        return true;
    }
    PxReal reach = maxDist;
    bool found = false;
    PxU32 best = 0;
    bool bestFront = true;
    Traverse(
        view, [&](const PxVec3& centre, const PxVec3& extent) { return RayEntersBox(o, d, reach, centre, extent); },
        [&](PxU32 t)
        {
            PxVec3 a, b, c;
            view.triangle(t, a, b, c);
            bool front;
            // Back faces are ignored for convex meshes whatever the caller asks: the origin is
            // outside here, so a front face is met first.
            const PxReal distance = RayTriangle(o, d, a, b, c, bothSides && !view.convex, reach, front);
            // The first hit may lie exactly at the limit; later ones must be strictly nearer, so
            // on a tie the first visited triangle stays.
            if (distance >= 0.0f && (!found || distance < reach))
            {
                reach = distance;
                found = true;
                best = t;
                bestFront = front;
            }
            return true;
        });
    if (!found)
        return false;
    PxVec3 a, b, c;
    view.triangle(best, a, b, c);
    PxVec3 normal = Normalized(Cross(Sub(b, a), Sub(c, a)));
    // A back-face hit reports the normal on the side the ray came from.
    if (!bestFront)
        normal = Mul(normal, -1.0f);
    hit.distance = reach;
    hit.position = Add(origin, Mul(unitDir, reach));
    hit.normal = Rotate(pose.q, normal);
    // The position in the list is not the caller's face number, as cooking may have dropped
    // triangles; the remap leads back to it.
    hit.faceIndex = view.convex ? 0xFFFFFFFFu : view.mesh->remap[best];
    return true;
}

PxBounds3 MeshGeometryBounds(const PxGeometryHolder& geometry, const PxTransform& pose)
{
    const MeshView view = ViewOf(geometry);
    PxBounds3 bounds;
    bounds.minimum = bounds.maximum = pose.p;
    if (view.mesh->nodes.empty())
        return bounds;
    PxVec3 centre, extent;
    view.box(view.mesh->nodes[0], centre, extent);
    const PxVec3 worldCentre = Add(pose.p, Rotate(pose.q, centre));
    // The half axes are turned one by one and their absolute values summed: (1, 1, 1) turned 45
    // degrees about y gives about 1.41 in x and z and 1 in y.
    const PxVec3 worldExtent = Add(Add(Abs(Rotate(pose.q, PxVec3(extent.x, 0, 0))),
                                       Abs(Rotate(pose.q, PxVec3(0, extent.y, 0)))),
                                   Abs(Rotate(pose.q, PxVec3(0, 0, extent.z))));
    bounds.minimum = Sub(worldCentre, worldExtent);
    bounds.maximum = Add(worldCentre, worldExtent);
    return bounds;
}

PxVec3 ClosestPointOnMeshGeometry(const PxVec3& point, const PxGeometryHolder& geometry, const PxTransform& pose)
{
    const MeshView view = ViewOf(geometry);
    const PxVec3 local = ToLocal(pose, point);
    if (view.convex && InsideConvex(view, local))
        return point;
    PxU32 triangle;
    return Add(pose.p, Rotate(pose.q, NearestOnSurface(view, local, triangle)));
}

PxReal MeshDepthInside(const PxVec3& point, const PxGeometryHolder& geometry, const PxTransform& pose,
                       PxVec3& outward)
{
    const MeshView view = ViewOf(geometry);
    const PxVec3 local = ToLocal(pose, point);
    if (view.convex)
    {
        PxReal depth = std::numeric_limits<PxReal>::max();
        PxVec3 normal(0, 1, 0);
        // Inside, the nearest face plane gives the depth and the way out: at x = 0.8 in a cube of
        // half size 1, that is 0.2 along +x. Outside, some value is negative and the result
        // becomes 0.
        for (PxU32 t = 0; t < view.mesh->triangleCount(); ++t)
        {
            PxVec3 a, b, c;
            view.triangle(t, a, b, c);
            const PxVec3 n = Normalized(Cross(Sub(b, a), Sub(c, a)));
            const PxReal below = -Dot(n, Sub(local, a));
            if (below < depth)
            {
                depth = below;
                normal = n;
            }
        }
        outward = Rotate(pose.q, normal);
        return std::max(depth, 0.0f);
    }
    // A point on a triangle surface lies on it, not below it.
    PxU32 triangle;
    NearestOnSurface(view, local, triangle);
    PxVec3 a, b, c;
    view.triangle(triangle, a, b, c);
    outward = Rotate(pose.q, Normalized(Cross(Sub(b, a), Sub(c, a))));
    return 0.0f;
}

bool SweepSphereMeshGeometry(const PxVec3& centre, PxReal radius, const PxVec3& unitDir, PxReal distance,
                             const PxGeometryHolder& geometry, const PxTransform& pose, PxGeomRaycastHit& hit)
{
    const MeshView view = ViewOf(geometry);
    const PxVec3 o = ToLocal(pose, centre);
    const PxVec3 d = Rotate(Conjugate(pose.q), unitDir);
    // Growing each box by the radius on all axes lets the sphere's centre be cast as a ray.
    const PxVec3 grow(radius, radius, radius);
    PxReal reach = distance;
    bool found = false;
    PxVec3 bestNormal;
    PxU32 best = 0;
    Traverse(
        view,
        [&](const PxVec3& c, const PxVec3& extent) { return RayEntersBox(o, d, reach, c, Add(extent, grow)); },
        [&](PxU32 t)
        {
            PxVec3 v[3];
            view.triangle(t, v[0], v[1], v[2]);
            // The face moved out by the radius towards the sphere, then the edges' capsules.
            PxVec3 n = Normalized(Cross(Sub(v[1], v[0]), Sub(v[2], v[0])));
            PxReal side = Dot(Sub(o, v[0]), n);
            if (side < 0.0f)
            {
                n = Mul(n, -1.0f);
                side = -side;
            }
            const PxReal approach = Dot(d, n);
            if (approach < 0.0f && side >= radius)
            {
                // Travel until the centre is one radius from the plane: side 5, radius 1 and
                // approach -0.5 give 8.
                const PxReal s = (side - radius) / -approach;
                const PxVec3 contact = Sub(Add(o, Mul(d, s)), Mul(n, radius));
                bool front;
                // Checks that the contact lies within the triangle by a short ray from one unit
                // above it; the plane is about 1 away, so a reach of 2 leaves room for rounding.
                if (s <= reach &&
                    RayTriangle(Add(contact, n), Mul(n, -1.0f), v[0], v[1], v[2], true, 2.0f, front) >= 0.0f)
                {
                    reach = s;
                    bestNormal = n;
                    best = t;
                    found = true;
                }
            }
            for (int e = 0; e < 3; ++e)
            {
                PxGeomRaycastHit edgeHit;
                // Sweeping a sphere against an edge equals casting its centre at a capsule of the
                // same radius, whose round ends cover the corners too. The segment is given in the
                // view's frame, so the normal is turned to world space at the end, like the
                // face's.
                if (RaycastSegmentCapsuleShape(o, d, v[e], v[(e + 1) % 3], radius, reach, edgeHit) &&
                    edgeHit.distance <= reach)
                {
                    reach = edgeHit.distance;
                    bestNormal = edgeHit.normal;
                    best = t;
                    found = true;
                }
            }
            return true;
        });
    if (!found)
        return false;
    hit.distance = reach;
    hit.normal = Rotate(pose.q, bestNormal);
    // This is the centre of the sphere at the hit, not the touched point on the surface.
    hit.position = Add(centre, Mul(unitDir, reach));
    hit.faceIndex = view.convex ? 0xFFFFFFFFu : view.mesh->remap[best];
    return true;
}

bool OverlapBoxMeshGeometry(const PxBoxGeometry& box, const PxTransform& boxPose, const PxGeometryHolder& geometry,
                            const PxTransform& pose)
{
    const MeshView view = ViewOf(geometry);
    const PxVec3 centre = ToLocal(pose, boxPose.p);
    const PxQuat toBox = Conjugate(Multiply(Conjugate(pose.q), boxPose.q));
    // A box wholly inside the solid touches no triangle, so its centre is tested first.
    if (view.convex && InsideConvex(view, centre))
        return true;
    const PxQuat boxTurn = Conjugate(toBox);
    const PxVec3& e = box.halfExtents;
    // Half size, along the mesh frame's axes, of the upright box around the turned one; used to
    // reject tree nodes.
    const PxVec3 reach = Add(Add(Abs(Rotate(boxTurn, PxVec3(e.x, 0, 0))), Abs(Rotate(boxTurn, PxVec3(0, e.y, 0)))),
                             Abs(Rotate(boxTurn, PxVec3(0, 0, e.z))));
    bool touches = false;
    Traverse(
        view,
        [&](const PxVec3& c, const PxVec3& extent)
        {
            for (int axis = 0; axis < 3; ++axis)
                if (std::fabs(At(c, axis) - At(centre, axis)) > At(extent, axis) + At(reach, axis))
                    return false;
            return true;
        },
        [&](PxU32 t)
        {
            PxVec3 v[3];
            view.triangle(t, v[0], v[1], v[2]);
            for (PxVec3& corner : v)
                corner = Rotate(toBox, Sub(corner, centre));
            touches = BoxTouchesTriangle(e, v);
            // One touching triangle settles the answer and ends the walk.
            return !touches;
        });
    return touches;
}
} // namespace kit
} // namespace physx
