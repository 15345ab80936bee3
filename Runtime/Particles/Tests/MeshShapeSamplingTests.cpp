/*
 * Runs the four-lane kernels that pick particle start points on a mesh's vertices, edges and
 * triangles, and the helpers for corners, colours and spread beneath them. KernelMesh holds plain
 * arrays; Source wraps them in a view without copying, a kernel draws from a random state and
 * fills one MeshSamples4, and SampleKernelMany repeats that and gathers the lanes. Skinning and
 * blend shapes are attached to the view afterwards. The random states start from fixed values, so
 * every run sees the same points.
 */
#include "Runtime/Core/Math/Kernels/SkinningKernels.h"
#include "Runtime/Meshes/Mesh/BlendShapeData.h"
#include "Runtime/Particles/Modules/MeshShapeSampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{
// A hand-made mesh for the kernels: positions, normals and colours in their own arrays.
struct KernelMesh
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    // The same vertex colours in two formats, one array for each kind of kernel; a view uses at
    // most one of them.
    std::vector<ColorRGBA8> bytes;
    std::vector<ColorRGBA> floats;
    std::vector<MeshTriangleRecord> triangles;
    // One colour per sub-mesh, looked up with a triangle's subMesh. The second differs from white
    // in each channel, so a wrong lookup shows.
    std::vector<ColorRGBA8> table{ColorRGBA8(255, 255, 255, 255), ColorRGBA8(10, 20, 30, 40)};
    ColorRGBA8 white{255, 255, 255, 255};

    // The corners index positions, which has to be filled first. The area is half the length of
    // the cross product, so winding does not matter: corners (0, 0), (1, 0) and (0, 1) give 0.5.
    void AddTriangle(uint16_t a, uint16_t b, uint16_t c, uint16_t subMesh = 0)
    {
        const Vector3f n = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        triangles.push_back(MeshTriangleRecord{0.5f * Magnitude(n), {a, b, c}, subMesh});
    }
    // enum { none, bytes, floats } for the colour view.
    MeshSampleSource Source(int colors = 0, float normalOffset = 0.0f) const
    {
        // The kernels pick triangles in proportion to area, so the total has to match the records
        // as they are now. Ask for a new source after adding triangles.
        float total = 0.0f;
        for (const MeshTriangleRecord& r : triangles)
            total += r.area;
        // The view points into this object's arrays. The mesh has to outlive it, and growing one
        // of the arrays leaves the view dangling.
        MeshSampleSource s;
        s.colorTable = table.data();
        s.positions = {reinterpret_cast<const uint8_t*>(positions.data()), sizeof(Vector3f)};
        s.normals = normals.empty()
                        ? MeshChannelView{nullptr, 0}
                        : MeshChannelView{reinterpret_cast<const uint8_t*>(normals.data()), sizeof(Vector3f)};
        // Without vertex colours the view still points at a colour, the member white with a stride
        // of 0, so every vertex reads that same one.
        if (colors == 1)
            s.colors = {reinterpret_cast<const uint8_t*>(bytes.data()), sizeof(ColorRGBA8)};
        else if (colors == 2)
            s.colors = {reinterpret_cast<const uint8_t*>(floats.data()), sizeof(ColorRGBA)};
        else
            s.colors = {&white.r, 0};
        s.triangles = triangles.data();
        s.triangleCount = uint32_t(triangles.size());
        s.totalArea = total;
        s.normalOffset = normalOffset;
        s.skinning = nullptr;
        return s;
    }
};

