/*
 * Builds collision meshes from cooked streams or height samples and orders their triangles into a
 * bounding-volume tree. The three create functions follow one path: allocate an object that starts
 * with one reference, fill its MeshTriangles, run buildTree and return it, or release it and
 * return null on failure. The tree comes last because building it reorders indices and remap
 * together; face numbers must therefore go through remap to reach the source triangle.
 * Constructors and destructors keep one live count per mesh kind.
 */
#include "Platform/PhysicsKit/PxCollisionMesh.h"

#include "Platform/PhysicsKit/PxMeshFormat.h"
#include "Platform/PhysicsKit/PxPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace physx
{
namespace
{
// Meshes are made and released on the main thread only.
PxU32 s_LiveConvexMeshes = 0;
PxU32 s_LiveTriangleMeshes = 0;
PxU32 s_LiveHeightFields = 0;

PxBounds3 TriangleBounds(const kit::MeshTriangles& mesh, PxU32 triangle)
{
    const PxVec3& a = mesh.vertices[mesh.indices[triangle * 3]];
    const PxVec3& b = mesh.vertices[mesh.indices[triangle * 3 + 1]];
    const PxVec3& c = mesh.vertices[mesh.indices[triangle * 3 + 2]];
    PxBounds3 box;
    box.minimum = PxVec3(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z}));
    box.maximum = PxVec3(std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z}));
    return box;
}

void Grow(PxBounds3& box, const PxBounds3& other)
{
    box.minimum = PxVec3(std::min(box.minimum.x, other.minimum.x), std::min(box.minimum.y, other.minimum.y),
                         std::min(box.minimum.z, other.minimum.z));
    box.maximum = PxVec3(std::max(box.maximum.x, other.maximum.x), std::max(box.maximum.y, other.maximum.y),
                         std::max(box.maximum.z, other.maximum.z));
}

// Gives minimum plus maximum, twice the real centre: a box from 2 to 6 gives 8. The values are
// only compared with each other, so halving them would change nothing.
PxReal Centre(const PxBounds3& box, int axis)
{
    return axis == 0 ? box.minimum.x + box.maximum.x
                     : axis == 1 ? box.minimum.y + box.maximum.y : box.minimum.z + box.maximum.z;
}
} // namespace

