/*
 * Cooks small point and index sets into bytes, loads them back as triangle meshes or convex hulls,
 * and checks how rays, sweeps, overlaps and a scene answer on them. Data runs from a MeshSource
 * through the cooking into a ByteStream and from there into the physics object; height fields skip
 * the bytes and are built straight from samples. Several tests end on a live count of 0, which
 * holds only if every mesh or field they made has been released.
 */
#include "Platform/PhysicsKit/PxCollisionMesh.h"
#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/PxGeometryQuery.h"
#include "Platform/PhysicsKit/Tests/KitTestFixture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// An in-memory stream that the cooking writes and the physics object reads. Writes append at the
// end while reads move their own position, so a stream that has been read is spent. Tests that
// load the same bytes repeatedly copy an unread stream for each attempt.
class ByteStream : public PxOutputStream, public PxInputStream
{
public:
    PxU32 write(const void* source, PxU32 count) override
    {
        const PxU8* bytes = static_cast<const PxU8*>(source);
        data.insert(data.end(), bytes, bytes + count);
        return count;
    }
    PxU32 read(void* destination, PxU32 count) override
    {
        // Clamped to what is left: a read across the end gives a short count, and one at the end
        // gives 0. The truncation test depends on the loader noticing this.
        const PxU32 n = std::min<PxU32>(count, PxU32(data.size() - position));
        // An empty vector's data() may be null, so memcpy is left out when there is nothing to
        // copy.
        if (n > 0)
            std::memcpy(destination, data.data() + position, n);
        position += n;
        return n;
    }
    std::vector<PxU8> data;
    size_t position = 0;
};

// Every three indices make one triangle. They are 16 bits wide, which CookTriangles relies on for
// its stride.
struct MeshSource
{
    std::vector<PxVec3> points;
    std::vector<PxU16> indices;
};

// A unit quad in the y = 0 plane facing up, a degenerate triangle between its two halves.
MeshSource UpQuad()
{
    // Triangle (0, 2, 1) has the edges (2, 0, 2) and (2, 0, 0), whose cross product is (0, 4, 0),
    // so its front looks up. Triangle 1 uses corner 0 twice and has no area, while the last one
    // keeps its source number 2.
    return {{PxVec3(-1, 0, -1), PxVec3(1, 0, -1), PxVec3(1, 0, 1), PxVec3(-1, 0, 1)},
            {0, 2, 1, 0, 0, 1, 0, 3, 2}};
}

MeshSource CubeCorners(PxReal half)
{
    MeshSource cube;
    // The three low bits of i choose the signs of x, y and z: 5 is binary 101 and gives (half,
    // -half, half).
    for (int i = 0; i < 8; ++i)
        cube.points.push_back(PxVec3(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half));
    // Points inside or on a face do not become hull vertices.
    cube.points.push_back(PxVec3(0, 0, 0));
    cube.points.push_back(PxVec3(half, 0, 0));
    return cube;
}

