/*
 * Writes particle quads into plain memory and checks positions, texture coordinates, colours,
 * normals and custom vertex streams against values worked out by hand or with library
 * trigonometry. A fixture owns the particle buffer, render data, settings and scratch pointers; a
 * test changes some of them, calls a writer and reads back four vertices per particle. Corners run
 * top left, top right, bottom right, bottom left in an unrotated quad. Many later tests run the
 * general and the fast path over the same input, and one compares the two directly. Where normals
 * or a special render mode matter, the camera is placed first and the billboard frame derived from
 * it before writing.
 */
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Rendering/ParticleBillboardWriter.h"
#include "Runtime/Particles/Rendering/ParticleRendererSettings.h"
#include "Runtime/Particles/Rendering/ParticleRenderData.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Particles at given positions with size 2, no rotation, alive, each its own colour.
struct BillboardFixture
{
    ParticleBuffer buffer;
    // Must outlive the writes, because scratch keeps a raw pointer into it. A copied fixture would
    // still point into the colours of the one it was copied from.
    std::vector<ColorRGBA8> colors;
    ParticleRenderData data;
    ParticleWriterSettings settings;
    ParticleRenderScratch scratch;

    // The defaults make expected values easy to derive: identity matrices, size 2 for a half size
    // of 1, and an age of 10 percent, well under the 100 at which a quad collapses. Only
    // birthSize.x is filled, which gives square quads; a test that wants another height turns on
    // 3D size and sets y itself.
    explicit BillboardFixture(const std::vector<Vector3f>& positions)
    {
        EXPECT_TRUE(buffer.Resize(positions.size()));
        for (size_t i = 0; i < positions.size(); ++i)
        {
            buffer.position.x[i] = positions[i].x;
            buffer.position.y[i] = positions[i].y;
            buffer.position.z[i] = positions[i].z;
            buffer.velocity.x[i] = buffer.velocity.y[i] = buffer.velocity.z[i] = 0;
            buffer.moduleVelocity.x[i] = buffer.moduleVelocity.y[i] = buffer.moduleVelocity.z[i] = 0;
            buffer.rotation.z[i] = 0;
            buffer.birthSize.x[i] = 2;
            buffer.agePercent[i] = 10;
            buffer.invStartLifetime[i] = 1;
            buffer.particleSeed[i] = uint32_t(i);
            // Red grows by 10 with the index, so a colour tells which particle a vertex came from.
            // The byte holds this up to 26 particles, more than the tests here use.
            colors.push_back(ColorRGBA8(uint8_t(10 * i), 20, 30, 255));
        }
        data.viewMatrix.SetIdentity();
        data.cameraToWorld.SetIdentity();
        data.particleToWorld.SetIdentity();
        data.particleToCamera.SetIdentity();
        data.systemRotation.SetIdentity();
        // Taken after the last push_back, since a growing vector may move its elements and leave
        // an earlier pointer dangling.
        scratch.colors = colors.data();
    }

    // The bytes are read back as ParticleQuadVertex, so this suits only the fixed layout. Tests
    // with custom streams supply a float array of their own and call the writer directly.
    std::vector<ParticleQuadVertex> Write(ParticleQuadPath path)
    {
        std::vector<ParticleQuadVertex> out(4 * buffer.GetParticleCount());
        EXPECT_TRUE(WriteParticleQuads(reinterpret_cast<uint8_t*>(out.data()), data, settings, buffer, scratch,
                                       buffer.GetParticleCount(), path));
        return out;
    }

    // Same as Write, but through WriteFastBillboards, which takes no path argument.
    std::vector<ParticleQuadVertex> WriteFixed()
    {
        std::vector<ParticleQuadVertex> out(4 * buffer.GetParticleCount());
        EXPECT_TRUE(WriteFastBillboards(reinterpret_cast<uint8_t*>(out.data()), data, settings, buffer,
                                        scratch, buffer.GetParticleCount()));
        return out;
    }
};

void ExpectPosition(const ParticleQuadVertex& v, const Vector3f& p)
{
    EXPECT_NEAR(v.position[0], p.x, 1e-5f);
    EXPECT_NEAR(v.position[1], p.y, 1e-5f);
    EXPECT_NEAR(v.position[2], p.z, 1e-5f);
}

// 90 degrees about z: x goes to y, y to -x.
Matrix4x4f QuarterTurnZ()
{
    Matrix4x4f m;
    m.SetIdentity();
    // Get takes the row, then the column. Column 0 becomes (0, 1, 0), the image of x, and column 1
    // becomes (-1, 0, 0), the image of y.
    m.Get(0, 0) = 0;
    m.Get(1, 0) = 1;
    m.Get(0, 1) = -1;
    m.Get(1, 1) = 0;
    return m;
}
} // namespace

TEST(ParticleBillboardWriter, SineAndCosineFollowTheLibrary)
{
    // The range spans more than three full turns either way, so bringing large and negative angles
    // into one period is tested too. The tolerance of 2e-5 is wider than float rounding near 1,
    // which leaves room for an approximation.
    for (float a = -20.0f; a <= 20.0f; a += 0.37f)
    {
        float s, c;
        ParticleSinCos(a, s, c);
        EXPECT_NEAR(s, std::sin(a), 2e-5f) << a;
        EXPECT_NEAR(c, std::cos(a), 2e-5f) << a;
    }
}