namespace kit
{
void RefCounted::release()
{
    // A mesh held by its maker and one shape goes from 2 to 1 when the maker releases it and lives
    // on until the shape lets go.
    if (--m_References == 0)
        kit::Delete(this);
}

bool MeshTriangles::buildTree()
{
    nodes.clear();
    const PxU32 count = triangleCount();
    // An empty mesh succeeds with no nodes at all, so code that walks the tree must not assume a
    // root.
    if (count == 0)
        return true;
    // The triangles' boxes are sorted in place, then the index and remap lists follow their order.
    struct Item
    {
        PxBounds3 box;
        PxVec3 centre;
        PxU32 triangle;
    };
    Array<Item> items;
    if (!items.resize(count) || !nodes.resize(1))
        return false;
    for (PxU32 t = 0; t < count; ++t)
    {
        items[t].box = TriangleBounds(*this, t);
        items[t].centre = PxVec3(Centre(items[t].box, 0), Centre(items[t].box, 1), Centre(items[t].box, 2));
        items[t].triangle = t;
    }
    struct Range
    {
        PxU32 node, begin, end;
    };
    // Median splits keep the depth near log2 of the count, far below the stack's size.
    Range stack[96];
    PxU32 top = 0;
    // Node 0 is the root over all triangles. With 10 of them it splits into node 1 for 0 to 4 and
    // node 2 for 5 to 9; node 2 is popped first, so its children become nodes 3 and 4, and those
    // of node 1 become 5 and 6.
    stack[top++] = {0, 0, count};
    while (top > 0)
    {
        const Range range = stack[--top];
        // Ranges are never empty, so the first item can seed both boxes. The centres get a box of
        // their own because the split follows their spread, not the size of the triangles.
        PxBounds3 box = items[range.begin].box;
        PxBounds3 centres;
        centres.minimum = centres.maximum = items[range.begin].centre;
        for (PxU32 t = range.begin + 1; t < range.end; ++t)
        {
            Grow(box, items[t].box);
            PxBounds3 c;
            c.minimum = c.maximum = items[t].centre;
            Grow(centres, c);
        }
        nodes[range.node].bounds = box;
        const PxU32 n = range.end - range.begin;
        // When the stack has no room for two more ranges the range becomes a leaf whatever its
        // size, so readers should go by the stored count.
        if (n <= 4 || top + 2 > 96)
        {
            nodes[range.node].first = range.begin;
            nodes[range.node].count = n;
            continue;
        }
        const PxVec3 extent(centres.maximum.x - centres.minimum.x, centres.maximum.y - centres.minimum.y,
                            centres.maximum.z - centres.minimum.z);
        // Splits along the axis where the centres spread furthest; ties go to x, then y.
        const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
        // At least 5 items are left here, so neither half is empty: 5 split into 2 and 3.
        // Splitting by count rather than position also ends when all centres coincide.
        const PxU32 mid = range.begin + n / 2;
        Item* base = items.data();
        // A full sort is not needed: nth_element only puts the smaller centres before mid and the
        // larger ones from mid on.
        std::nth_element(base + range.begin, base + mid, base + range.end,
                         [axis](const Item& a, const Item& b)
                         {
                             return (axis == 0 ? a.centre.x : axis == 1 ? a.centre.y : a.centre.z) <
                                    (axis == 0 ? b.centre.x : axis == 1 ? b.centre.y : b.centre.z);
                         });
        // The children are added as a pair, since a node stores only the first child's index.
        // Nodes are addressed by index throughout because the resize may move the array.
        const PxU32 child = nodes.size();
        if (!nodes.resize(child + 2))
            return false;
        nodes[range.node].first = child;
        // A count of 0 marks an inner node; a leaf holds at least one triangle.
        nodes[range.node].count = 0;
        stack[top++] = {child, range.begin, mid};
        stack[top++] = {child + 1, mid, range.end};
    }
    // The new order is gathered in scratch lists, as copying in place would overwrite triangles
    // not yet read. Both are allocated before anything is written back, so running out of memory
    // here leaves indices and remap unchanged.
    Array<PxU32> sortedIndices, sortedRemap;
    if (!sortedIndices.resize(count * 3) || !sortedRemap.resize(count))
        return false;
    for (PxU32 t = 0; t < count; ++t)
    {
        const PxU32 from = items[t].triangle;
        for (PxU32 k = 0; k < 3; ++k)
            sortedIndices[t * 3 + k] = indices[from * 3 + k];
        // The old remap entry is carried along instead of the position, so the link to the source
        // survives the reordering.
        sortedRemap[t] = remap[from];
    }
    for (PxU32 t = 0; t < count; ++t)
    {
        for (PxU32 k = 0; k < 3; ++k)
            indices[t * 3 + k] = sortedIndices[t * 3 + k];
        remap[t] = sortedRemap[t];
    }
    return true;
}
} // namespace kit

PxConvexMesh::PxConvexMesh()
{
    ++s_LiveConvexMeshes;
}

PxConvexMesh::~PxConvexMesh()
{
    --s_LiveConvexMeshes;
}

PxU32 PxConvexMesh::liveCount()
{
    return s_LiveConvexMeshes;
}

PxTriangleMesh::PxTriangleMesh()
{
    ++s_LiveTriangleMeshes;
}

PxTriangleMesh::~PxTriangleMesh()
{
    --s_LiveTriangleMeshes;
}

PxU32 PxTriangleMesh::liveCount()
{
    return s_LiveTriangleMeshes;
}

PxHeightField::PxHeightField(PxU32 rows, PxU32 columns, PxReal thickness, PxReal convexEdgeThreshold)
    : m_Rows(rows), m_Columns(columns), m_Thickness(thickness), m_ConvexEdgeThreshold(convexEdgeThreshold)
{
    ++s_LiveHeightFields;
}

PxHeightField::~PxHeightField()
{
    --s_LiveHeightFields;
}

PxU32 PxHeightField::liveCount()
{
    return s_LiveHeightFields;
}

namespace
{
PxHeightFieldSample HeightFieldSampleAt(const PxHeightFieldDesc& desc, PxU32 index)
{
    PxHeightFieldSample sample;
    // The copy works for any stride, even one that leaves samples unaligned. The offset is widened
    // first: the last index of a full 4097 by 4097 grid times a stride of 256 no longer fits 32
    // bits.
    std::memcpy(&sample, static_cast<const uint8_t*>(desc.samples.data) + size_t(index) * desc.samples.stride,
                sizeof(sample));
    return sample;
}
} // namespace

