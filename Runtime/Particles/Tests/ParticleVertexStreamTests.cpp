/*
 * Checks how a list of one-byte stream codes turns into a vertex layout and then into one record
 * of floats per particle. The layout tests build from a list and read back stride, packed size and
 * channel offsets. The state tests pass lists through Update and watch when it rebuilds and what
 * it hashes. The writer tests fill a poisoned block from a three-particle buffer, then compare the
 * floats and the table of stream locations. LogCapture counts the errors that unknown codes raise.
 */
#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Particles/Rendering/ParticleVertexStreams.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{
// A code list in the fixed-size form the builders read. The copy has no bound of its own, so
// callers pass at most kParticleStreamListRoom codes.
struct StreamList
{
    uint8_t bytes[kParticleStreamListRoom];
    StreamList(std::initializer_list<uint8_t> codes)
    {
        // Marks the whole room as ended before the codes go in, so a shorter list ends itself and
        // two equal lists are equal in every byte, which the hash over the full room relies on.
        std::memset(bytes, kParticleStreamListEnd, sizeof(bytes));
        size_t i = 0;
        for (uint8_t c : codes)
            bytes[i++] = c;
    }
};

// Counts the log entries about unknown streams; the comparison adds 1 or 0 for each entry.
int CountStreamErrors(const LogCapture& log)
{
    int count = 0;
    for (const LogCapture::Entry& e : log.Entries())
        count += e.message.find("Unexpected Particle System vertex stream") != std::string::npos;
    return count;
}

// The channel of one texture coordinate set. A dimension of 0 there means that the layout does not
// declare the set.
const ChannelInfo& TexCoord(const ParticleVertexLayout& layout, int set)
{
    return layout.channels.channels[kVertexChannelTexCoord0 + set];
}
} // namespace

TEST(ParticleVertexLayout, StridesAndPackedChannels)
{
    struct Case
    {
        StreamList list;
        // The stride covers the whole vertex, the packed size only what goes into the texture
        // coordinate channels: {0, 1, 3, 4} takes 12 + 12 + 4 + 8 = 36 bytes, of which the last 8
        // are packed.
        uint16_t stride, packed;
        // Packed floats fill the channels four at a time, whatever stream they belong to. {0, 14,
        // 14} packs 12 + 12 = 24 bytes, six floats, so the first set gets 4 and the second 2.
        uint8_t dims[4];
        // Counts texture coordinate streams, not the channels in use: four full channels of code
        // 26 still give 0.
        uint16_t texCoordSets;
    } cases[] = {
        {{0, 1, 3, 4}, 36, 8, {2, 0, 0, 0}, 1},
        {{0, 3, 4, 8}, 28, 12, {3, 0, 0, 0}, 1},
        // A stream straddles two channels.
        {{0, 26, 26}, 44, 32, {4, 4, 0, 0}, 0},
        {{0, 14, 14}, 36, 24, {4, 2, 0, 0}, 0},
        // Past the fourth channel floats are counted but the declaration stays at four.
        {{0, 26, 26, 26, 26, 12}, 80, 68, {4, 4, 4, 4}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stride);
        ParticleVertexLayout layout;
        BuildParticleVertexLayout(c.list.bytes, layout);
        EXPECT_EQ(layout.stride, c.stride);
        EXPECT_EQ(layout.packedSize, c.packed);
        EXPECT_EQ(layout.texCoordSetCount, c.texCoordSets);
        for (int set = 0; set < 4; ++set)
            EXPECT_EQ(TexCoord(layout, set).dimension, c.dims[set]) << "set " << set;
    }

    // The default vertex: position, normal, colour, then the first texture coordinate.
    ParticleVertexLayout layout;
    BuildParticleVertexLayout(StreamList{0, 1, 3, 4}.bytes, layout);
    // Points into layout itself, so it shows the second build's channels too once the layout is
    // rebuilt below.
    const ChannelInfo* ch = layout.channels.channels;
    EXPECT_EQ(ch[kVertexChannelNormal].offset, 12);
    EXPECT_EQ(ch[kVertexChannelColor].offset, 24);
    EXPECT_EQ(ch[kVertexChannelColor].format, kComponentFormatColor);
    EXPECT_EQ(TexCoord(layout, 0).offset, 28);
    EXPECT_EQ(ch[kVertexChannelTangent].dimension, 0);

    // Tangent follows the packed streams; noise streams raise their flags.
    BuildParticleVertexLayout(StreamList{0, 2, 13, 40, 44}.bytes, layout);
    // Position 12, tangent 16, then 8, 8 and 12 bytes for codes 13, 40 and 44. Although listed
    // second, the tangent lands behind those 28 packed bytes, at offset 40.
    EXPECT_EQ(layout.stride, 12 + 16 + 8 + 8 + 12);
    EXPECT_EQ(ch[kVertexChannelTangent].offset, 12 + 28);
    EXPECT_TRUE(layout.usesNoiseSum);
    EXPECT_TRUE(layout.usesNoiseImpulse);
}

