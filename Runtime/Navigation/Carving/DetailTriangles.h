#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Navigation/Carving/CarveGeometry.h"

#include <cstdint>

// Working copy of a tile's height detail, tile-relative: per polygon its polygon vertices then its
// detail vertices, its detail triangles (corners index the polygon's own run) and, for polygons with
// more than 6 triangles, a bounding-volume tree over them.
struct DetailMesh
{
    struct PolygonRecord
    {
        int32_t firstVertex;
        int32_t vertexCount;
        int32_t firstTriangle;
        int32_t triangleCount;
        int32_t firstNode;
        int32_t nodeCount;
    };
    struct Triangle
    {
        uint16_t v[4]; // three corners and the edge flags
    };
    // A leaf's index is its triangle within the polygon; an interior node's is minus the nodes below it.
    struct Node
    {
        float bmin[3];
        float bmax[3];
        int32_t index;
    };

    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<PolygonRecord> polygons{kMemTempAlloc};
    dynamic_array<Triangle> triangles{kMemTempAlloc};
    dynamic_array<Node> nodes{kMemTempAlloc};
};

constexpr int kDetailTreeMinTriangles = 7;
constexpr int kDetailQueryBatch = 32;

class QueryDetailBVTreeCallback
{
public:
    virtual ~QueryDetailBVTreeCallback() = default;
    // Indices into the detail mesh's triangle array.
    virtual void ProcessTriangles(const DetailMesh& mesh, const DetailMesh::PolygonRecord& polygon,
                                  const int32_t* triangles, int count) = 0;
};

// Appends the tree over the items [first, end) (boxes and local triangle indices) to the nodes.
void BuildDetailBVTree(dynamic_array<DetailMesh::Node>& nodes, DetailMesh::Node* items, int first, int end);
// Builds the polygon's tree over its triangles when it has more than 6.
void BuildDetailPolygonTree(DetailMesh& mesh, int polygonIndex);
// The polygon's triangles whose boxes meet the query box in x and z, in batches of up to 32.
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMesh::PolygonRecord& polygon, const Vector3f& bmin,
                       const Vector3f& bmax, QueryDetailBVTreeCallback& callback);
// Height of the polygon's detail at the point; the point's own y when no triangle is near.
float PickDetailPolyHeight(const DetailMesh& mesh, int polygonIndex, const Vector3f& point,
                           const Vector3f& bmin, const Vector3f& bmax);
// Clips a convex polygon against the planes in order, without snapping; empty when fully outside one.
void ClipConvexPolygon(dynamic_array<Vector3f>& polygon, const Plane* planes, int planeCount,
                       dynamic_array<Vector3f>& scratch);

// Welds the vertices of one clipped detail mesh; reset for each polygon.
class DetailVertexWelder
{
public:
    static constexpr int kBuckets = 64;
    explicit DetailVertexWelder(float tolerance);
    void Reset(dynamic_array<Vector3f>& vertices);
    int FindOrAddDetailVertex(const Vector3f& position);

private:
    dynamic_array<Vector3f>* m_Vertices = nullptr;
    float m_Tolerance;
    dynamic_array<int32_t> m_Chain{kMemTempAlloc};
    int32_t m_Buckets[kBuckets];
};

struct ClippedDetailMesh
{
    int32_t polygon;
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> corners{kMemTempAlloc};
};

// Collects the x, z of what is left of each visited triangle inside the carve planes.
class DetailHullClipCallback : public QueryDetailBVTreeCallback
{
public:
    explicit DetailHullClipCallback(const dynamic_array<Plane>& planes) : m_Planes(planes) {}
    void ProcessTriangles(const DetailMesh& mesh, const DetailMesh::PolygonRecord& polygon,
                          const int32_t* triangles, int count) override;

    dynamic_array<Vector2f> points{kMemTempAlloc};
    bool found = false;

private:
    const dynamic_array<Plane>& m_Planes;
    dynamic_array<Vector3f> m_Work{kMemTempAlloc};
    dynamic_array<Vector3f> m_Scratch{kMemTempAlloc};
};

// Re-triangulates the visited triangles inside a cut polygon's edge planes into the target mesh.
class DetailMeshClipCallback : public QueryDetailBVTreeCallback
{
public:
    DetailMeshClipCallback(ClippedDetailMesh& target, const dynamic_array<Plane>& planes,
                           DetailVertexWelder& welder)
        : m_Target(target), m_Planes(planes), m_Welder(welder)
    {
    }
    void ProcessTriangles(const DetailMesh& mesh, const DetailMesh::PolygonRecord& polygon,
                          const int32_t* triangles, int count) override;

private:
    ClippedDetailMesh& m_Target;
    const dynamic_array<Plane>& m_Planes;
    DetailVertexWelder& m_Welder;
    dynamic_array<Vector3f> m_Work{kMemTempAlloc};
    dynamic_array<Vector3f> m_Scratch{kMemTempAlloc};
};
