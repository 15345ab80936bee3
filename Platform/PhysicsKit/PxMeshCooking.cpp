/*
 * Turns caller-supplied points and triangles into cooked mesh streams. Both cooking methods check
 * the points first, gather the result in a kit::MeshTriangles and hand that to
 * kit::WriteCookedMesh as the last step, so refused input leaves the stream untouched. Triangle
 * meshes keep all their vertices and lose the triangles without area. Convex meshes go through
 * HullBuilder, which starts from a tetrahedron and adds the points one at a time; the faces it
 * leaves alive are then renumbered and, on request, pushed outwards. Running out of memory gives
 * false, like bad input.
 */
#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/PxMeshFormat.h"
#include "Platform/PhysicsKit/PxVecMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace physx
{
namespace
{
// Copied as bytes because the caller's stride may leave a point unaligned; the index is widened to
// size_t before the multiplication so that, on 64-bit builds, a large offset does not wrap.
PxVec3 PointAt(const PxBoundedData& points, PxU32 i)
{
    PxVec3 v;
    std::memcpy(&v, static_cast<const PxU8*>(points.data) + size_t(i) * points.stride, sizeof(PxVec3));
    return v;
}

bool FinitePoint(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

using kit::Cross;
using kit::Dot;
using kit::Sub;

bool PointsUsable(const PxBoundedData& points)
{
    if (points.data == nullptr || points.count == 0 || points.stride < sizeof(PxVec3))
        return false;
    // One NaN or infinity refuses the whole set, since the comparisons and plane distances further
    // on mean nothing with such values.
    for (PxU32 i = 0; i < points.count; ++i)
        if (!FinitePoint(PointAt(points, i)))
            return false;
    return true;
}

// Incremental hull: each point outside the current hull removes the faces it sees and closes the hole
// with faces to the horizon. Faces are kept outward-wound.
class HullBuilder
{
public:
    // A triangle by point numbers, with its plane: a point x is in front when Dot(normal, x) -
    // offset is positive. A face that gets covered is marked dead in place, so whoever walks the
    // list must check alive.
    struct Face
    {
        PxU32 v[3];
        PxVec3 normal;
        PxReal offset;
        bool alive;
    };

    // Epsilon is a distance: a point must lie further than that in front of a face to change the
    // hull. The points are held by pointer and must not move during the build. The face list is
    // not emptied here, so one builder serves one build.
    bool build(const kit::Array<PxVec3>& points, PxReal epsilon)
    {
        m_Points = &points;
        m_Epsilon = epsilon;
        PxU32 start[4];
        if (!initialSimplex(start))
            return false;
        // The four triples name each side of the tetrahedron once; their winding does not matter,
        // as addFace turns them.
        const PxU32 order[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
        for (const auto& f : order)
            if (!addFace(start[f[0]], start[f[1]], start[f[2]], start))
                return false;
        for (PxU32 p = 0; p < points.size(); ++p)
            if (!addPoint(p))
                return false;
        return true;
    }

    const kit::Array<Face>& faces() const { return m_Faces; }

private:
    // Picks four points that span a volume: an outermost point in x, the point farthest from it,
    // the one farthest from their line and the one farthest from their plane. Points that
    // coincide, line up or lie flat within epsilon give false.
    bool initialSimplex(PxU32 out[4])
    {
        const kit::Array<PxVec3>& pts = *m_Points;
        PxU32 a = 0, b = 0;
        for (PxU32 i = 1; i < pts.size(); ++i)
        {
            if (pts[i].x < pts[a].x)
                a = i;
            if (pts[i].x > pts[b].x)
                b = i;
        }
        PxReal best = 0.0f;
        for (PxU32 i = 0; i < pts.size(); ++i)
        {
            const PxVec3 d = Sub(pts[i], pts[a]);
            if (Dot(d, d) > best)
            {
                best = Dot(d, d);
                b = i;
            }
        }
        if (best <= m_Epsilon * m_Epsilon)
            return false;
        PxU32 c = a;
        best = 0.0f;
        for (PxU32 i = 0; i < pts.size(); ++i)
        {
            const PxVec3 n = Cross(Sub(pts[b], pts[a]), Sub(pts[i], pts[a]));
            if (Dot(n, n) > best)
            {
                best = Dot(n, n);
                c = i;
            }
        }
        // The cross product's length is the distance from the line times the length of a-b, hence
        // epsilon is scaled by that length: with a-b 10 long and epsilon 0.001, the bound is 0.01.
        if (c == a || std::sqrt(best) <= m_Epsilon * std::sqrt(Dot(Sub(pts[b], pts[a]), Sub(pts[b], pts[a]))))
            return false;
        const PxVec3 n = Cross(Sub(pts[b], pts[a]), Sub(pts[c], pts[a]));
        const PxReal nLength = std::sqrt(Dot(n, n));
        PxU32 d = a;
        best = 0.0f;
        for (PxU32 i = 0; i < pts.size(); ++i)
        {
            const PxReal h = std::fabs(Dot(n, Sub(pts[i], pts[a]))) / nLength;
            if (h > best)
            {
                best = h;
                d = i;
            }
        }
        if (best <= m_Epsilon)
            return false;
        out[0] = a;
        out[1] = b;
        out[2] = c;
        out[3] = d;
        return true;
    }

    // The face a, b, c turned so that the simplex's centre lies behind it.
    bool addFace(PxU32 a, PxU32 b, PxU32 c, const PxU32 simplex[4])
    {
        const kit::Array<PxVec3>& pts = *m_Points;
        PxVec3 centre;
        for (int i = 0; i < 4; ++i)
            centre = PxVec3(centre.x + pts[simplex[i]].x * 0.25f, centre.y + pts[simplex[i]].y * 0.25f,
                            centre.z + pts[simplex[i]].z * 0.25f);
        Face face = makeFace(a, b, c);
        if (Dot(face.normal, centre) - face.offset > 0.0f)
            face = makeFace(a, c, b);
        return m_Faces.pushBack(face);
    }

    // A triangle without area gets a zero normal and a zero offset; its distance to any finite
    // point is then 0, so addPoint does not count it as seen.
    Face makeFace(PxU32 a, PxU32 b, PxU32 c) const
    {
        const kit::Array<PxVec3>& pts = *m_Points;
        Face face;
        face.v[0] = a;
        face.v[1] = b;
        face.v[2] = c;
        PxVec3 n = Cross(Sub(pts[b], pts[a]), Sub(pts[c], pts[a]));
        const PxReal length = std::sqrt(Dot(n, n));
        face.normal = length > 0.0f ? PxVec3(n.x / length, n.y / length, n.z / length) : PxVec3();
        face.offset = Dot(face.normal, pts[a]);
        face.alive = true;
        return face;
    }

    // Extends the hull to take in one point. A point that no living face sees is inside or on the
    // hull and is done after the first scan.
    bool addPoint(PxU32 p)
    {
        const PxVec3& point = (*m_Points)[p];
        bool visible = false;
        for (PxU32 f = 0; f < m_Faces.size() && !visible; ++f)
            visible = m_Faces[f].alive && Dot(m_Faces[f].normal, point) - m_Faces[f].offset > m_Epsilon;
        if (!visible)
            return true;
        // Horizon edges: edges of seen faces whose twin belongs to a face not seen.
        m_Horizon.clear();
        const PxU32 faceCount = m_Faces.size();
        for (PxU32 f = 0; f < faceCount; ++f)
        {
            // The reference stays valid because this loop only marks faces dead; new ones, which
            // may move the array, are appended after it.
            Face& face = m_Faces[f];
            if (!face.alive || Dot(face.normal, point) - face.offset <= m_Epsilon)
                continue;
            face.alive = false;
            for (int e = 0; e < 3; ++e)
            {
                // Neighbours with the same winding run along a shared edge in opposite directions.
                // If (0,1,2) and (2,1,3) are both seen, 1-2 and 2-1 cancel and the horizon keeps
                // 0-1, 2-0, 1-3 and 3-2.
                const PxU32 from = face.v[e], to = face.v[(e + 1) % 3];
                // A twin edge already on the horizon was shared by two seen faces: it goes.
                bool removed = false;
                for (PxU32 h = 0; h + 1 < m_Horizon.size(); h += 2)
                    if (m_Horizon[h] == to && m_Horizon[h + 1] == from)
                    {
                        m_Horizon[h] = m_Horizon[m_Horizon.size() - 2];
                        m_Horizon[h + 1] = m_Horizon[m_Horizon.size() - 1];
                        m_Horizon.resize(m_Horizon.size() - 2);
                        removed = true;
                        break;
                    }
                if (!removed && (!m_Horizon.pushBack(from) || !m_Horizon.pushBack(to)))
                    return false;
            }
        }
        // Each new face keeps the direction of the edge from the face it replaces, so it is wound
        // outwards like its neighbours.
        for (PxU32 h = 0; h + 1 < m_Horizon.size(); h += 2)
            if (!m_Faces.pushBack(makeFace(m_Horizon[h], m_Horizon[h + 1], p)))
                return false;
        // Dead faces are squeezed out now and then so that the scans stay short.
        if (m_Faces.size() > 4 * 1024)
        {
            PxU32 kept = 0;
            for (PxU32 f = 0; f < m_Faces.size(); ++f)
                if (m_Faces[f].alive)
                    m_Faces[kept++] = m_Faces[f];
            m_Faces.resize(kept);
        }
        return true;
    }

    const kit::Array<PxVec3>* m_Points = nullptr;
    PxReal m_Epsilon = 0.0f;
    kit::Array<Face> m_Faces;
    kit::Array<PxU32> m_Horizon;
};
} // namespace

bool PxCooking::cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) const
{
    const bool shortIndices = (desc.flags & PxMeshFlag::e16_BIT_INDICES) != 0;
    const PxU32 indexSize = shortIndices ? 2 : 4;
    if (!PointsUsable(desc.points) || desc.triangles.data == nullptr || desc.triangles.count == 0 ||
        desc.triangles.stride < 3 * indexSize)
        return false;
    kit::MeshTriangles mesh;
    if (!mesh.vertices.resize(desc.points.count))
        return false;
    for (PxU32 i = 0; i < desc.points.count; ++i)
        mesh.vertices[i] = PointAt(desc.points, i);
    const bool flip = (desc.flags & PxMeshFlag::eFLIPNORMALS) != 0;
    for (PxU32 t = 0; t < desc.triangles.count; ++t)
    {
        const PxU8* at = static_cast<const PxU8*>(desc.triangles.data) + size_t(t) * desc.triangles.stride;
        PxU32 v[3];
        for (int k = 0; k < 3; ++k)
        {
            if (shortIndices)
            {
                PxU16 s;
                std::memcpy(&s, at + k * 2, 2);
                v[k] = s;
            }
            else
                std::memcpy(&v[k], at + k * 4, 4);
            if (v[k] >= desc.points.count)
                return false;
        }
        // Triangles with exactly zero area are dropped. The remap keeps the source numbers: if
        // triangle 1 of 0, 1 and 2 is dropped, it holds 0 and 2.
        const PxVec3 n = Cross(Sub(mesh.vertices[v[1]], mesh.vertices[v[0]]),
                               Sub(mesh.vertices[v[2]], mesh.vertices[v[0]]));
        if (Dot(n, n) == 0.0f)
            continue;
        if (flip)
            std::swap(v[1], v[2]);
        for (int k = 0; k < 3; ++k)
            if (!mesh.indices.pushBack(v[k]))
                return false;
        if (!mesh.remap.pushBack(t))
            return false;
    }
    if (mesh.indices.empty())
        return false;
    return kit::WriteCookedMesh(stream, kit::kCookedTriangles, m_Params.targetPlatform == PxPlatform::ePLAYSTATION3,
                                mesh);
}

bool PxCooking::cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream) const
{
    const bool inflate = (desc.flags & PxConvexFlag::eINFLATE_CONVEX) != 0;
    // The skin width test is a negated comparison so that NaN is refused as well.
    if (!PointsUsable(desc.points) || desc.points.count < 4 || (inflate && !(m_Params.skinWidth > 0.0f)))
        return false;
    kit::Array<PxVec3> points;
    if (!points.resize(desc.points.count))
        return false;
    PxReal extent = 0.0f;
    for (PxU32 i = 0; i < desc.points.count; ++i)
    {
        points[i] = PointAt(desc.points, i);
        extent = std::max({extent, std::fabs(points[i].x), std::fabs(points[i].y), std::fabs(points[i].z)});
    }
    HullBuilder builder;
    // The tolerance follows the largest coordinate, as float rounding does: an extent of 100 gives
    // 0.001. The lower bound keeps it above zero when all points sit at the origin.
    if (!builder.build(points, std::max(extent, 1e-6f) * 1e-5f))
        return false;
    // The hull keeps only the points its faces use, in their first-use order.
    kit::MeshTriangles hull;
    kit::Array<PxU32> newIndex;
    if (!newIndex.resize(points.size()))
        return false;
    // The all-ones value marks a point that no face has used yet.
    for (PxU32 i = 0; i < points.size(); ++i)
        newIndex[i] = 0xFFFFFFFFu;
    const auto& faces = builder.faces();
    for (PxU32 f = 0; f < faces.size(); ++f)
    {
        if (!faces[f].alive)
            continue;
        for (int k = 0; k < 3; ++k)
        {
            const PxU32 v = faces[f].v[k];
            if (newIndex[v] == 0xFFFFFFFFu)
            {
                newIndex[v] = hull.vertices.size();
                if (!hull.vertices.pushBack(points[v]))
                    return false;
            }
            if (!hull.indices.pushBack(newIndex[v]))
                return false;
        }
        if (!hull.remap.pushBack(hull.remap.size()))
            return false;
    }
    // A hull must stay below the limit, not reach it: a vertexLimit of 64 allows 63 vertices, and
    // one of 256 or more allows 255.
    const PxU32 limit = std::min<PxU32>(desc.vertexLimit, kit::kMaxHullVertices + 1);
    if (hull.vertices.size() >= limit)
        return false;
    if (inflate)
    {
        // Each vertex moves out along its faces' mean normal, so that every face moves by the skin width.
        kit::Array<PxVec3> push;
        if (!push.resize(hull.vertices.size()))
            return false;
        for (PxU32 i = 0; i < push.size(); ++i)
            push[i] = PxVec3();
        for (PxU32 f = 0; f < faces.size(); ++f)
            if (faces[f].alive)
                for (int k = 0; k < 3; ++k)
                {
                    // Faces hold the builder's point numbers; newIndex turns them into hull
                    // vertices and was set for these corners by the renumbering loop.
                    PxVec3& p = push[newIndex[faces[f].v[k]]];
                    p = PxVec3(p.x + faces[f].normal.x, p.y + faces[f].normal.y, p.z + faces[f].normal.z);
                }
        for (PxU32 i = 0; i < push.size(); ++i)
        {
            const PxReal length = std::sqrt(Dot(push[i], push[i]));
            // A sum of zero gives no direction to move in, so that vertex stays put.
            if (length <= 0.0f)
                continue;
            const PxReal s = m_Params.skinWidth / length;
            hull.vertices[i] = PxVec3(hull.vertices[i].x + push[i].x * s, hull.vertices[i].y + push[i].y * s,
                                      hull.vertices[i].z + push[i].z * s);
        }
    }
    return kit::WriteCookedMesh(stream, kit::kCookedConvex, m_Params.targetPlatform == PxPlatform::ePLAYSTATION3,
                                hull);
}
} // namespace physx