TEST(ParticleBillboardWriter, CornersUVsColoursAndNormals)
{
    BillboardFixture f({{1, 2, 3}, {0, 0, 0}});
    f.data.normalFacing = Vector3f(0, 0, -1);
    std::vector<ParticleQuadVertex> v = f.WriteFixed();
    // Centre (1, 2, 3) and half size 1 put x at 0 or 2 and y at 1 or 3. z stays at 3 because the
    // camera's axes are the world's.
    ExpectPosition(v[0], {0, 3, 3});
    ExpectPosition(v[1], {2, 3, 3});
    ExpectPosition(v[2], {2, 1, 3});
    ExpectPosition(v[3], {0, 1, 3});
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(v[k].uv[0], uvs[k][0]);
        EXPECT_EQ(v[k].uv[1], uvs[k][1]);
        EXPECT_EQ(v[k].normal[2], -1.0f);
        EXPECT_EQ(std::memcmp(&v[k].color, &f.colors[0], 4), 0);
    }
    // Vertex 4 is the first of the second particle, so the colour must advance by particle and not
    // by vertex.
    EXPECT_EQ(std::memcmp(&v[4].color, &f.colors[1], 4), 0);

    // Spread normals point out through the corners.
    f.data.normalFacing = Vector3f(0, 0, 0);
    f.data.normalSpread = 1;
    v = f.WriteFixed();
    EXPECT_NEAR(v[0].normal[0], -0.70710677f, 1e-5f);
    EXPECT_NEAR(v[0].normal[1], 0.70710677f, 1e-5f);
    EXPECT_NEAR(v[2].normal[0], 0.70710677f, 1e-5f);
    EXPECT_NEAR(v[2].normal[1], -0.70710677f, 1e-5f);

    // A quarter turn of the particle moves corner 0 to where corner 1 was.
    f.buffer.rotation.z[0] = 1.5707964f;
    // A positive angle turns the quad clockwise with x to the right and y up: corner 0 goes from
    // offset (-1, 1) to (1, 1), and corner 1 from (1, 1) to (1, -1).
    v = f.WriteFixed();
    ExpectPosition(v[0], {2, 3, 3});
    ExpectPosition(v[1], {2, 1, 3});
}

// A locally simulated system's particles are carried into the world by its transform, in both layouts;
// the billboard stays facing the camera, unturned by the system.
TEST(ParticleBillboardWriter, LocalParticlesAreCarriedIntoTheWorld)
{
    BillboardFixture f({{1, 2, 3}});
    f.data.particleToWorld = QuarterTurnZ();
    // Column 3 holds the translation, so the move is applied after the turn. Adding it before the
    // turn would shift the particle along y instead.
    f.data.particleToWorld.Get(0, 3) = 10;
    // (1, 2, 3) turned a quarter about z is (-2, 1, 3); moved by 10 along x, (8, 1, 3).
    const std::vector<ParticleQuadVertex> v = f.WriteFixed();
    // The centre is (8, 1, 3) and the corner offset is still (-1, 1). Had the system's quarter
    // turn reached the quad as well, corner 0 would lie at (7, 0, 3).
    ExpectPosition(v[0], {7, 2, 3});
    ExpectPosition(v[2], {9, 0, 3});

    // The same particle is written again with position as its only stream. Its 12 bytes count
    // towards vertexStride but not towards customStride, which is therefore 0. At three floats per
    // vertex, corner 2 starts at index 6.
    f.settings.useCustomVertexStreams = true;
    f.settings.vertexStride = 12;
    f.settings.customStride = 0;
    f.settings.streams[0] = kParticleStreamPosition;
    f.settings.streams[1] = kParticleStreamListEnd;
    std::vector<float> custom(4 * 3);
    ASSERT_TRUE(WriteFastBillboards(reinterpret_cast<uint8_t*>(custom.data()), f.data, f.settings, f.buffer,
                                    f.scratch, 1));
    EXPECT_NEAR(custom[0], 7.0f, 1e-5f);
    EXPECT_NEAR(custom[1], 2.0f, 1e-5f);
    EXPECT_NEAR(custom[6], 9.0f, 1e-5f);
    EXPECT_NEAR(custom[7], 0.0f, 1e-5f);
}

TEST(ParticleBillboardWriter, AlignmentChoosesTheFrame)
{
    // Camera, world and system have different orientations here, so each known alignment sends
    // corner 0 to a place of its own and a mixed-up frame cannot pass. Under the camera's quarter
    // turn, for instance, (-1, 1) becomes (-1, -1).
    struct Case
    {
        int alignment;
        Vector3f corner0;
    } cases[] = {
        {0, {-1, -1, 0}}, // the camera's axes, turned a quarter about z
        {1, {-1, 1, 0}},  // world axes whatever the camera
        {2, {1, -1, 0}},  // the system's rotation: a half turn
        {7, {-1, -1, 0}}, // unknown values align to the view
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alignment);
        BillboardFixture f({{0, 0, 0}});
        f.data.cameraToWorld = QuarterTurnZ();
        f.data.systemRotation.SetIdentity();
        f.data.systemRotation.Get(0, 0) = -1;
        f.data.systemRotation.Get(1, 1) = -1;
        f.settings.renderAlignment = c.alignment;
        ExpectPosition(f.WriteFixed()[0], c.corner0);
    }

    // The system scale multiplies the frame's rows in the order x, z, y.
    BillboardFixture f({{0, 0, 0}});
    f.settings.renderAlignment = 1;
    f.data.systemScale = Vector3f(2, 3, 4);
    // The quad's up axis takes the third component of the scale: offset (-1, 1) becomes (-2, 4).
    // Using the components in plain x, y order would give (-2, 3).
    ExpectPosition(f.WriteFixed()[0], {-2, 4, 0});
}