class CollisionMeshFixture : public KitFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, since the cooking needs its foundation and the material its
        // physics object.
        KitFixture::SetUp();
        cooking = PxCreateCooking(PX_PHYSICS_VERSION, *foundation, PxCookingParams(physics->getTolerancesScale()));
        material = physics->createMaterial(0.5f, 0.5f, 0.0f);
    }
    void TearDown() override
    {
        // Both go before the base's TearDown, which releases the physics object and the foundation
        // and then expects no allocation to be outstanding.
        material->release();
        cooking->release();
        KitFixture::TearDown();
    }
    bool CookTriangles(const MeshSource& source, ByteStream& out, PxU16 flags = 0)
    {
        PxTriangleMeshDesc desc;
        desc.points = {PxU32(source.points.size()), sizeof(PxVec3), source.points.data()};
        // The count is in triangles, not indices, and the stride of 6 bytes is three PxU16. The
        // 16-bit flag below has to agree with it.
        desc.triangles = {PxU32(source.indices.size() / 3), 6, source.indices.data()};
        desc.flags = PxU16(PxMeshFlag::e16_BIT_INDICES | flags);
        return cooking->cookTriangleMesh(desc, out);
    }
    // Gives null when either the cooking or the loading fails. The caller releases the mesh; the
    // bytes last just for this call.
    PxTriangleMesh* MakeTriangles(const MeshSource& source, PxU16 flags = 0)
    {
        ByteStream bytes;
        return CookTriangles(source, bytes, flags) ? physics->createTriangleMesh(bytes) : nullptr;
    }
    bool CookConvex(const std::vector<PxVec3>& points, ByteStream& out, PxU16 flags = PxConvexFlag::eCOMPUTE_CONVEX)
    {
        PxConvexMeshDesc desc;
        desc.points = {PxU32(points.size()), sizeof(PxVec3), points.data()};
        desc.flags = flags;
        return cooking->cookConvexMesh(desc, out);
    }
    PxConvexMesh* MakeConvex(const std::vector<PxVec3>& points)
    {
        ByteStream bytes;
        return CookConvex(points, bytes) ? physics->createConvexMesh(bytes) : nullptr;
    }

    PxCooking* cooking = nullptr;
    PxMaterial* material = nullptr;
};

// Casts straight down on a geometry at the origin, so a start at height h over a surface at height
// s gives the distance h - s. Whether anything was hit comes back through the reference, and
// callers check it before they trust the result.
PxGeomRaycastHit Down(const PxGeometryHolder& geometry, const PxVec3& from, bool& hit,
                      PxHitFlags flags = PxHitFlags(PxHitFlag::eDEFAULT))
{
    PxGeomRaycastHit result;
    hit = PxGeometryQuery::raycast(from, PxVec3(0, -1, 0), geometry, PxTransform(), 100.0f, result, flags);
    return result;
}
} // namespace

TEST_F(CollisionMeshFixture, TriangleMeshesDropDegenerateTrianglesAndReportSourceTrianglesFromTheirFront)
{
    PxTriangleMesh* mesh = MakeTriangles(UpQuad());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getNbTriangles(), 2u);
    PxTriangleMeshGeometry geometry;
    geometry.triangleMesh = mesh;
    const PxGeometryHolder holder = PxGeometryHolder::of(geometry);
    bool hit;
    // (0.5, 0.5) lies in the first triangle (0, 2, 1), (-0.5, 0.5) in the last one, source triangle 2.
    PxGeomRaycastHit first = Down(holder, PxVec3(0.5f, 3, -0.5f), hit);
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(first.distance, 3.0f);
    EXPECT_FLOAT_EQ(first.normal.y, 1.0f);
    EXPECT_EQ(first.faceIndex, 0u);
    // The mesh holds two triangles, yet the index is 2 and not 1, because it counts in the source
    // list with the degenerate triangle included.
    EXPECT_EQ(Down(holder, PxVec3(-0.5f, 3, 0.5f), hit).faceIndex, 2u);
    // From below only with both sides, and then facing down.
    PxGeomRaycastHit below;
    // This ray travels along +y, the way the front looks, so it meets the back of the triangle and
    // passes through by default.
    EXPECT_FALSE(PxGeometryQuery::raycast(PxVec3(0.5f, -1, -0.5f), PxVec3(0, 1, 0), holder, PxTransform(), 10.0f,
                                          below));
    ASSERT_TRUE(PxGeometryQuery::raycast(PxVec3(0.5f, -1, -0.5f), PxVec3(0, 1, 0), holder, PxTransform(), 10.0f,
                                         below, PxHitFlags(PxHitFlag::eMESH_BOTH_SIDES)));
    // The normal is turned against the ray: the triangle that gave +1 from above gives -1 from
    // below.
    EXPECT_FLOAT_EQ(below.normal.y, -1.0f);
    mesh->release();

    // Flipped normals face down.
    PxTriangleMesh* flipped = MakeTriangles(UpQuad(), PxMeshFlag::eFLIPNORMALS);
    geometry.triangleMesh = flipped;
    Down(PxGeometryHolder::of(geometry), PxVec3(0.5f, 3, -0.5f), hit);
    EXPECT_FALSE(hit);
    flipped->release();
    EXPECT_EQ(PxTriangleMesh::liveCount(), 0u);
}