// The unit quad in z = 0 as two triangles of equal area, split along x + y = 1.
KernelMesh KernelQuad()
{
    KernelMesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    m.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m.bytes = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    // Dividing the bytes by 255 gives the same colours as floats, which lets the two kinds of
    // kernel be compared exactly.
    for (const ColorRGBA8& c : m.bytes)
        m.floats.push_back(ColorRGBA(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
    // Both triangles have area 0.5 and share the edge from vertex 1 to vertex 2, the diagonal of
    // the quad.
    m.AddTriangle(0, 1, 2);
    m.AddTriangle(1, 3, 2);
    return m;
}

XorShiftRandom4 SeededShapeLanes(uint32_t seed)
{
    XorShiftRandom4 r;
    r.Seed(seed);
    return r;
}

// The kernels share one signature, so the tests can pass them around and loop over them.
typedef void (*ShapeKernel)(const MeshSampleSource&, XorShiftRandom4&, MeshSamples4&);

std::vector<Vector3f> SampleKernelMany(ShapeKernel kernel, const MeshSampleSource& source, int groups,
                                       std::vector<ColorRGBA8>* colors = nullptr)
{
    // Each call starts from the same seed, so two kernels that draw alike return matching points
    // in matching order. The result has four points per group, and colours are appended to
    // whatever the caller's vector holds.
    XorShiftRandom4 random = SeededShapeLanes(17);
    std::vector<Vector3f> out;
    MeshSamples4 s;
    for (int g = 0; g < groups; ++g)
    {
        kernel(source, random, s);
        for (int i = 0; i < 4; ++i)
        {
            out.push_back(Vector3f(s.px[i], s.py[i], s.pz[i]));
            if (colors != nullptr)
                colors->push_back(s.color[i]);
        }
    }
    return out;
}
} // namespace

TEST(MeshShapeSampling, TwoEqualTrianglesShareTheParticlesAndVerticesHitEveryCorner)
{
    const KernelMesh quad = KernelQuad();
    const std::vector<Vector3f> inside = SampleKernelMany(&SampleMeshTriangle4, quad.Source(), 1000);
    // A point with x + y below 1 lies in the first triangle. Equal areas should give 2000 of 4000,
    // and 150 is more than four standard deviations of about 32.
    int lower = 0;
    for (const Vector3f& p : inside)
    {
        EXPECT_GE(p.x, -1e-6f);
        EXPECT_LE(p.x, 1.0f + 1e-6f);
        EXPECT_EQ(p.z, 0.0f);
        lower += p.x + p.y < 1.0f ? 1 : 0;
    }
    EXPECT_NEAR(lower, 2000, 150) << "about half of 4000 in each triangle";

    std::set<std::pair<int, int>> corners;
    for (const Vector3f& p : SampleKernelMany(&SampleMeshVertex4, quad.Source(), 100))
    {
        // A vertex sample is not blended from several corners, so its coordinates can be compared
        // exactly and converted to int without loss.
        EXPECT_TRUE((p.x == 0.0f || p.x == 1.0f) && (p.y == 0.0f || p.y == 1.0f)) << p.x << ", " << p.y;
        corners.insert({int(p.x), int(p.y)});
    }
    EXPECT_EQ(corners.size(), 4u);

    // An edge sample lies on the quad's border or on the shared diagonal, which is an edge of both
    // triangles. The blended coordinates may round, hence the tolerances.
    for (const Vector3f& p : SampleKernelMany(&SampleMeshEdge4, quad.Source(), 100))
    {
        const bool onBorder =
            p.x == 0.0f || p.y == 0.0f || std::fabs(p.x - 1.0f) < 1e-6f || std::fabs(p.y - 1.0f) < 1e-6f;
        const bool onDiagonal = std::fabs(p.x + p.y - 1.0f) < 1e-5f;
        EXPECT_TRUE(onBorder || onDiagonal) << p.x << ", " << p.y;
    }
}

TEST(MeshShapeSampling, FloatAndByteColourMeshesAgree)
{
    const KernelMesh quad = KernelQuad();
    const struct
    {
        ShapeKernel floatKernel;
        ShapeKernel byteKernel;
    } kernels[] = {{&SampleMeshVertex4, &SampleMeshVertex4Color32},
                   {&SampleMeshEdge4, &SampleMeshEdge4Color32},
                   {&SampleMeshTriangle4, &SampleMeshTriangle4Color32}};
    for (const auto& k : kernels)
    {
        std::vector<ColorRGBA8> fromFloats, fromBytes;
        // Both calls begin with the same random state, so sample i of one kernel belongs to sample
        // i of the other, and positions have to be equal to the last bit.
        const std::vector<Vector3f> a = SampleKernelMany(k.floatKernel, quad.Source(2), 50, &fromFloats);
        const std::vector<Vector3f> b = SampleKernelMany(k.byteKernel, quad.Source(1), 50, &fromBytes);
        ASSERT_EQ(a.size(), b.size());
        std::set<uint32_t> distinct;
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ(a[i], b[i]);
            EXPECT_EQ(fromFloats[i], fromBytes[i]) << i;
            distinct.insert(uint32_t(fromBytes[i].r) << 16 | uint32_t(fromBytes[i].g) << 8 | fromBytes[i].b);
        }
        EXPECT_GT(distinct.size(), 2u) << "the vertex colours are read";
    }
}