TEST(ParticleBillboardWriter, SizeLimitsDeathAndDrawOrder)
{
    BillboardFixture f({{0, 0, 0}, {5, 0, 0}});
    // At most 0.5 across: half size 0.25.
    f.data.maxSizeOffset = 0.5f;
    std::vector<ParticleQuadVertex> v = f.WriteFixed();
    ExpectPosition(v[0], {-0.25f, 0.25f, 0});
    // At least 4 across at depth 2 (slope 2): half size 2.
    f.data.maxSizeOffset = -1;
    f.data.minSizeSlope = 2;
    // depthRow[3] is the constant term, so a particle at the origin has depth 2 whatever the rest
    // of the row holds. Slope 2 times depth 2 gives the smallest size of 4, which replaces the
    // particle's own 2. The maximum of -1 set above does not cap it.
    f.data.depthRow[3] = 2;
    v = f.WriteFixed();
    ExpectPosition(v[0], {-2, 2, 0});

    // Lifts the floor again; otherwise particle 0 would still be 4 across and its corner would not
    // return to (-1, 1).
    f.data.minSizeSlope = 0;
    f.buffer.agePercent[1] = 100;
    // The first number of a record is the particle's index, so particle 1 is written first and
    // fills vertices 0 to 3. It is dead, and its quad shrinks to its centre at (5, 0, 0) while
    // still taking up four vertices, which keeps particle 0 at vertex 4.
    const ParticleSortRecord order[2] = {{1, 0}, {0, 0}};
    f.scratch.order = order;
    v = f.WriteFixed();
    for (int k = 0; k < 4; ++k)
        ExpectPosition(v[k], {5, 0, 0});
    ExpectPosition(v[4], {-1, 1, 0});
    EXPECT_EQ(std::memcmp(&v[0].color, &f.colors[1], 4), 0) << "colours follow the draw order";
}

TEST(ParticleBillboardWriter, CustomLayoutCopiesTheRecords)
{
    BillboardFixture f({{1, 2, 3}, {4, 5, 6}});
    // Speed is the length of both velocities added together: (3, 0, 0) plus (0, 4, 0) has length
    // 5. Reading only one of the arrays would give 3 or 4.
    f.buffer.velocity.x[1] = 3;
    f.buffer.moduleVelocity.y[1] = 4;
    const uint8_t streams[] = {0, 3, 10, 11, 4, 20, 2};
    // The whole list is filled with the end marker before the seven ids are copied over its start,
    // so the list ends right after them whatever the settings held before.
    std::memset(f.settings.streams, kParticleStreamListEnd, sizeof(f.settings.streams));
    std::memcpy(f.settings.streams, streams, sizeof(streams));
    f.settings.useCustomVertexStreams = true;
    ParticleVertexLayout layout;
    // Stride and packed size are derived from the stream list, so the list must be final before
    // this call. The total of 60 bytes makes 15 floats per vertex.
    BuildParticleVertexLayout(f.settings.streams, layout);
    f.settings.vertexStride = layout.stride;
    f.settings.customStride = layout.packedSize;
    ASSERT_EQ(layout.stride, 12 + 4 + 12 + 4 + 8 + 4 + 16);

    // The fill of -7 is a value that none of the checks below expects, so a float the writer
    // skipped stands out.
    std::vector<float> out(2 * 4 * layout.stride / 4, -7.0f);
    ASSERT_TRUE(WriteFastBillboards(reinterpret_cast<uint8_t*>(out.data()), f.data, f.settings, f.buffer,
                                    f.scratch, 2));
    const size_t floats = layout.stride / 4;
    for (int k = 0; k < 4; ++k)
    {
        // Skips the first particle's four vertices and looks at the second particle, so a wrong
        // stride or a wrong particle index shows up. Within a vertex the floats are position 0 to
        // 2, colour 3, centre 4 to 6, index 7, coordinates 8 and 9, speed 10, tangent 11 to 14.
        const float* v = out.data() + (4 + k) * floats;
        SCOPED_TRACE(k);
        EXPECT_EQ(std::memcmp(&v[3], &f.colors[1], 4), 0);
        EXPECT_EQ(v[4], 4.0f);
        EXPECT_EQ(v[6], 6.0f) << "centre";
        EXPECT_EQ(v[7], float(k)) << "vertex index";
        EXPECT_EQ(v[8], k == 1 || k == 2 ? 1.0f : 0.0f) << "first coordinate set";
        EXPECT_EQ(v[10], 5.0f) << "speed";
        EXPECT_NEAR(v[11], 1.0f, 1e-6f) << "tangent along the top edge";
        EXPECT_EQ(v[12], 0.0f);
        EXPECT_EQ(v[14], -1.0f);
    }
    // Centre (4, 5, 6) with half size 1 puts corner 0 at (3, 6).
    EXPECT_NEAR(out[4 * floats + 0], 3.0f, 1e-5f);
    EXPECT_NEAR(out[4 * floats + 1], 6.0f, 1e-5f);
}