TEST_F(CollisionMeshFixture, CookedBytesOfEitherByteOrderGiveTheSameMesh)
{
    ByteStream little, big;
    ASSERT_TRUE(CookTriangles(UpQuad(), little));
    PxCookingParams params = cooking->getParams();
    // The target platform chooses the byte order. The same quad now comes out big-endian, with 'B'
    // at byte 4 where the first stream has 'L'.
    params.targetPlatform = PxPlatform::ePLAYSTATION3;
    cooking->setParams(params);
    ASSERT_TRUE(CookTriangles(UpQuad(), big));
    ASSERT_EQ(little.data.size(), big.data.size());
    EXPECT_EQ(little.data[4], 'L');
    EXPECT_EQ(big.data[4], 'B');
    EXPECT_NE(little.data, big.data);
    for (ByteStream* bytes : {&little, &big})
    {
        PxTriangleMesh* mesh = physics->createTriangleMesh(*bytes);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getNbVertices(), 4u);
        // The two source numbers are 0 and 2 in whichever order the cooking stored the triangles,
        // so the sum is compared and not the places.
        EXPECT_EQ(mesh->getTrianglesRemap()[0] + mesh->getTrianglesRemap()[1], 2u);
        // Vertex 1 of the quad is (1, 0, -1). Read with its bytes reversed, 1.0 would turn into a
        // tiny number close to 0.
        EXPECT_FLOAT_EQ(mesh->getVertices()[1].x, 1.0f);
        mesh->release();
    }
}

TEST_F(CollisionMeshFixture, DamagedCookedBytesAreRefusedWhereverTheyEnd)
{
    ByteStream good;
    ASSERT_TRUE(CookTriangles(UpQuad(), good));
    // Every truncation fails, as does the other kind.
    for (size_t length = 0; length < good.data.size(); ++length)
    {
        ByteStream cut;
        // Runs from the empty stream up to one byte short of the whole.
        cut.data.assign(good.data.begin(), good.data.begin() + length);
        EXPECT_EQ(physics->createTriangleMesh(cut), nullptr) << length;
    }
    // These bytes are complete and would load as a triangle mesh, so their kind alone is what gets
    // them refused.
    ByteStream asConvex = good;
    EXPECT_EQ(physics->createConvexMesh(asConvex), nullptr);
    struct Patch
    {
        size_t offset;
        PxU32 value;
    };
    // Header 8 bytes, version, counts, 4 vertices of 12 bytes, then indices.
    const Patch patches[] = {{8, 2}, {12, 0xFFFFFFF0u}, {16, 0x40000000u}, {16, 0}, {12 + 12 + 48, 4}};
    // In turn these are another version, two counts far beyond the data, a count of 0, and an
    // index of 4 where four vertices allow just 0 to 3.
    for (const Patch& patch : patches)
    {
        ByteStream damaged = good;
        // The value is stored in the host's byte order, which on a little-endian host is also that
        // of the bytes cooked by default.
        std::memcpy(damaged.data.data() + patch.offset, &patch.value, 4);
        EXPECT_EQ(physics->createTriangleMesh(damaged), nullptr) << patch.offset;
    }
    ByteStream nan = good;
    const PxReal bad = std::nanf("");
    // Offset 20 is the x of the first vertex: 8 header bytes, 4 of version and two counts of 4
    // each.
    std::memcpy(nan.data.data() + 20, &bad, 4);
    EXPECT_EQ(physics->createTriangleMesh(nan), nullptr);
    EXPECT_EQ(PxTriangleMesh::liveCount(), 0u);
}