TEST(MeshShapeSampling, WithoutVertexColoursTheSubMeshColourIsUsed)
{
    KernelMesh quad = KernelQuad();
    // Both triangles move to sub-mesh 1, so whichever is picked leads to the table's second entry.
    // White vertex colours leave that entry unchanged.
    quad.triangles[0].subMesh = 1;
    quad.triangles[1].subMesh = 1;
    std::vector<ColorRGBA8> colors;
    for (ShapeKernel kernel : {&SampleMeshVertex4, &SampleMeshEdge4, &SampleMeshTriangle4})
    {
        colors.clear();
        SampleKernelMany(kernel, quad.Source(0), 10, &colors);
        for (const ColorRGBA8& c : colors)
            EXPECT_EQ(c, ColorRGBA8(10, 20, 30, 40));
    }
}

TEST(MeshShapeSampling, ARandomOfOneChoosesTheFirstRecordAndCornerZero)
{
    KernelMesh m;
    // The first triangle lies at x from 10 to 11 with area 0.5, the second at x from 0 to 5 with
    // area 12.5. The x of a sample therefore tells which record was chosen.
    m.positions = {{10, 0, 0}, {11, 0, 0}, {10, 1, 0}, {0, 0, 0}, {5, 0, 0}, {0, 5, 0}};
    m.AddTriangle(0, 1, 2);
    m.AddTriangle(3, 4, 5);
    XorShiftRandom4 random;
    for (int k = 0; k < 4; ++k)
    {
        // x = 0 and w = 0x7FFFF0 make the next word's low 23 bits all ones: a random float of exactly 1.
        random.x[k] = 0;
        random.y[k] = 7u + uint32_t(k);
        random.z[k] = 99u;
        // With x = 0 the xorshift step leaves w ^ (w >> 19), here 0x7FFFF0 ^ 0xF = 0x7FFFFF. y and
        // z do not enter the first word, and only feed later draws.
        random.w[k] = 0x7FFFF0u;
    }
    MeshSamples4 s;
    SampleMeshTriangle4(m.Source(), random, s);
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(s.px[i], 10.0f) << "target 0: the first record, though it is the smaller one";
}

TEST(MeshShapeSampling, TheNormalOffsetPushesAlongTheNormals)
{
    // An octahedron of unit radius whose normals are its positions: vertices end at radius 1.5.
    KernelMesh m;
    m.positions = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    m.normals = m.positions;
    // One corner from each axis gives the eight faces. Their winding is mixed, which does no harm
    // because the areas come from a length and the normals are given per vertex.
    for (uint16_t a : {0, 1})
        for (uint16_t b : {2, 3})
            for (uint16_t c : {4, 5})
                m.AddTriangle(a, b, c);
    for (const Vector3f& p : SampleKernelMany(&SampleMeshVertex4, m.Source(0, 0.5f), 50))
        EXPECT_NEAR(Magnitude(p), 1.5f, 1e-6f);
}