namespace
{
// A camera at position turned by pitch (radians, about x) then yaw (about y); the data gets both matrices.
void PlaceQuadCamera(ParticleRenderData& data, const Vector3f& position, float pitch, float yaw)
{
    // Pitch acts first, in the camera's own frame, and yaw then turns the result about the world's
    // y. The x axis therefore stays level at any pitch, and a positive pitch tips the z axis
    // downwards.
    const float cp = std::cos(pitch), sp = std::sin(pitch), cy = std::cos(yaw), sy = std::sin(yaw);
    // Ry x Rx, column by column.
    const Vector3f x{cy, 0, -sy};
    const Vector3f y{sy * sp, cp, cy * sp};
    const Vector3f z{sy * cp, -sp, cy * cp};
    data.cameraToWorld.SetBasisColumnsAndPosition(position, x, y, z);
    // ASSERT leaves only this helper when it fails, not the calling test, which would carry on
    // with the matrices as they are.
    ASSERT_TRUE(InvertMatrix4x4Full(data.cameraToWorld, data.viewMatrix));
    // Holds only for particles already in world space. A test that also sets particleToWorld has
    // to multiply it in afterwards, as the comparison of both paths does.
    data.particleToCamera = data.viewMatrix;
}

Vector3f QuadCorner(const ParticleQuadVertex& v)
{
    return {v.position[0], v.position[1], v.position[2]};
}

// The tolerance is left to the caller, since tests allow anything from 1e-6 for plain corners to
// several thousandths for stretched tails.
void ExpectQuadNear(const Vector3f& a, const Vector3f& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

const char* QuadPathName(ParticleQuadPath path)
{
    return path == ParticleQuadPath::kGeneral ? "general" : "fast";
}
} // namespace

TEST(ParticleQuadWriters, DeadParticlesCollapseFromExactlyHundredInEveryMode)
{
    for (uint16_t mode = kParticleRenderBillboard; mode <= kParticleRenderVerticalBillboard; ++mode)
        for (ParticleQuadPath path : {ParticleQuadPath::kGeneral, ParticleQuadPath::kFast})
            for (float age : {100.0f, 99.99f})
            {
                SCOPED_TRACE(testing::Message() << "mode " << mode << ' ' << QuadPathName(path) << " age " << age);
                BillboardFixture f({{1, 2, 3}});
                f.buffer.agePercent[0] = age;
                // Gives stretched quads a direction and a length. A motionless stretched quad is a
                // point at any age and would look collapsed at 99.99 too.
                f.buffer.velocity.x[0] = 1;
                f.settings.renderMode = mode;
                // The frame depends on the render mode, so it has to be set again for each mode;
                // changing settings.renderMode alone would leave the data describing a plain
                // billboard.
                SetParticleBillboardFrame(f.data, mode, 1);
                const std::vector<ParticleQuadVertex> v = f.Write(path);
                // Stretched quads keep their length and lose their width.
                const bool collapsed =
                    mode == kParticleRenderStretch
                        ? Magnitude(QuadCorner(v[0]) - QuadCorner(v[3])) < 1e-6f &&
                              Magnitude(QuadCorner(v[1]) - QuadCorner(v[2])) < 1e-6f
                        : Magnitude(QuadCorner(v[0]) - QuadCorner(v[2])) < 1e-6f &&
                              Magnitude(QuadCorner(v[1]) - QuadCorner(v[3])) < 1e-6f &&
                              Magnitude(QuadCorner(v[0]) - Vector3f(1, 2, 3)) < 1e-6f;
                EXPECT_EQ(collapsed, age >= 100.0f);
            }
}

TEST(ParticleQuadWriters, SheetTilesSpritesAndFlips)
{
    // Tiles 4 x 2, frame position 0.3: frame 2, top row, third column.
    {
        BillboardFixture f({{0, 0, 0}});
        const float frames[4] = {0.3f};
        f.scratch.animationFrames = frames;
        // The low bits carry the 4 columns and the bits from 12 up the 2 rows; tileSize below
        // holds the matching 1/4 and 1/2.
        f.data.textureSheetBits = 4u | (2u << 12) | (1u << 24) | (1u << 30);
        f.data.frameCount = 8;
        f.data.tileSize[0] = 0.25f;
        f.data.tileSize[1] = 0.5f;
        const std::vector<ParticleQuadVertex> v = f.WriteFixed();
        // 0.3 * 8 = 2.4 selects frame 2, which is column 2 of the first row, so u runs from 0.5 to
        // 0.75. v grows upwards, which puts the first row between 0.5 and 1.
        const float expected[4][2] = {{0.5f, 1.0f}, {0.75f, 1.0f}, {0.75f, 0.5f}, {0.5f, 0.5f}};
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(v[k].uv[0], expected[k][0]) << k;
            EXPECT_FLOAT_EQ(v[k].uv[1], expected[k][1]) << k;
        }
    }