TEST_F(CollisionMeshFixture, ConvexHullsKeepTheirCornersAndRefuseFlatOrTooRoundPointSets)
{
    PxConvexMesh* cube = MakeConvex(CubeCorners(1.0f).points);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->getNbVertices(), 8u);
    // The hull is kept as triangles: 6 faces of 2 triangles each, though each pair lies in one
    // plane.
    EXPECT_EQ(cube->getNbPolygons(), 12u);
    PxConvexMeshGeometry geometry;
    geometry.convexMesh = cube;
    // Doubling y lifts the top face to 2, so the ray from height 5 travels 3.
    geometry.scale.scale = PxVec3(1, 2, 1);
    const PxGeometryHolder holder = PxGeometryHolder::of(geometry);
    bool hit;
    PxGeomRaycastHit top = Down(holder, PxVec3(0.2f, 5, 0.3f), hit);
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(top.distance, 3.0f);
    EXPECT_NEAR(top.normal.y, 1.0f, 1e-6f);
    // From inside at distance 0, facing back; the closest point of an inside point is itself.
    EXPECT_EQ(Down(holder, PxVec3(0, 1.5f, 0), hit).distance, 0.0f);
    EXPECT_TRUE(hit);
    EXPECT_FLOAT_EQ(PxGeometryQuery::pointDistance(PxVec3(0, 1.5f, 0), holder, PxTransform()), 0.0f);
    // The face at x = 1 is untouched by the scale, so a point at 3 is 2 away from it.
    EXPECT_FLOAT_EQ(PxGeometryQuery::pointDistance(PxVec3(3, 0, 0), holder, PxTransform()), 2.0f);
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(holder, PxTransform());
    EXPECT_FLOAT_EQ(bounds.maximum.y, 2.0f);
    cube->release();

    ByteStream out;
    // All four points lie in the plane y = 0 and enclose no volume.
    EXPECT_FALSE(CookConvex({PxVec3(0, 0, 0), PxVec3(1, 0, 0), PxVec3(0, 0, 1), PxVec3(1, 0, 1)}, out));
    // Points on a sphere all become hull vertices: 255 may, 256 may not.
    auto sphere = [](int count)
    {
        std::vector<PxVec3> points;
        for (int i = 0; i < count; ++i)
        {
            // y steps evenly from just under 1 to just over -1, and r is the radius of the unit
            // sphere at that height, so every point has length 1. With 255 points the first y is 1
            // - 1 / 255, about 0.996. No point sits on a pole, where the angle would make no
            // difference.
            const PxReal y = 1.0f - 2.0f * (i + 0.5f) / count, r = std::sqrt(1.0f - y * y);
            const PxReal a = 2.39996323f * i;
            points.push_back(PxVec3(r * std::cos(a), y, r * std::sin(a)));
        }
        return points;
    };
    ByteStream round255, round256;
    EXPECT_TRUE(CookConvex(sphere(255), round255));
    EXPECT_FALSE(CookConvex(sphere(256), round256));
    // Inflation needs a skin width above 0.
    PxCookingParams params = cooking->getParams();
    params.skinWidth = 0.0f;
    cooking->setParams(params);
    // The same corners cooked at the start of this test; the inflate flag together with the zero
    // skin width is what differs.
    EXPECT_FALSE(CookConvex(CubeCorners(1.0f).points, out,
                            PxU16(PxConvexFlag::eCOMPUTE_CONVEX | PxConvexFlag::eINFLATE_CONVEX)));
    EXPECT_EQ(PxConvexMesh::liveCount(), 0u);
}