TEST(ParticleVertexLayout, UnknownCodesLogAndTakeNoRoom)
{
    LogCapture log;
    ParticleVertexLayout layout;
    // Leaving out code 50 gives the default list, so the stride must come to the same 36.
    BuildParticleVertexLayout(StreamList{0, 1, 50, 3, 4}.bytes, layout);
    EXPECT_EQ(layout.stride, 36);
    EXPECT_EQ(CountStreamErrors(log), 1);
    EXPECT_TRUE(log.Contains("Unexpected Particle System vertex stream (50)"));

    // A list without its end marker stops after 45 entries.
    uint8_t full[kParticleStreamListRoom];
    // No byte is the end marker, so only the limit on entries stops the read. Each entry is one
    // float, which makes 180 packed bytes.
    std::memset(full, kParticleStreamSizeX, sizeof(full));
    BuildParticleVertexLayout(full, layout);
    EXPECT_EQ(layout.packedSize, 45 * 4);
}

TEST(ParticleVertexStreamState, RebuildsOnlyAfterAnEdit)
{
    ParticleVertexStreamState state;
    StreamList user{0, 1, 3, 4};
    EXPECT_TRUE(state.Update(user.bytes, false, false, nullptr)) << "the first update builds";
    EXPECT_EQ(state.layout.stride, 36);
    // The hash stays 0 as long as the list is not passed as a custom one.
    EXPECT_EQ(state.streamsHash, 0u);
    EXPECT_FALSE(state.Update(user.bytes, false, false, nullptr));

    StreamList custom{0, 3, 4, 23};
    EXPECT_TRUE(state.Update(custom.bytes, true, false, nullptr));
    EXPECT_EQ(state.layout.stride, 28);
    // The hash runs over the full room, end markers included, and not just over the four codes.
    EXPECT_EQ(state.streamsHash, ComputeXXHash32(custom.bytes, kParticleStreamListRoom, 0x8f37154bu));
    EXPECT_NE(state.streamsHash, 0u);
    EXPECT_FALSE(state.Update(custom.bytes, true, false, nullptr));
    // Kept aside because the next update overwrites the state's hash.
    const uint32_t before = state.streamsHash;
    // The list is edited in place, so its address stays the same and only its content can give the
    // change away.
    custom.bytes[3] = 24;
    EXPECT_TRUE(state.Update(custom.bytes, true, false, nullptr)) << "one changed byte rebuilds";
    EXPECT_NE(state.streamsHash, before);

    // A load that changed the render mode flips the mark to force a rebuild.
    state.activeStreamsCustom = false;
    // List and hash are as before; the mark that disagrees with the custom argument is enough to
    // rebuild.
    EXPECT_TRUE(state.Update(custom.bytes, true, false, nullptr));
}