    // Sprites: 0.999 of three sprites shows sprite 2, and the next-frame set wraps to sprite 0.
    {
        BillboardFixture f({{0, 0, 0}});
        const float frames[4] = {0.999f};
        // The first four numbers are the lower left and upper right coordinates of a sprite.
        // Corner 1 therefore reads the third and fourth, and they differ in every sprite, so the
        // values tell which sprite was used.
        const SpriteUVRecord sprites[3] = {{0.0f, 0.0f, 0.1f, 0.2f, 0, 0, 1, 1},
                                           {0.3f, 0.3f, 0.4f, 0.5f, 0, 0, 1, 1},
                                           {0.6f, 0.5f, 0.9f, 0.7f, 0, 0, 1, 1}};
        f.scratch.animationFrames = frames;
        f.data.textureSheetBits = 1u | (1u << 12) | (3u << 24) | (1u << 30);
        f.data.frameCount = 3;
        f.data.uvMode = 1;
        f.data.sprites = sprites;
        f.data.spriteCount = 3;
        f.settings.useCustomVertexStreams = true;
        const uint8_t streams[] = {kParticleStreamPosition, kParticleStreamUV0, kParticleStreamUV1,
                                   kParticleStreamUV2, kParticleStreamListEnd};
        std::memcpy(f.settings.streams, streams, sizeof(streams));
        // Position takes 12 bytes and three coordinate sets take 8 each: 36 bytes, or 9 floats per
        // vertex. Corner 1 starts at float 9, and its sets at 12, 14 and 16.
        f.settings.vertexStride = 12 + 24;
        f.settings.customStride = 24;
        std::vector<float> out(4 * 9, -1.0f);
        ASSERT_TRUE(WriteParticleQuads(reinterpret_cast<uint8_t*>(out.data()), f.data, f.settings, f.buffer,
                                       f.scratch, 1));
        // Corner 1 (top right) of each set; billboards have no third set.
        EXPECT_FLOAT_EQ(out[9 + 3], 0.9f);
        EXPECT_FLOAT_EQ(out[9 + 4], 0.7f);
        EXPECT_FLOAT_EQ(out[9 + 5], 0.1f);
        EXPECT_FLOAT_EQ(out[9 + 6], 0.2f);
        EXPECT_EQ(out[9 + 7], 0.0f);
        EXPECT_EQ(out[9 + 8], 0.0f);
    }

    // Flips: a particle drawing fu = 1, fv = 0 mirrors left and right, in both layouts.
    {
        BillboardFixture f({{0, 0, 0}});
        uint32_t seed = 0;
        // Searches for a seed whose u draw lies below the 0.5 threshold while its v draw does not,
        // so that exactly one axis flips and a swap of the two would be noticed. The two constants
        // have to be the ones the writer draws with, or the search would predict the wrong flips.
        while (!(0.5f > ModuleRandom01(seed, 693089735u) && !(0.5f > ModuleRandom01(seed, 13945730u))))
            ++seed;
        f.buffer.particleSeed[0] = seed;
        f.data.textureSheetBits = 1u | (1u << 12) | (1u << 24) | (1u << 31);
        f.data.flipU = f.data.flipV = 0.5f;
        const std::vector<ParticleQuadVertex> v = f.WriteFixed();
        // Only u is mirrored: corner 0 shows 1 in place of 0, while v keeps the usual 1 at the top
        // and 0 at the bottom.
        const float expected[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(v[k].uv[0], expected[k][0]) << k;
            EXPECT_EQ(v[k].uv[1], expected[k][1]) << k;
        }
        f.settings.useCustomVertexStreams = true;
        const uint8_t streams[] = {kParticleStreamPosition, kParticleStreamUV0, kParticleStreamListEnd};
        std::memcpy(f.settings.streams, streams, sizeof(streams));
        f.settings.vertexStride = 12 + 8;
        f.settings.customStride = 8;
        std::vector<float> out(4 * 5, -1.0f);
        ASSERT_TRUE(WriteParticleQuads(reinterpret_cast<uint8_t*>(out.data()), f.data, f.settings, f.buffer,
                                       f.scratch, 1));
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(out[5 * k + 3], expected[k][0]) << k;
            EXPECT_EQ(out[5 * k + 4], expected[k][1]) << k;
        }
    }
}

TEST(ParticleQuadWriters, ASizeFloorKeepsTheAspectRatioAndSpritesScaleAndShift)
{
    BillboardFixture f({{0, 0, 0}});
    // Needed before y is set, since height is a separate value only with 3D size.
    ASSERT_TRUE(f.buffer.SetHas3DSize(true));
    f.buffer.birthSize.x[0] = 0.01f;
    f.buffer.birthSize.y[0] = 0.005f;
    f.settings.renderAlignment = kParticleAlignWorld;
    f.data.minSizeOffset = 0.1f;
    std::vector<ParticleQuadVertex> v = f.Write(ParticleQuadPath::kAuto);
    // The larger side, 0.01, is raised to the floor of 0.1, a factor of 10. The same factor takes
    // the height from 0.005 to 0.05, so the half sizes are 0.05 and 0.025; raising each side on
    // its own would have made a square.
    ExpectQuadNear(QuadCorner(v[0]), {-0.05f, 0.025f, 0}, 1e-6f);
    ExpectQuadNear(QuadCorner(v[2]), {0.05f, -0.025f, 0}, 1e-6f);

    // A sprite twice as wide as the first, its pivot a quarter off centre: size 4 x 2, moved by 1.
    BillboardFixture g({{0, 0, 0}});
    const float frames[4] = {0.0f};
    // After the four coordinates come the pivot (0.25, 0) and the size factors (2, 1). The raw
    // size of 2 becomes 4 x 2, and the pivot shifts the quad by 0.25 * 4 = 1, so x runs from -2 +
    // 1 = -1 to 2 + 1 = 3.
    const SpriteUVRecord sprite{0, 0, 1, 1, 0.25f, 0, 2, 1};
    g.scratch.animationFrames = frames;
    g.data.uvMode = 1;
    g.data.sprites = &sprite;
    g.data.spriteCount = 1;
    g.settings.renderAlignment = kParticleAlignWorld;
    v = g.Write(ParticleQuadPath::kAuto);
    ExpectQuadNear(QuadCorner(v[0]), {-1, 1, 0}, 1e-6f);
    ExpectQuadNear(QuadCorner(v[1]), {3, 1, 0}, 1e-6f);
    // The renderer's pivot adds its own share of the raw size.
    g.settings.pivot = Vector3f(0.5f, 0, 0);
    v = g.Write(ParticleQuadPath::kAuto);
    // The extra shift is 0.5 * 2 = 1, taken from the size before the sprite's factor, and moves
    // corner 0 from -1 to 0. With the widened size of 4 it would have landed at 1.
    ExpectQuadNear(QuadCorner(v[0]), {0, 1, 0}, 1e-6f);
}

