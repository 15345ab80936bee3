#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Navigation/Carving/CarveGeometry.h"

#include <cstdint>

// Editable polygon mesh a tile is cut in: regions of planes remove the inside of the polygons they
// name, the rest is re-triangulated, merged into convex polygons of up to 6 vertices and welded to
// the existing vertices. Tile-relative coordinates, x and z on the ground.
class DynamicMesh
{
public:
    static constexpr int kMaxVerts = 6;
    static constexpr int kHashBuckets = 2048;

    struct Polygon
    {
        uint16_t neighbours[kMaxVerts];
        uint16_t vertices[kMaxVerts];
        uint8_t vertexCount;
        uint8_t cut;
    };

    // Planes and the baked polygons they may cut.
    struct DetailHull
    {
        dynamic_array<Plane> planes{kMemTempAlloc};
        dynamic_array<int32_t> polygons{kMemTempAlloc};
    };

    // A polygon outline with, for each vertex, the tag of the edge ending at it: a source edge index
    // below 0x80, or 0x80 | plane for a cut.
    struct TaggedPolygon
    {
        dynamic_array<Vector3f> vertices{kMemTempAlloc};
        dynamic_array<uint8_t> tags{kMemTempAlloc};
    };

    struct Triangle
    {
        Vector3f v[3];
    };

    explicit DynamicMesh(float weldTolerance);

    void Reserve(size_t polygons, size_t vertices);
    int AddVertex(const Vector3f& position);
    void AddPolygon(const uint16_t* vertices, int count, int32_t bakedIndex);
    int FindOrAddVertex(const Vector3f& position);
    void AddCutPolygon(const Vector3f* positions, int count, int32_t bakedIndex);
    // True when a region cut at least one polygon.
    bool ClipPolys(const DetailHull* regions, size_t regionCount);
    // Drops slivers and repeated vertices, compacts the vertices and links neighbours.
    void FinishMesh();

    const dynamic_array<Polygon>& GetPolygons() const { return m_Polygons; }
    const dynamic_array<int32_t>& GetPolygonData() const { return m_PolygonData; }
    const dynamic_array<Vector3f>& GetVertices() const { return m_Vertices; }
    dynamic_array<Vector3f>& GetVertices() { return m_Vertices; }

    // The part of the polygon inside every plane, distances within the epsilon snapped to 0.
    static void ClipPolygonByPlanes(TaggedPolygon& inside, const Vector3f* vertices, int count,
                                    const Plane* planes, int planeCount, float epsilon);
    // Clockwise triangles covering the source polygon outside the inside part.
    static void SubtractInside(dynamic_array<Triangle>& triangles, const Vector3f* source, int count,
                               const TaggedPolygon& inside, const Plane* planes, float epsilon);

    struct Piece
    {
        Vector3f v[kMaxVerts];
        int count;
    };
    // Merges pieces pairwise along shared edges into convex polygons of up to 6 vertices.
    static void MergePieces(dynamic_array<Piece>& pieces);

private:
    static bool MergeTwo(Piece& a, const Piece& b);
    uint32_t Bucket(const Vector3f& p) const;
    void RemovePolygonAt(size_t index);
    void RemoveSliver(size_t index);

    dynamic_array<Polygon> m_Polygons{kMemTempAlloc};
    dynamic_array<Vector3f> m_Vertices{kMemTempAlloc};
    dynamic_array<int32_t> m_PolygonData{kMemTempAlloc};
    float m_Tolerance;
    dynamic_array<int32_t> m_Chain{kMemTempAlloc};
    int32_t m_Buckets[kHashBuckets];
    float m_Epsilon;
};