TEST(ParticleVertexStreamState, MeshDefaultsFollowTheFirstMesh)
{
    ParticleVertexStreamState state;
    StreamList user{0, 1, 3, 4};
    ParticleMeshChannels mesh;
    mesh.hasNormals = true;
    mesh.hasTangents = true;
    // Sets 0 and 1 are present, so two sets are expected below.
    mesh.highestTexCoord = 1;
    EXPECT_TRUE(state.Update(user.bytes, false, true, &mesh));
    EXPECT_EQ(std::vector<uint8_t>(state.activeStreams, state.activeStreams + 5),
              (std::vector<uint8_t>{0, 1, 3, 2, 45}));
    // Position 12, normal 12, colour 4 and tangent 16 make 44; sets of two and four floats add 8 +
    // 16 = 24. The tangent comes last, at 68 - 16 = 52.
    EXPECT_EQ(state.layout.stride, 68);
    EXPECT_EQ(state.layout.texCoordSetCount, 2);
    EXPECT_EQ(TexCoord(state.layout, 0).dimension, 2);
    EXPECT_EQ(TexCoord(state.layout, 1).dimension, 4);
    EXPECT_EQ(TexCoord(state.layout, 2).dimension, 0);
    EXPECT_EQ(state.layout.channels.channels[kVertexChannelTangent].offset, 68 - 16);
    EXPECT_TRUE(state.Update(user.bytes, false, true, &mesh)) << "default mesh lists rebuild every time";

    ParticleMeshChannels bare;
    EXPECT_TRUE(state.Update(user.bytes, false, true, &bare));
    // A mesh description left at its defaults yields position and colour alone, 12 + 4 bytes.
    EXPECT_EQ(state.layout.stride, 16);
    EXPECT_EQ(state.layout.texCoordSetCount, 0);

    // Without a resolved mesh the user's list stands.
    EXPECT_TRUE(state.Update(user.bytes, false, true, nullptr));
    EXPECT_EQ(state.layout.stride, 36);
}

namespace
{
// Three particles with distinct values in every array the streams read.
struct StreamFixture
{
    ParticleBuffer buffer;
    std::vector<float> block;

    StreamFixture()
    {
        EXPECT_TRUE(buffer.Resize(3));
        for (size_t i = 0; i < 3; ++i)
        {
            // Runs 1, 2, 3 and is never 0, so the inverse lifetime below stays finite and a value
            // taken from the wrong particle shows.
            const float f = static_cast<float>(i + 1);
            buffer.position.x[i] = buffer.position.y[i] = buffer.position.z[i] = f;
            buffer.velocity.x[i] = f;
            buffer.velocity.y[i] = 0;
            buffer.velocity.z[i] = 0;
            buffer.moduleVelocity.x[i] = 0;
            buffer.moduleVelocity.y[i] = 2 * f;
            // Together with velocity (f, 0, 0) this makes (f, 2f, 2f), whose length is exactly 3f.
            buffer.moduleVelocity.z[i] = 2 * f;
            buffer.rotation.z[i] = 0.5f * f;
            buffer.birthSize.x[i] = 10 * f;
            buffer.agePercent[i] = 25 * f;
            buffer.invStartLifetime[i] = 1 / f;
            // Seeds 0, 1000 and 2000 lie far enough apart that adding a component index of 0 to 3
            // never reaches another particle's seed.
            buffer.particleSeed[i] = 1000u * static_cast<uint32_t>(i);
        }
    }