TEST(ParticleQuadWriters, FacingAndVelocityFramesWithTheirFallbacks)
{
    const float a = 0.70710677f;
    // Three cases are degenerate: a particle at the camera has no direction to face, one straight
    // above it looks along the world's up, and one at rest has no velocity. Each must still give a
    // full quad and no NaN; without velocity the result is the same as for motion along z. In the
    // regular facing case the view direction is (a, 0, a), so the right axis is (a, 0, -a) and
    // corner 0 lies at (10 - a, 1, a).
    struct Case
    {
        const char* name;
        int alignment;
        Vector3f position;
        Vector3f velocity;
        Vector3f corner0;
    } cases[] = {
        {"facing", kParticleAlignFacing, {10, 0, 0}, {0, 0, 0}, {10 - a, 1, a}},
        {"facing at the camera", kParticleAlignFacing, {0, 0, -10}, {0, 0, 0}, {-1, 1, -10}},
        {"facing straight up", kParticleAlignFacing, {0, 5, -10}, {0, 0, 0}, {-1, 5, -11}},
        {"velocity along x", kParticleAlignVelocity, {0, 0, 0}, {3, 0, 0}, {0, -1, 1}},
        {"velocity along z", kParticleAlignVelocity, {0, 0, 0}, {0, 0, 5}, {-1, 1, 0}},
        {"no velocity", kParticleAlignVelocity, {0, 0, 0}, {0, 0, 0}, {-1, 1, 0}},
    };
    for (const Case& c : cases)
        for (ParticleQuadPath path : {ParticleQuadPath::kGeneral, ParticleQuadPath::kFast})
        {
            SCOPED_TRACE(testing::Message() << c.name << ' ' << QuadPathName(path));
            BillboardFixture f({c.position});
            f.buffer.velocity.x[0] = c.velocity.x;
            f.buffer.velocity.y[0] = c.velocity.y;
            f.buffer.velocity.z[0] = c.velocity.z;
            f.settings.renderAlignment = c.alignment;
            f.data.cameraToWorld.SetTranslate({0, 0, -10});
            ExpectQuadNear(QuadCorner(f.Write(path)[0]), c.corner0, 1e-5f);
        }
}

TEST(ParticleQuadWriters, ThreeDimensionalRotationTurnsAboutZThenXThenY)
{
    // The three angles differ, so a swapped axis or another order of the turns gives a visibly
    // different quad.
    const float rx = 0.3f, ry = 0.5f, rz = 0.7f;
    // Ry(-ry) Rx(-rx) Rz(-rz) by library trigonometry.
    auto rotX = [](float t) {
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(1, 1) = std::cos(t);
        m.Get(1, 2) = -std::sin(t);
        m.Get(2, 1) = std::sin(t);
        m.Get(2, 2) = std::cos(t);
        return m;
    };
    auto rotY = [](float t) {
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 0) = std::cos(t);
        m.Get(0, 2) = std::sin(t);
        m.Get(2, 0) = -std::sin(t);
        m.Get(2, 2) = std::cos(t);
        return m;
    };
    auto rotZ = [](float t) {
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 0) = std::cos(t);
        m.Get(0, 1) = -std::sin(t);
        m.Get(1, 0) = std::sin(t);
        m.Get(1, 1) = std::cos(t);
        return m;
    };
    // The products append on the right and vectors are columns, so the last factor acts first: z,
    // then x, then y. The angles are negated to match the flat case, where a positive z angle
    // turns the quad clockwise.
    Matrix4x4f expected = rotY(-ry);
    expected *= rotX(-rx);
    expected *= rotZ(-rz);
    const Vector3f right = expected.GetAxisX(), up = expected.GetAxisY();

    for (ParticleQuadPath path : {ParticleQuadPath::kGeneral, ParticleQuadPath::kFast})
    {
        SCOPED_TRACE(QuadPathName(path));
        BillboardFixture f({{1, 1, 1}});
        ASSERT_TRUE(f.buffer.SetHas3DRotation(true));
        f.buffer.rotation.x[0] = rx;
        f.buffer.rotation.y[0] = ry;
        f.buffer.rotation.z[0] = rz;
        f.settings.renderAlignment = kParticleAlignWorld;
        const std::vector<ParticleQuadVertex> v = f.Write(path);
        // With a half size of 1, corner 0 is the centre minus right plus up, and corner 2 is its
        // opposite. The tolerance is wider than elsewhere because the writer's sine and cosine may
        // be off by up to 2e-5 per angle.
        ExpectQuadNear(QuadCorner(v[0]), Vector3f(1, 1, 1) - right + up, 1e-4f);
        ExpectQuadNear(QuadCorner(v[2]), Vector3f(1, 1, 1) + right - up, 1e-4f);
    }
}