PxHeightField* PxPhysics::createHeightField(const PxHeightFieldDesc& desc)
{
    // A terrain is at most 4097 samples a side.
    const PxU32 kMaxSide = 4097;
    // Two samples a side are the least that form a cell. The upper limit also keeps the products
    // below in range: 4096 * 4096 cells make 100663296 indices.
    if (desc.nbRows < 2 || desc.nbColumns < 2 || desc.nbRows > kMaxSide || desc.nbColumns > kMaxSide ||
        desc.format != PxHeightFieldFormat::eS16_TM || desc.samples.data == nullptr ||
        desc.samples.stride < sizeof(PxHeightFieldSample))
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                  "PxPhysics::createHeightField: invalid height field description");
        return nullptr;
    }
    PxHeightField* field = kit::New<PxHeightField>("PxHeightField", desc.nbRows, desc.nbColumns,
                                                   desc.thickness, desc.convexEdgeThreshold);
    if (field == nullptr)
        return nullptr;
    kit::MeshTriangles& mesh = field->writableTriangles();
    const PxU32 rows = desc.nbRows, columns = desc.nbColumns;
    const PxU32 cells = (rows - 1) * (columns - 1);
    // The first failed allocation clears ok, which stops the loops below and leads to the single
    // cleanup at the end.
    bool ok = mesh.vertices.resize(rows * columns) && mesh.indices.resize(0) && mesh.remap.resize(0);
    for (PxU32 r = 0; ok && r < rows; ++r)
        for (PxU32 c = 0; c < columns; ++c)
            mesh.vertices[r * columns + c] =
                PxVec3(PxReal(r), PxReal(HeightFieldSampleAt(desc, r * columns + c).height), PxReal(c));
    // Each cell's two triangles face up (+y); holes leave their triangles out.
    for (PxU32 cell = 0; ok && cell < cells; ++cell)
    {
        // A row has one cell fewer than samples. With 3 columns, cell 3 is row 1, column 1, with
        // corners 4, 5, 7 and 8, giving triangles 4-5-8 and 4-8-7 with face indices 6 and 7.
        const PxU32 r = cell / (columns - 1), c = cell % (columns - 1);
        // The mask drops the top bit, so 0x7f and 0xff both make a hole. Only the sample at the
        // cell's lowest row and column decides.
        const bool hole = (HeightFieldSampleAt(desc, r * columns + c).materialIndex0 & 0x7f) == 0x7f;
        const PxU32 v00 = r * columns + c, v01 = v00 + 1, v10 = v00 + columns, v11 = v10 + 1;
        const PxU32 halves[2][3] = {{v00, v01, v11}, {v00, v11, v10}};
        for (PxU32 h = 0; ok && h < 2 && !hole; ++h)
        {
            for (PxU32 k = 0; k < 3; ++k)
                ok = ok && mesh.indices.pushBack(halves[h][k]);
            // Face numbers come from the cell, not from a running count, so holes leave gaps and
            // the other cells keep their numbers.
            ok = ok && mesh.remap.pushBack(cell * 2 + h);
        }
    }
    // A field made only of holes passes with its vertices and an empty tree.
    if (!ok || !mesh.buildTree())
    {
        // The creator's reference is the only one at this point, so releasing it frees the field
        // and lowers the live count.
        field->release();
        return nullptr;
    }
    return field;
}

PxConvexMesh* PxPhysics::createConvexMesh(PxInputStream& stream)
{
    PxConvexMesh* mesh = kit::New<PxConvexMesh>("PxConvexMesh");
    if (mesh == nullptr)
        return nullptr;
    // The tree is built only once the read has succeeded, since it uses the indices to look up
    // vertices.
    if (!kit::ReadCookedMesh(stream, kit::kCookedConvex, mesh->writableHull()) ||
        !mesh->writableHull().buildTree())
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                  "PxPhysics::createConvexMesh: the cooked data are not a valid convex mesh");
        mesh->release();
        return nullptr;
    }
    return mesh;
}

PxTriangleMesh* PxPhysics::createTriangleMesh(PxInputStream& stream)
{
    PxTriangleMesh* mesh = kit::New<PxTriangleMesh>("PxTriangleMesh");
    if (mesh == nullptr)
        return nullptr;
    if (!kit::ReadCookedMesh(stream, kit::kCookedTriangles, mesh->writableTriangles()) ||
        !mesh->writableTriangles().buildTree())
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                  "PxPhysics::createTriangleMesh: the cooked data are not a valid triangle mesh");
        mesh->release();
        return nullptr;
    }
    // The caller owns the first reference and must release it, even after shapes have taken
    // theirs.
    return mesh;
}
} // namespace physx