    // Each record's floats, poisoned first so that unwritten slots show.
    const float* Write(std::initializer_list<uint8_t> codes, uint32_t strideFloats,
                       StreamLocationTable& table, uint32_t flags = 0, const float* frames = nullptr,
                       float frameCount = 1)
    {
        // Resets the block on every call, so a value from an earlier list can't pass for a written
        // one. The assignment may move the storage too: pointers from an earlier Write, and the
        // table's entries, are not to be used after the next one.
        block.assign(4 * strideFloats + 4, -999.0f);
        // strideFloats has to be the sum of the floats that the listed streams take in a record;
        // the tests spell it out as such a sum.
        WriteParticleVertexStreams(StreamList(codes).bytes, reinterpret_cast<uint8_t*>(block.data()),
                                   strideFloats * 4, flags, frameCount, buffer, frames, table);
        return block.data();
    }
    uint8_t* Base() { return reinterpret_cast<uint8_t*>(block.data()); }
};
} // namespace

TEST(WriteParticleVertexStreams, RecordLayoutAndLocations)
{
    StreamFixture f;
    StreamLocationTable table;
    // Codes 0 and 3 take no room in the record, so the one float of stride is the size.
    const float* r = f.Write({0, 3, 12}, 1, table);
    EXPECT_EQ(r[0], 10.0f);
    EXPECT_EQ(r[2], 30.0f);
    for (int code = 0; code < kMaxParticleStreams; ++code)
        EXPECT_EQ(table.entries[code], code == 0 || code == 3 ? f.Base() : nullptr) << code;

    // UV0 only reserves room; the size lands after it.
    r = f.Write({0, 4, 13, 10, 11, 19, 20}, 2 + 2 + 3 + 1 + 3 + 1, table);
    // Codes 4, 13, 10, 11, 19 and 20 take 2, 2, 3, 1, 3 and 1 floats, which puts them at bytes 0,
    // 8, 16, 28, 32 and 44 of a 48-byte record.
    EXPECT_EQ(table.entries[4], f.Base());
    EXPECT_EQ(r[0], -999.0f) << "per-vertex slots are left to the geometry writer";
    EXPECT_EQ(r[2], 10.0f);
    EXPECT_EQ(r[3], 10.0f) << "without 3-D sizes y repeats x";
    EXPECT_EQ(table.entries[10], f.Base() + 16);
    EXPECT_EQ(table.entries[11], f.Base() + 28);
    EXPECT_EQ(table.entries[19], f.Base() + 32);
    EXPECT_EQ(table.entries[20], f.Base() + 44);
    // The second particle, with f = 2: velocity plus module velocity is (2, 4, 4), of length 6.
    const float* second = r + 12;
    EXPECT_EQ(second[8], 2.0f);
    EXPECT_EQ(second[9], 4.0f);
    EXPECT_EQ(second[10], 4.0f);
    EXPECT_FLOAT_EQ(second[11], 6.0f) << "speed is the length of velocity plus module velocity";
    EXPECT_EQ(table.entries[12], nullptr);
}

TEST(WriteParticleVertexStreams, OptionalArraysAndRotation)
{
    StreamFixture f;
    StreamLocationTable table;
    // Absent angular velocity, custom data and noise write zeros over the poison.
    const float* r = f.Write({18, 17, 34, 41, 44}, 3 + 1 + 4 + 3 + 3, table);
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(r[14 + k], 0.0f) << k;

    ASSERT_TRUE(f.buffer.SetHas3DRotation(true));
    for (size_t i = 0; i < 3; ++i)
    {
        f.buffer.rotation.x[i] = 7;
        f.buffer.rotation.y[i] = 8;
    }
    // With a stride of three floats, r[3] to r[5] are the second particle's x, y and z; its z is
    // 0.5 * 2 = 1.
    r = f.Write({16}, 3, table, 0);
    EXPECT_EQ(r[3], 0.0f);
    EXPECT_EQ(r[4], 0.0f);
    EXPECT_EQ(r[5], 1.0f) << "flag 0 keeps only z";
    r = f.Write({16}, 3, table, 1);
    EXPECT_EQ(r[3], 7.0f);
    EXPECT_EQ(r[4], 8.0f);
    EXPECT_EQ(r[5], 1.0f);

    ASSERT_TRUE(f.buffer.SetHasCustomData(1, true));
    f.buffer.customData[1].w[2] = 4.5f;
    r = f.Write({38}, 4, table);
    // The third record starts at float 8 and w is its fourth component.
    EXPECT_EQ(r[8 + 3], 4.5f);
}