TEST(ParticleQuadWriters, NormalTermsOfEachMode)
{
    ParticleRenderData data;
    // The camera is turned about two axes so that its z axis matches no world axis; a frame that
    // used a world direction by mistake would fail. It has to be placed before the frame calls,
    // which take the facing normal from it.
    PlaceQuadCamera(data, {0, 0, 0}, 0.4f, 0.9f);
    // Flat billboards face the camera; spread billboards carry the corner factor, the others none.
    SetParticleBillboardFrame(data, kParticleRenderBillboard, 1);
    EXPECT_NEAR(data.normalSpread, 0, 1e-6f);
    ExpectQuadNear(data.normalFacing, data.cameraToWorld.GetAxisZ(), 1e-6f);
    SetParticleBillboardFrame(data, kParticleRenderBillboard, 0);
    EXPECT_NEAR(data.normalSpread, 0.70710677f, 1e-6f);
    ExpectQuadNear(data.normalFacing, {0, 0, 0}, 1e-6f);
    // The same setting of 0 that gives a plain billboard a spread of 0.7071 gives a stretched quad
    // the full 1.
    SetParticleBillboardFrame(data, kParticleRenderStretch, 0);
    EXPECT_NEAR(data.normalSpread, 1.0f, 1e-6f);
    // Horizontal quads face the world's up whatever the camera.
    SetParticleBillboardFrame(data, kParticleRenderHorizontalBillboard, 1);
    ExpectQuadNear(data.normalFacing, {0, 1, 0}, 1e-5f);

    // Corners of a spread billboard point out diagonally, shortened by the factor.
    BillboardFixture f({{0, 0, 0}});
    SetParticleBillboardFrame(f.data, kParticleRenderBillboard, 0);
    for (ParticleQuadPath path : {ParticleQuadPath::kGeneral, ParticleQuadPath::kFast})
    {
        const std::vector<ParticleQuadVertex> v = f.Write(path);
        // The corner direction has components of 0.7071, and the spread factor of 0.7071 scales
        // them to 0.5. The normal is therefore shorter than unit length, and the writer must not
        // normalise it.
        EXPECT_NEAR(v[0].normal[0], -0.5f, 1e-5f) << QuadPathName(path);
        EXPECT_NEAR(v[0].normal[1], 0.5f, 1e-5f) << QuadPathName(path);
        EXPECT_NEAR(v[3].normal[0], -0.5f, 1e-5f) << QuadPathName(path);
        EXPECT_NEAR(v[3].normal[1], -0.5f, 1e-5f) << QuadPathName(path);
    }
}

// Where both paths apply (no pivot, square sizes, no sprites) every member writes what its general
// counterpart writes.
TEST(ParticleQuadWriters, GeneralAndFastPathsAgree)
{
    std::vector<Vector3f> positions;
    for (int i = 0; i < 7; ++i)
        positions.push_back({float(i) - 3.0f, 0.5f * float(i % 3), 4.0f + float(i)});
    for (uint16_t mode = kParticleRenderBillboard; mode <= kParticleRenderVerticalBillboard; ++mode)
        for (int alignment = kParticleAlignView; alignment <= kParticleAlignVelocity; ++alignment)
            for (bool rotation3D : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " alignment " << alignment << " 3-D "
                                                << rotation3D);
                BillboardFixture f(positions);
                // Set before the rotations are filled, because x and y are written only when the
                // flag is on. With it off, the z angle alone turns the quad.
                ASSERT_TRUE(f.buffer.SetHas3DRotation(rotation3D));
                for (size_t i = 0; i < positions.size(); ++i)
                {
                    f.buffer.velocity.x[i] = 0.3f * float(i);
                    f.buffer.velocity.y[i] = 1.0f - 0.2f * float(i);
                    // Keeps the total velocity away from zero for every particle, so this
                    // comparison stays on the regular velocity frame and leaves the fallback to
                    // its own test.
                    f.buffer.moduleVelocity.z[i] = 0.5f;
                    if (rotation3D)
                    {
                        f.buffer.rotation.x[i] = 0.1f * float(i);
                        f.buffer.rotation.y[i] = -0.2f * float(i);
                    }
                    f.buffer.rotation.z[i] = 0.45f * float(i);
                    f.buffer.birthSize.x[i] = 0.5f + 0.25f * float(i);
                }
                PlaceQuadCamera(f.data, {1, 2, -5}, 0.3f, -0.6f);
                f.data.particleToWorld.SetTranslate({0, 1, 0});
                // Replaces what PlaceQuadCamera stored, which ignored the system's offset. A
                // particle is first carried into the world and then into the camera's space, so
                // the view matrix stands on the left.
                f.data.particleToCamera = f.data.viewMatrix;
                f.data.particleToCamera *= f.data.particleToWorld;
                f.data.systemScale = Vector3f(1.5f, 1.5f, 1.5f);
                f.data.cameraVelocity = Vector3f(0.2f, 0, 0);
                f.settings.renderMode = mode;
                f.settings.renderAlignment = alignment;
                f.settings.cameraVelocityScale = 0.5f;
                f.settings.velocityScale = 0.3f;
                // Needs the camera placed above. The value 0.5 lies between facing and spread
                // normals, so both terms contribute to the normals compared below.
                SetParticleBillboardFrame(f.data, mode, 0.5f);
                const std::vector<ParticleQuadVertex> general = f.Write(ParticleQuadPath::kGeneral);
                const std::vector<ParticleQuadVertex> fast = f.Write(ParticleQuadPath::kFast);
                for (size_t k = 0; k < general.size(); ++k)
                {
                    // Corners and normals are compared in output order, so both paths must also
                    // agree on the order of particles and corners.
                    ExpectQuadNear(QuadCorner(general[k]), QuadCorner(fast[k]), 1e-4f);
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(general[k].normal[c], fast[k].normal[c], 1e-4f);
                }
            }
}