TEST(MeshShapeSampling, SkinnedCornersFollowTheirBones)
{
    KernelMesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m.AddTriangle(0, 1, 2);
    Matrix4x4f bones[2];
    // Bone 0 only moves, so it changes positions and leaves normals alone. Bone 1 only turns, so
    // it leaves a vertex at the origin in place.
    bones[0].SetTranslate(Vector3f(0, 10, 0));
    // A quarter turn about x: normals (0, 0, 1) turn to (0, -1, 0).
    bones[1].SetIdentity();
    // Column by column: y goes to z, and z goes to -y.
    bones[1].Get(1, 1) = 0, bones[1].Get(2, 1) = 1, bones[1].Get(1, 2) = -1, bones[1].Get(2, 2) = 0;
    const int32_t oneBone[3] = {0, 0, 1};
    // Each record has the weights first and then the bone indices. Vertex 0 takes half of each
    // bone: its position is the mean of (0, 10, 0) and (0, 0, 0), and its normal the mean of (0,
    // 0, 1) and (0, -1, 0), which has a length of about 0.71.
    const BoneWeights2 twoBones[3] = {{{0.5f, 0.5f}, {0, 1}}, {{1, 0}, {1, 0}}, {{0.25f, 0.75f}, {0, 1}}};
    const struct
    {
        int bonesPerVertex;
        const void* records;
        Vector3f corner0;
        Vector3f normal0;
    } cases[] = {
        {1, oneBone, {0, 10, 0}, {0, 0, 1}},
        {2, twoBones, {0, 5, 0}, {0, -0.5f, 0.5f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bonesPerVertex << " bones");
        const MeshSkinningData skin{c.bonesPerVertex, c.records, bones, 2};
        MeshSampleSource source = m.Source();
        source.skinning = &skin;
        // All four lanes ask for corner 0 of triangle 0, so reading lane 0 is enough.
        const uint32_t records[4] = {0, 0, 0, 0}, corners[4] = {0, 0, 0, 0};
        MeshSamples4 s;
        FetchMeshCorners4(source, records, corners, s);
        EXPECT_NEAR(s.px[0], c.corner0.x, 1e-6f);
        EXPECT_NEAR(s.py[0], c.corner0.y, 1e-6f);
        EXPECT_NEAR(s.pz[0], c.corner0.z, 1e-6f);
        EXPECT_NEAR(s.ny[0], c.normal0.y, 1e-6f) << "normals turn but are not renormalised";
        EXPECT_NEAR(s.nz[0], c.normal0.z, 1e-6f);
    }
    // Index 5 lies outside the palette of two. Vertex 0 stays at y = 0, where bone 0 would have
    // lifted it to 10.
    const int32_t outOfRange[3] = {5, 0, 0};
    const MeshSkinningData broken{1, outOfRange, bones, 2};
    MeshSampleSource source = m.Source();
    source.skinning = &broken;
    const uint32_t records[4] = {0, 0, 0, 0}, corners[4] = {0, 0, 0, 0};
    MeshSamples4 s;
    FetchMeshCorners4(source, records, corners, s);
    EXPECT_EQ(s.py[0], 0.0f) << "a bone past the palette leaves the vertex unskinned";
}

// Blend shapes move the stored vertices before the bones do, and only the vertices a frame lists.
TEST(MeshShapeSampling, BlendShapesApplyBeforeTheBones)
{
    KernelMesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m.AddTriangle(0, 1, 2);
    BlendShapeData shapes(kMemTempAlloc);
    BlendShapeVertex moved;
    // These are offsets to the stored vertex, scaled by the weight: half of (0, 0, 2) raises z by
    // 1, and half of (1, 0, 0) gives the normal an x of 0.5.
    moved.vertex = Vector3f(0, 0, 2);
    moved.normal = Vector3f(1, 0, 0);
    moved.index = 0;
    shapes.vertices.push_back(moved);
    MeshBlendShape frame;
    frame.vertexCount = 1;
    frame.hasNormals = true;
    shapes.shapes.push_back(frame);
    MeshBlendShapeChannel channel;
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    // The one frame is reached in full at weight 1, so the channel's weight of 0.5 applies half of
    // it.
    shapes.fullWeights.push_back(1.0f);
    const float half = 0.5f;
    Matrix4x4f bone;
    bone.SetTranslate(Vector3f(0, 10, 0));
    const int32_t oneBone[3] = {0, 0, 0};
    const struct
    {
        int bonesPerVertex;
        Vector3f corner0;
    } cases[] = {{0, {0, 0, 1}}, {1, {0, 10, 1}}};
    // Zero bones with null records still applies the blend shape. With one bone, the translation
    // adds 10 to y and leaves the normal as it was.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bonesPerVertex << " bones");
        MeshSkinningData skin{c.bonesPerVertex, c.bonesPerVertex != 0 ? oneBone : nullptr, &bone, 1};
        skin.blendShapes = &shapes;
        skin.blendWeights = &half;
        skin.blendChannelCount = 1;
        MeshSampleSource source = m.Source();
        source.skinning = &skin;
        // The lanes alternate between corner 0, which the frame moves, and corner 1, which it does
        // not list.
        const uint32_t records[4] = {0, 0, 0, 0}, corners[4] = {0, 1, 0, 1};
        MeshSamples4 s;
        FetchMeshCorners4(source, records, corners, s);
        EXPECT_NEAR(s.px[0], c.corner0.x, 1e-6f);
        EXPECT_NEAR(s.py[0], c.corner0.y, 1e-6f);
        EXPECT_NEAR(s.pz[0], c.corner0.z, 1e-6f);
        EXPECT_NEAR(s.nx[0], 0.5f, 1e-6f);
        EXPECT_NEAR(s.pz[1], 0.0f, 1e-6f) << "a vertex the frame does not list stays";
        EXPECT_NEAR(s.px[1], 1.0f, 1e-6f);
    }
}