TEST(WriteParticleVertexStreams, FramesAndRandoms)
{
    StreamFixture f;
    StreamLocationTable table;
    const float* r = f.Write({8, 9}, 2, table);
    EXPECT_EQ(r[0], 0.0f);
    EXPECT_EQ(r[1], 0.0f) << "no frame array, no frames";
    const float frames[3] = {0.3f, 0.5f, 0.0f};
    // Code 9 is the frame value times the frame count and code 8 its fraction: 0.3 * 4 = 1.2 gives
    // 0.2 and 1.2, while 0.5 * 4 = 2 gives 0 and 2.
    r = f.Write({8, 9}, 2, table, 0, frames, 4);
    EXPECT_FLOAT_EQ(r[0], 0.2f);
    EXPECT_FLOAT_EQ(r[1], 1.2f);
    EXPECT_EQ(r[2], 0.0f);
    EXPECT_EQ(r[3], 2.0f);

    // Stable randoms: component k is the first draw of a generator seeded with seed + 1068538453 + k.
    r = f.Write({26}, 4, table);
    // Copied out because the following writes refill the block that r points into.
    std::vector<float> seedRandom4(r, r + 12);
    for (size_t p = 0; p < 3; ++p)
        for (uint32_t k = 0; k < 4; ++k)
        {
            // A fresh generator for each component: component k of seed s therefore equals
            // component 0 of seed s + k, which the check with code 23 uses.
            XorShiftRandom rng;
            rng.Seed(f.buffer.particleSeed[p] + 1068538453u + k);
            EXPECT_EQ(seedRandom4[4 * p + k], rng.NextFloat01()) << p << " " << k;
        }
    for (size_t p = 0; p < 3; ++p)
        f.buffer.agePercent[p] += 10;
    r = f.Write({26}, 4, table);
    EXPECT_EQ(std::vector<float>(r, r + 12), seedRandom4) << "stable over the particle's life";
    // Read before the loop overwrites the seeds. They become 1000, 1001 and 1002, so the single
    // random of particle k must equal component k of the old second particle, at seedRandom4[4 +
    // k].
    const uint32_t s = f.buffer.particleSeed[1];
    for (uint32_t k = 0; k < 3; ++k)
        f.buffer.particleSeed[k] = s + k;
    r = f.Write({23}, 1, table);
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(r[k], seedRandom4[4 + k]);

    f.buffer.agePercent[0] = 1.0f;
    f.buffer.agePercent[1] = 1.00001f;
    // With equal seeds, only the tiny difference in age can make the two values differ.
    f.buffer.particleSeed[1] = f.buffer.particleSeed[0];
    r = f.Write({27}, 1, table);
    EXPECT_NE(r[0], r[1]) << "age randoms move with the age";
}

TEST(WriteParticleVertexStreams, UnknownCodeShiftsNothing)
{
    StreamFixture f;
    StreamLocationTable table;
    LogCapture log;
    // The unknown code comes first, so any room it took would push the size out of r[0].
    const float* r = f.Write({60, 12}, 1, table);
    EXPECT_EQ(r[0], 10.0f);
    EXPECT_EQ(CountStreamErrors(log), 1);

    ParticleBuffer empty;
    std::vector<float> block(4, -1.0f);
    WriteParticleVertexStreams(StreamList{0, 4}.bytes, reinterpret_cast<uint8_t*>(block.data()), 8, 0, 1,
                               empty, nullptr, table);
    // Locations are filled in even when there is no particle to write, and the block itself stays
    // untouched.
    EXPECT_EQ(table.entries[4], reinterpret_cast<uint8_t*>(block.data()));
    EXPECT_EQ(block[0], -1.0f);
}