TEST_F(CollisionMeshFixture, SpheresSweptAndBoxesOverlappedAgainstMeshesTouchTheirTriangles)
{
    PxTriangleMesh* mesh = MakeTriangles(UpQuad());
    PxTriangleMeshGeometry geometry;
    geometry.triangleMesh = mesh;
    geometry.scale.scale = PxVec3(2, 2, 2);
    const PxGeometryHolder holder = PxGeometryHolder::of(geometry);
    PxTransform pose;
    pose.p = PxVec3(0, 1, 0);
    PxSphereGeometry sphere;
    sphere.radius = 0.5f;
    PxTransform start;
    // x = z = 1.5 is over the mesh because of its scale, which moves the edges from 1 out to 2.
    start.p = PxVec3(1.5f, 4, 1.5f);
    PxSweepHit hit;
    // Onto the face, scaled to 2 a side: the centre stops 0.5 above y = 1.
    ASSERT_TRUE(PxGeometryQuery::sweep(PxVec3(0, -1, 0), 10.0f, sphere, start, holder, pose, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    EXPECT_NEAR(hit.position.y, 1.0f, 1e-5f);
    // Past the edge at x = 2 the sphere touches the edge's rounded side.
    start.p = PxVec3(2.3f, 4, 0);
    ASSERT_TRUE(PxGeometryQuery::sweep(PxVec3(0, -1, 0), 10.0f, sphere, start, holder, pose, hit));
    // The centre passes 0.3 beyond the edge and stops sqrt(0.25 - 0.09) = 0.4 above it, at y =
    // 1.4, after 2.6 of travel.
    EXPECT_NEAR(hit.distance, 3.0f - 0.4f, 1e-4f);
    // 0.6 beyond the edge is more than the radius of 0.5, so nothing is touched.
    start.p = PxVec3(2.6f, 4, 0);
    EXPECT_FALSE(PxGeometryQuery::sweep(PxVec3(0, -1, 0), 10.0f, sphere, start, holder, pose, hit));

    PxBoxGeometry box;
    box.halfExtents = PxVec3(0.5f, 0.5f, 0.5f);
    PxTransform boxPose;
    // The lower face is at 1.4 - 0.5 = 0.9, just under the mesh at y = 1. At 1.6 it is at 1.1 and
    // clear of it.
    boxPose.p = PxVec3(1, 1.4f, 1);
    EXPECT_TRUE(PxGeometryQuery::overlapBox(box, boxPose, holder, pose));
    boxPose.p.y = 1.6f;
    EXPECT_FALSE(PxGeometryQuery::overlapBox(box, boxPose, holder, pose));
    // The box reaches back to x = 1.9, inside the edge at 2, and its height straddles the plane.
    boxPose.p = PxVec3(2.4f, 1, 0);
    EXPECT_TRUE(PxGeometryQuery::overlapBox(box, boxPose, holder, pose));
    mesh->release();
}

TEST_F(CollisionMeshFixture, HeightFieldsAreHitFromAboveWithTheirCellTriangles)
{
    // 3 x 3 samples, the middle one raised, the last cell a hole.
    std::vector<PxHeightFieldSample> samples(9);
    samples[4].height = 2;
    // This material index turns the cell that starts at the middle sample into the hole the second
    // ray falls through.
    samples[4].materialIndex0 = 0x7f;
    PxHeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 3;
    desc.samples.data = samples.data();
    desc.samples.stride = sizeof(PxHeightFieldSample);
    PxHeightField* field = physics->createHeightField(desc);
    ASSERT_NE(field, nullptr);
    PxHeightFieldGeometry geometry;
    geometry.heightField = field;
    geometry.heightScale = 0.5f;
    // With samples 2 apart both ways the grid spans 0 to 4, and the raised one stands at (2, 1,
    // 2).
    geometry.rowScale = 2.0f;
    geometry.columnScale = 2.0f;
    const PxGeometryHolder holder = PxGeometryHolder::of(geometry);
    bool hit;
    // Over the raised middle sample: height 2 * 0.5.
    PxGeomRaycastHit middle = Down(holder, PxVec3(1.99f, 5, 1.99f), hit);
    ASSERT_TRUE(hit);
    // The ray comes down 0.01 beside the peak in x and z, where the surface may lie slightly
    // lower, hence the wide tolerance around 5 - 1 = 4.
    EXPECT_NEAR(middle.distance, 4.0f, 0.02f);
    // (1.99, 1.99) is still in the first cell, whose triangles are 0 and 1.
    EXPECT_LT(middle.faceIndex, 2u);
    // The hole cell (row 1, column 1) lets the ray through.
    Down(holder, PxVec3(3, 5, 3), hit);
    EXPECT_FALSE(hit);
    field->release();

    // Samples are read at their stride; a stride under a sample's size, another format or a single row
    // make none.
    struct Padded
    {
        PxHeightFieldSample sample;
        // A reader that ignored the stride would meet these set bits where it expects the second
        // sample, and vertex 1 would not come out at 0.
        PxU32 padding = 0xFFFFFFFFu;
    };
    std::vector<Padded> padded(4);
    padded[3].sample.height = -3;
    PxHeightFieldDesc strided;
    strided.nbRows = strided.nbColumns = 2;
    strided.samples.data = padded.data();
    strided.samples.stride = sizeof(Padded);
    PxHeightField* read = physics->createHeightField(strided);
    ASSERT_NE(read, nullptr);
    // The field's own triangles carry the sample's raw height; height, row and column scales
    // belong to the geometry.
    EXPECT_EQ(read->triangles().vertices[3].y, -3.0f);
    EXPECT_EQ(read->triangles().vertices[1].y, 0.0f);
    read->release();
    struct Bad
    {
        PxU32 stride;
        int format;
        PxU32 rows;
    } bad[] = {{2, PxHeightFieldFormat::eS16_TM, 2}, {sizeof(Padded), 2, 2}, {sizeof(Padded), 1, 1}};
    // Each entry is wrong in one place: the stride, then the format, then the number of rows.
    for (const Bad& b : bad)
    {
        PxHeightFieldDesc refused = strided;
        refused.samples.stride = b.stride;
        refused.format = PxHeightFieldFormat::Enum(b.format);
        refused.nbRows = b.rows;
        EXPECT_EQ(physics->createHeightField(refused), nullptr)
            << b.stride << " " << b.format << " " << b.rows;
    }
    EXPECT_EQ(PxHeightField::liveCount(), 0u);
}

TEST_F(CollisionMeshFixture, SceneRaycastsReachMeshShapesWhichHoldTheirMesh)
{
    ThreadDispatcher dispatcher;
    MakeScene(dispatcher);
    PxTriangleMesh* mesh = MakeTriangles(UpQuad());
    PxTriangleMeshGeometry geometry;
    geometry.triangleMesh = mesh;
    PxMaterial* materials[] = {material};
    PxShape* shape = physics->createShape(PxGeometryHolder::of(geometry), materials, 1);
    ASSERT_NE(shape, nullptr);
    PxRigidStatic* actor = physics->createRigidStatic(PxTransform());
    actor->attachShape(*shape);
    scene->addActor(*actor);
    // The shape's reference keeps the mesh after its maker lets go.
    mesh->release();
    EXPECT_EQ(PxTriangleMesh::liveCount(), 1u);
    PxRaycastBuffer hits;
    // The point lies over the last triangle, so the source number 2 has to survive the way through
    // the scene as well.
    ASSERT_TRUE(scene->raycast(PxVec3(-0.5f, 2, 0.5f), PxVec3(0, -1, 0), 10.0f, hits));
    EXPECT_EQ(hits.block.faceIndex, 2u);
    EXPECT_FLOAT_EQ(hits.block.distance, 2.0f);
    // A zero scale axis is not a valid geometry.
    geometry.scale.scale = PxVec3(1, 0, 1);
    EXPECT_FALSE(PxGeometryHolder::of(geometry).isValid());
    // The shape goes with its actor and gives up the last reference to the mesh, so the count
    // reaches 0 without a release of the shape here.
    actor->release();
    EXPECT_EQ(PxTriangleMesh::liveCount(), 0u);
}