TEST(MeshShapeSampling, ColourMixingAndTintingRoundAsBytes)
{
    const ColorRGBA8 white(255, 255, 255, 255);
    const ColorRGBA8 corners[3] = {white, white, white};
    const float halves[3] = {0.5f, 0.5f, 0.0f};
    // Each half of 255 counts as 127 after rounding down, so two halves make 254 and not 255. A
    // single weight of 1 loses nothing.
    EXPECT_EQ(MixMeshColors(corners, halves), ColorRGBA8(254, 254, 254, 254));
    const float whole[3] = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(MixMeshColors(corners, whole), white);
    // Channels multiply as fractions of 255: 128 * 128 / 255 is about 64.25 and gives 64. A factor
    // of 255 leaves a channel exactly as it was, so white is neutral.
    EXPECT_EQ(MultiplyColors(ColorRGBA8(255, 128, 0, 255), ColorRGBA8(128, 128, 128, 255)),
              ColorRGBA8(128, 64, 0, 255));
    EXPECT_EQ(MultiplyColors(ColorRGBA8(17, 200, 3, 90), white), ColorRGBA8(17, 200, 3, 90));
}

TEST(MeshShapeSampling, RandomWithSpreadGivesWholeMultiplesOfTheSpread)
{
    XorShiftRandom4 random = SeededShapeLanes(5);
    // 0.25 has an exact binary form, so its multiples are exact and fmod can be compared with 0
    // without a tolerance.
    const float range[4] = {1, 1, 1, 1}, spread[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    std::set<float> seen;
    for (int g = 0; g < 200; ++g)
    {
        float out[4];
        ShapeRandomWithSpread4(random, range, spread, out);
        for (float v : out)
        {
            EXPECT_EQ(std::fmod(v, 0.25f), 0.0f) << v;
            EXPECT_LE(v, 1.0f);
            seen.insert(v);
        }
    }
    // Within a range of 1 there are five possible steps, from 0 to 1, and 800 values have to reach
    // at least four of them.
    EXPECT_GE(seen.size(), 4u);
    const float none[4] = {0, 0, 0, 0};
    float out[4];
    // A spread of 0 turns the stepping off: the values stay within the range but no longer fall on
    // quarters.
    ShapeRandomWithSpread4(random, range, none, out);
    for (float v : out)
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f && std::fmod(v, 0.25f) != 0.0f) << v;
}