TEST(ParticleQuadWriters, StretchedQuadsRunBackAlongTheMotion)
{
    for (ParticleQuadPath path : {ParticleQuadPath::kGeneral, ParticleQuadPath::kFast})
    {
        SCOPED_TRACE(QuadPathName(path));
        BillboardFixture f({{0, 0, 10}});
        f.buffer.birthSize.x[0] = 1;
        f.settings.renderMode = kParticleRenderStretch;
        f.data.particleToCamera = f.data.viewMatrix;

        // Still, with a still camera: a point whatever the length scale.
        std::vector<ParticleQuadVertex> v = f.Write(path);
        for (int k = 0; k < 4; ++k)
            ExpectQuadNear(QuadCorner(v[k]), {0, 0, 10}, 1e-6f);

        // Moving along x: the tail lies velocity scale x speed + length scale x size behind, the width
        // across the view.
        f.buffer.velocity.x[0] = 2;
        f.settings.velocityScale = 0.5f;
        v = f.Write(path);
        // Velocity scale 0.5 times speed 2 gives 1, and the length scale of 2 times size 1 gives
        // 2, so the tail lies at x = -3.
        const float tail = -(0.5f * 2 + 2.0f * 1);
        // Allows the tail an error of a quarter percent of its length of 3, or 0.0075. The two
        // head corners do not depend on the length and are held to 1e-6.
        const float tolerance = 3.0f * 0.0025f;
        ExpectQuadNear(QuadCorner(v[0]), {0, 0.5f, 10}, 1e-6f);
        ExpectQuadNear(QuadCorner(v[1]), {tail, 0.5f, 10}, tolerance);
        ExpectQuadNear(QuadCorner(v[2]), {tail, -0.5f, 10}, tolerance);
        ExpectQuadNear(QuadCorner(v[3]), {0, -0.5f, 10}, 1e-6f);

        // A camera moving with the particle sees no motion.
        f.data.cameraVelocity = Vector3f(2, 0, 0);
        f.settings.cameraVelocityScale = 1;
        // The camera's velocity times its scale of 1 cancels the particle's 2. The share from
        // length scale and size goes as well, so the quad is a point again and not a stub 2 long.
        v = f.Write(path);
        for (int k = 0; k < 4; ++k)
            ExpectQuadNear(QuadCorner(v[k]), {0, 0, 10}, 1e-6f);
    }
}

TEST(ParticleQuadWriters, HorizontalAndVerticalQuadsKeepToTheWorldsAxes)
{
    const float side = 0.70710677f;
    // The pitches reach from level to steeply down and almost straight up, where axes derived from
    // the view are most easily confused with the world's.
    for (float pitch : {0.0f, 0.5f, 1.2f, -1.4f})
    {
        SCOPED_TRACE(pitch);
        BillboardFixture f({{1, 2, 3}});
        f.buffer.birthSize.x[0] = 1;
        PlaceQuadCamera(f.data, {0, 5, -8}, pitch, 0.7f);

        // Horizontal: a square of side 1/sqrt 2 along world x and z.
        f.settings.renderMode = kParticleRenderHorizontalBillboard;
        SetParticleBillboardFrame(f.data, kParticleRenderHorizontalBillboard, 1);
        std::vector<ParticleQuadVertex> v = f.Write(ParticleQuadPath::kAuto);
        // Both edges are fixed world vectors although the camera is also turned by a yaw of 0.7,
        // so neither pitch nor yaw may enter the horizontal quad.
        ExpectQuadNear(QuadCorner(v[1]) - QuadCorner(v[0]), {side, 0, 0}, 1e-5f);
        ExpectQuadNear(QuadCorner(v[2]) - QuadCorner(v[1]), {0, 0, -side}, 1e-5f);

        // Vertical: the sides run along the world's up and level across the view.
        f.settings.renderMode = kParticleRenderVerticalBillboard;
        // Has to follow the change of mode, since the data still holds the horizontal frame. The
        // camera stays where it was placed.
        SetParticleBillboardFrame(f.data, kParticleRenderVerticalBillboard, 1);
        v = f.Write(ParticleQuadPath::kAuto);
        ExpectQuadNear(QuadCorner(v[1]) - QuadCorner(v[2]), {0, side, 0}, 1e-5f);
        // The level edge turns with the camera, so its direction is left open and only its height
        // difference and its length are checked.
        EXPECT_NEAR(QuadCorner(v[1]).y - QuadCorner(v[0]).y, 0, 1e-5f);
        EXPECT_NEAR(Magnitude(QuadCorner(v[1]) - QuadCorner(v[0])), side, 1e-5f);

        // A pivot of (1, 0, 0) moves the vertical quad by one size along the camera's right.
        const Vector3f before = QuadCorner(v[0]);
        f.settings.pivot = Vector3f(1, 0, 0);
        v = f.Write(ParticleQuadPath::kAuto);
        // The shift is one full size of 1 and not the shortened side of 0.7071, and it runs along
        // the camera's right axis, which is level because pitch does not tilt it.
        ExpectQuadNear(QuadCorner(v[0]) - before, f.data.cameraToWorld.GetAxisX(), 1e-5f);
    }
}
