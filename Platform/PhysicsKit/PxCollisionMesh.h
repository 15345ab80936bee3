#pragma once

#include "Platform/PhysicsKit/PxKitMemory.h"
#include "Platform/PhysicsKit/PxScene.h"

// Stands in for the physics kit's cooked collision meshes: convex hulls, triangle meshes and height
// fields, with the streams cooked bytes travel through. Meshes are counted references: whoever made one
// holds the first, every shape that uses it another.
namespace physx
{
class PxOutputStream
{
public:
    virtual PxU32 write(const void* source, PxU32 count) = 0;

protected:
    virtual ~PxOutputStream() = default;
};

class PxInputStream
{
public:
    // The bytes copied, fewer at the end of the data.
    virtual PxU32 read(void* destination, PxU32 count) = 0;

protected:
    virtual ~PxInputStream() = default;
};

namespace kit
{
// Triangles with the source triangle of each and a bounding-volume tree over them; leaves hold up to four.
struct MeshTriangles
{
    struct Node
    {
        PxBounds3 bounds;
        // Inner node: children at first and first + 1; leaf: count triangles from first.
        PxU32 first;
        PxU32 count;
    };
    Array<PxVec3> vertices;
    Array<PxU32> indices;
    Array<PxU32> remap;
    Array<Node> nodes;

    PxU32 triangleCount() const { return indices.size() / 3; }
    // Sorts the triangles into the tree; false when out of memory.
    bool buildTree();
};

class RefCounted
{
public:
    void acquireReference() { ++m_References; }
    // The last reference frees the object.
    void release();
    PxU32 getReferenceCount() const { return m_References; }
    virtual ~RefCounted() = default;

private:
    PxU32 m_References = 1;
};
} // namespace kit

class PxConvexMesh : public kit::RefCounted
{
public:
    PxU32 getNbVertices() const { return m_Hull.vertices.size(); }
    PxU32 getNbPolygons() const { return m_Hull.triangleCount(); }
    const PxVec3* getVertices() const { return m_Hull.vertices.data(); }
    // The hull's outward faces as triangles.
    const kit::MeshTriangles& hull() const { return m_Hull; }
    static PxU32 liveCount();

    PxConvexMesh();
    ~PxConvexMesh() override;
    kit::MeshTriangles& writableHull() { return m_Hull; }

private:
    kit::MeshTriangles m_Hull;
};

class PxTriangleMesh : public kit::RefCounted
{
public:
    PxU32 getNbVertices() const { return m_Triangles.vertices.size(); }
    PxU32 getNbTriangles() const { return m_Triangles.triangleCount(); }
    const PxVec3* getVertices() const { return m_Triangles.vertices.data(); }
    // The source triangle of each triangle: cooking drops degenerate ones.
    const PxU32* getTrianglesRemap() const { return m_Triangles.remap.data(); }
    const kit::MeshTriangles& triangles() const { return m_Triangles; }
    static PxU32 liveCount();

    PxTriangleMesh();
    ~PxTriangleMesh() override;
    kit::MeshTriangles& writableTriangles() { return m_Triangles; }

private:
    kit::MeshTriangles m_Triangles;
};

// Four bytes a sample: the height, then the first material byte (0x7f in its low bits makes the cell a
// hole; bit 0x80 is the tessellation bit, on which this kit does not act: every cell is cut along the
// same diagonal), then the second.
struct PxHeightFieldSample
{
    PxI16 height = 0;
    PxU8 materialIndex0 = 0;
    PxU8 materialIndex1 = 0;
};

struct PxHeightFieldFormat
{
    // Sized, so that a format this kit does not know can be handed over and refused.
    enum Enum : PxU32
    {
        // 16-bit heights with two material bytes: the only format.
        eS16_TM = 1
    };
};

struct PxStridedData
{
    PxU32 stride = 0;
    const void* data = nullptr;
};

class PxHeightFieldDesc
{
public:
    PxU32 nbRows = 0;
    PxU32 nbColumns = 0;
    PxHeightFieldFormat::Enum format = PxHeightFieldFormat::eS16_TM;
    // Row after row, nbRows * nbColumns samples, stride bytes apart (at least a sample's size).
    PxStridedData samples;
    // Depth of the solid under the surface, negative for below it.
    PxReal thickness = -1.0f;
    PxReal convexEdgeThreshold = 0.0f;
    PxU32 flags = 0;
};

// A grid of heights cut into two triangles per cell, face index 2 * (row * (columns - 1) + column) + half.
class PxHeightField : public kit::RefCounted
{
public:
    PxU32 getNbRows() const { return m_Rows; }
    PxU32 getNbColumns() const { return m_Columns; }
    PxReal getThickness() const { return m_Thickness; }
    PxReal getConvexEdgeThreshold() const { return m_ConvexEdgeThreshold; }
    const kit::MeshTriangles& triangles() const { return m_Triangles; }
    static PxU32 liveCount();

    PxHeightField(PxU32 rows, PxU32 columns, PxReal thickness, PxReal convexEdgeThreshold);
    ~PxHeightField() override;
    kit::MeshTriangles& writableTriangles() { return m_Triangles; }

private:
    PxU32 m_Rows;
    PxU32 m_Columns;
    PxReal m_Thickness;
    PxReal m_ConvexEdgeThreshold;
    kit::MeshTriangles m_Triangles;
};

struct PxBoundedData
{
    PxU32 count = 0;
    PxU32 stride = 0;
    const void* data = nullptr;
};

struct PxMeshFlag
{
    enum Enum : PxU16
    {
        eFLIPNORMALS = 1,
        e16_BIT_INDICES = 2,
    };
};

struct PxTriangleMeshDesc
{
    PxBoundedData points;
    PxBoundedData triangles;
    PxU16 flags = 0;
    PxReal convexEdgeThreshold = 0.001f;
};

struct PxConvexFlag
{
    enum Enum : PxU16
    {
        eCOMPUTE_CONVEX = 4,
        eINFLATE_CONVEX = 8,
    };
};

struct PxConvexMeshDesc
{
    PxBoundedData points;
    PxU16 flags = 0;
    PxU16 vertexLimit = 256;
};
} // namespace physx
