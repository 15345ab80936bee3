/*
 * Sends LightProbes objects through writing, plain and byte-swapped reading, reading by type tree
 * and reference remapping, and compares the result with what was authored. The fixture registers a
 * callback that raises a file-wide counter, so a test resets that counter just before the step it
 * measures. AuthoredAsset supplies a filled source, NewAsset a blank target, and
 * ExpectSameStoredFields compares the two. The remaining tests work on hand-made bytes, a damaged
 * cell, realtime coefficient arrays and look-ups by hash.
 */
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Lighting/Probes/LightProbes.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

// The light-probe asset's stored form, its checks at load, its look-ups and its notifications.
namespace
{
// File-wide because the callback takes no argument that could lead it to the fixture. SetUp zeroes
// it, so counts do not carry over from one test to the next.
int s_ProbeNotifications = 0;
void CountProbeNotification()
{
    ++s_ProbeNotifications;
}

// Equal arguments give equal hashes. The index picks the 8-byte word that is touched, 0 to 7 for
// the first and 8 to 15 for the second, which the ordering test builds on.
Hash128 HashWithByte(int index, uint8_t value)
{
    Hash128 hash;
    hash.bytes[index] = value;
    return hash;
}

// An empty array may hand out a null data pointer, and memcmp must not be given one even for zero
// bytes, so size 0 counts as equal before the pointers are used.
bool SameBytes(const void* a, const void* b, size_t size)
{
    return size == 0 || std::memcmp(a, b, size) == 0;
}

class LightProbesAsset : public testing::Test
{
protected:
    void SetUp() override
    {
        s_ProbeNotifications = 0;
        EngineCallbackHub::Get().lightProbesChanged.Register(&CountProbeNotification);
    }
    void TearDown() override
    {
        // Taken off before the assets are destroyed, so nothing sent during their destruction
        // reaches the counter.
        EngineCallbackHub::Get().lightProbesChanged.Unregister(&CountProbeNotification);
        for (LightProbes* probes : m_Assets)
            DestroyObjectImmediateChecked(probes, true);
    }
    // The asset goes into m_Assets and is destroyed by TearDown; a test that destroyed it itself
    // would have it destroyed twice.
    LightProbes* NewAsset()
    {
        LightProbes* probes = static_cast<LightProbes*>(
            Object::CreateObjectOfType(LightProbes::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Assets.push_back(probes);
        return probes;
    }
    // One inner cell over four probes, two outer cells, probe sets, the non-tessellated map, coefficients and
    // occlusion, every value distinct.
    LightProbes* AuthoredAsset()
    {
        LightProbes* probes = NewAsset();
        probes->SetName("Cave probes");
        LightProbeData& data = probes->m_Data;
        for (int i = 0; i < 5; ++i)
        {
            data.positions.push_back(Vector3f(float(i), float(i * 2), float(-i)));
            data.hullRays.push_back(Vector3f(0.5f, float(i), 1));
        }
        for (int c = 0; c < 3; ++c)
        {
            LightProbeTetrahedron cell;
            for (int i = 0; i < 4; ++i)
            {
                // Cell 0 gets corners 0, 1, 2, 3. Cells 1 and 2 both get 1, 2, 3 and a negative
                // fourth index, -2 and -3, as outer cells. The corners stay below the five probes,
                // so the check at load accepts them.
                cell.indices[i] = c == 0 ? i : (i == 3 ? -1 - c : i + 1);
                cell.neighbors[i] = (c + i) % 3;
            }
            for (int e = 0; e < 12; ++e)
                cell.matrix.m_Data[e] = float(c * 100 + e);
            data.tetrahedra.push_back(cell);
        }
        // Set s has offset s and count s + 2, giving (0, 2), (1, 3) and (2, 4); the look-up test
        // expects these pairs back.
        for (int s = 0; s < 3; ++s)
            probes->m_ProbeSets.push_back(ProbeSetIndex{HashWithByte(0, uint8_t(s + 1)), s, s + 2});
        // The second member is an index into m_ProbeSets. The hashes differ from those of the sets
        // themselves, so a look-up through the map can be told from one through the directory.
        probes->m_NonTetrahedralizedProbeSetIndexMap.push_back(std::make_pair(HashWithByte(0, 9), 2));
        probes->m_NonTetrahedralizedProbeSetIndexMap.push_back(std::make_pair(HashWithByte(7, 1), 1));
        for (int p = 0; p < 5; ++p)
        {
            SphericalHarmonicsL2 sh;
            // Values rise in steps of 0.01, from 0 to 1.34 for the last coefficient of probe 4, so
            // a shifted or exchanged probe shows.
            for (int i = 0; i < 27; ++i)
                sh.sh[i] = float(p * 27 + i) * 0.01f;
            probes->m_BakedCoefficients.push_back(sh);
            data.occlusion.push_back(LightProbeOcclusion{{p, p + 1, -1, 3}, {0.5f, 0.25f, 1, 0.125f}, {0, 1, -1, 3}});
        }
        // The fields above were filled directly, so the render data, from which the comparison
        // takes its coefficients, has to be brought up to date.
        probes->RefreshRenderData();
        return probes;
    }
    // Sizes are asserted before bytes are compared, since memcmp with a's size would run past a
    // shorter b. A failed ASSERT leaves this helper but not the test that called it.
    static void ExpectSameStoredFields(const LightProbes& a, const LightProbes& b)
    {
        EXPECT_STREQ(a.GetName(), b.GetName());
        const LightProbeData& x = a.GetRenderData();
        const LightProbeData& y = b.GetRenderData();
        ASSERT_EQ(x.tetrahedra.size(), y.tetrahedra.size());
        EXPECT_TRUE(SameBytes(x.tetrahedra.data(), y.tetrahedra.data(), x.tetrahedra.size() * sizeof(LightProbeTetrahedron)));
        ASSERT_EQ(x.positions.size(), y.positions.size());
        EXPECT_TRUE(SameBytes(x.positions.data(), y.positions.data(), x.positions.size() * sizeof(Vector3f)));
        ASSERT_EQ(x.hullRays.size(), y.hullRays.size());
        EXPECT_TRUE(SameBytes(x.hullRays.data(), y.hullRays.data(), x.hullRays.size() * sizeof(Vector3f)));
        ASSERT_EQ(x.occlusion.size(), y.occlusion.size());
        EXPECT_TRUE(SameBytes(x.occlusion.data(), y.occlusion.data(), x.occlusion.size() * sizeof(LightProbeOcclusion)));
        ASSERT_EQ(x.bakedCoefficients.size(), y.bakedCoefficients.size());
        // The render data holds the coefficients as a flat run of floats, hence sizeof(float): 5
        // probes give 5 * 27 = 135 of them.
        EXPECT_TRUE(SameBytes(x.bakedCoefficients.data(), y.bakedCoefficients.data(), x.bakedCoefficients.size() * sizeof(float)));
        ASSERT_EQ(a.m_ProbeSets.size(), b.m_ProbeSets.size());
        EXPECT_TRUE(SameBytes(a.m_ProbeSets.data(), b.m_ProbeSets.data(), a.m_ProbeSets.size() * sizeof(ProbeSetIndex)));
        ASSERT_EQ(a.m_NonTetrahedralizedProbeSetIndexMap.size(), b.m_NonTetrahedralizedProbeSetIndexMap.size());
        for (size_t i = 0; i < a.m_NonTetrahedralizedProbeSetIndexMap.size(); ++i)
        {
            EXPECT_EQ(a.m_NonTetrahedralizedProbeSetIndexMap[i].first, b.m_NonTetrahedralizedProbeSetIndexMap[i].first);
            EXPECT_EQ(a.m_NonTetrahedralizedProbeSetIndexMap[i].second, b.m_NonTetrahedralizedProbeSetIndexMap[i].second);
        }
    }

    std::vector<LightProbes*> m_Assets;
};

// A stored record holding only a name.
struct NameOnlyLayout
{
    DECLARE_SERIALIZE_TYPE("LightProbes")
    core::string m_Name = core::string("Other", kMemTempAlloc);
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
    }
};

// Passes the float's bit pattern to the integer writer, so floats get the same byte order as
// integers. Returns the fixture for chaining.
ByteFixture& F32(ByteFixture& bytes, float value)
{
    return bytes.U32(std::bit_cast<uint32_t>(value));
}
} // namespace

// One notification is expected from each transfer, even from the type-tree build and the write,
// which load nothing. The counter is not reset between those two, so the second check expects 2.
TEST_F(LightProbesAsset, EveryBackEndReproducesTheFieldsAndNotifiesOnce)
{
    LightProbes* source = AuthoredAsset();
    TypeTree tree;
    BuildTypeTree(*source, tree);
    EXPECT_EQ(s_ProbeNotifications, 1) << "type-tree build";
    // In the size check below, the name is a 4-byte length and 11 characters, padded from 15 to
    // 16. A cell is 16 bytes of indices, 16 of neighbours and 48 of matrix, so three take 240. An
    // occlusion entry is three arrays of four, each led by its own count: 20 + 20 + 8 = 48.
    dynamic_array<uint8_t> bytes = WriteObject(*source);
    EXPECT_EQ(s_ProbeNotifications, 2) << "write";
    // name 16, cells 4 + 240, rays 4 + 60, sets 4 + 72, positions 4 + 60, map 4 + 40, coefficients 4 + 540,
    // occlusion 4 + 5 * 48 (no padding: 540 and 40 keep the alignment).
    EXPECT_EQ(bytes.size(), 16u + 244u + 64u + 76u + 64u + 44u + 544u + 244u);

    for (bool swapped : {false, true})
    {
        // The swap works in place, and the unswapped bytes are needed again for the read by type
        // tree, so each pass takes a copy. The swap has to end exactly at the file's size, which
        // shows that the tree covers the whole record.
        dynamic_array<uint8_t> file = bytes;
        if (swapped)
            ASSERT_EQ(SwapDataByTypeTree(tree.Root(), file.data(), 0, file.size()), file.size());
        LightProbes* copy = NewAsset();
        // Reset after NewAsset, so the count covers the read alone.
        s_ProbeNotifications = 0;
        if (swapped)
            ReadObject<BlockReadTransferSwapped>(*copy, file, kSwapEndianess);
        else
            ReadObject(*copy, file);
        EXPECT_EQ(s_ProbeNotifications, 1) << swapped;
        ExpectSameStoredFields(*source, *copy);
    }

    LightProbes* byTree = NewAsset();
    s_ProbeNotifications = 0;
    ReadObjectByTypeTree(*byTree, tree, bytes);
    EXPECT_EQ(s_ProbeNotifications, 1);
    ExpectSameStoredFields(*source, *byTree);

    // Hands each ID back unchanged; this part of the test is about the notification, not about the
    // references.
    struct Recorder : GenerateIDFunctor
    {
        int32_t GenerateInstanceID(int32_t oldID, uint32_t) override { return oldID; }
    } recorder;
    ReferenceRemapTransfer remap(0, &recorder, true);
    s_ProbeNotifications = 0;
    source->VirtualRedirectTransfer(remap);
    EXPECT_EQ(s_ProbeNotifications, 1);
}

// The target starts out filled so that an unwanted read would show: the record's name is "Other",
// while the asset must still be called "Cave probes".
TEST_F(LightProbesAsset, ATreeWithoutABaseRootReadsNothingAndStaysQuiet)
{
    NameOnlyLayout other;
    TypeTree tree;
    {
        TypeTreeBuildTransfer build(tree, 0, &other, sizeof(other));
        // The root is named "Stored" here, and a read through a tree with such a root is expected
        // to leave the asset untouched.
        build.Transfer(other, "Stored");
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter writer(bytes);
        BlockWriteTransfer write(0);
        write.SetCacheWriter(writer);
        other.Transfer(write);
        write.CompleteWriting();
    }
    LightProbes* probes = AuthoredAsset();
    s_ProbeNotifications = 0;
    ReadObjectByTypeTree(*probes, tree, bytes);
    EXPECT_EQ(s_ProbeNotifications, 0);
    EXPECT_STREQ(probes->GetName(), "Cave probes");
    EXPECT_EQ(probes->GetProbeCount(), 5);
}

// Hand-made bytes: one cell whose matrix is stored row by row, and occlusion entries stored with counts
// other than 4.
TEST_F(LightProbesAsset, StoredMatricesAndShortOrLongOcclusionArraysAreReadAsTheyLie)
{
    ByteFixture file(false);
    file.String("");
    file.U32(1);
    // Corners 0 to 3, then four neighbours that all name cell 0. The corners are in range because
    // four positions follow; otherwise the cell would be dropped at load and there would be no
    // matrix to look at.
    for (uint32_t v : {0u, 1u, 2u, 3u, 0u, 0u, 0u, 0u})
        file.U32(v);
    for (int e = 1; e <= 12; ++e)
        F32(file, float(e));
    file.U32(0); // hull rays
    file.U32(0); // probe sets
    file.U32(4);
    // Four probes: (1, 0, 0), (0, 1, 0), (0, 0, 1) and the origin.
    for (int i = 0; i < 12; ++i)
        F32(file, float(i == 0 || i == 4 || i == 8 ? 1 : 0));
    file.U32(0); // map
    file.U32(0); // coefficients
    file.U32(2);
    // Six of each: the first four count, the surplus is passed over.
    file.U32(6);
    for (uint32_t v : {7u, 8u, 9u, 10u, 11u, 12u})
        file.U32(v);
    file.U32(6);
    for (float v : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f})
        F32(file, v);
    file.U32(6);
    // Channels are single bytes, and the next entry's count follows them directly; Align is called
    // after the last entry, not between entries.
    for (uint8_t v : {1, 2, 3, 0, 1, 2})
        file.U8(v);
    // Two of each: the other slots keep a new entry's values.
    file.U32(2);
    file.U32(5).U32(6);
    file.U32(2);
    F32(file, 0.75f);
    F32(file, 0.5f);
    file.U32(2);
    file.U8(2).U8(3);
    file.Align();

    LightProbes* probes = NewAsset();
    ReadObject(*probes, file.bytes);
    const LightProbeData& data = probes->GetRenderData();
    ASSERT_EQ(data.tetrahedra.size(), 1u);
    // Stored rows of four become columns of three in memory: the value in row r, column c goes to
    // slot c * 3 + r. The 6, in row 1 and column 1, lands in slot 4.
    const float expected[12] = {1, 5, 9, 2, 6, 10, 3, 7, 11, 4, 8, 12};
    EXPECT_EQ(std::memcmp(data.tetrahedra[0].matrix.m_Data, expected, sizeof(expected)), 0);
    ASSERT_EQ(data.occlusion.size(), 2u);
    const LightProbeOcclusion& full = data.occlusion[0];
    EXPECT_EQ(std::vector<int32_t>(full.lightIndices, full.lightIndices + 4), (std::vector<int32_t>{7, 8, 9, 10}));
    EXPECT_EQ(std::vector<float>(full.occlusion, full.occlusion + 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(std::vector<int8_t>(full.channels, full.channels + 4), (std::vector<int8_t>{1, 2, 3, 0}));
    const LightProbeOcclusion& part = data.occlusion[1];
    EXPECT_EQ(std::vector<int32_t>(part.lightIndices, part.lightIndices + 4), (std::vector<int32_t>{5, 6, -1, -1}));
    EXPECT_EQ(std::vector<float>(part.occlusion, part.occlusion + 4), (std::vector<float>{0.75f, 0.5f, 1, 1}));
    EXPECT_EQ(std::vector<int8_t>(part.channels, part.channels + 4), (std::vector<int8_t>{2, 3, -1, -1}));

    // The surplus did not shift what follows: written back, the entries take 4 slots each.
    dynamic_array<uint8_t> again = WriteObject(*probes);
    LightProbes* copy = NewAsset();
    ReadObject(*copy, again);
    ExpectSameStoredFields(*probes, *copy);
}

TEST_F(LightProbesAsset, ADamagedTessellationIsDroppedAtLoadWithOneErrorAndTheProbesStay)
{
    LightProbes* source = AuthoredAsset();
    // Cell 1 now names probe 40 where there are five. One bad corner costs all three cells, not
    // just its own, while positions and coefficients are kept.
    source->m_Data.tetrahedra[1].indices[2] = 40;
    dynamic_array<uint8_t> bytes = WriteObject(*source);
    LightProbes* copy = NewAsset();
    // Capturing starts after the write, so the log holds what the read reports. The error is
    // recognised by the asset's name, and the total of 1 rules out further messages.
    LogCapture log;
    ReadObject(*copy, bytes);
    int errors = 0;
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.message.find("Cave probes") != std::string::npos)
            ++errors;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(copy->GetRenderData().tetrahedra.empty());
    EXPECT_EQ(copy->GetProbeCount(), 5);
    EXPECT_EQ(copy->GetRenderData().GetBakedProbeCount(), 5u);

    LightProbes* intact = NewAsset();
    // The counterpart: the same asset undamaged keeps its three cells without a message, so the
    // negative fourth indices of the outer cells pass the check.
    dynamic_array<uint8_t> good = WriteObject(*AuthoredAsset());
    LogCapture quiet;
    ReadObject(*intact, good);
    EXPECT_EQ(intact->GetRenderData().tetrahedra.size(), 3u);
    EXPECT_TRUE(quiet.Entries().empty());
}

// The asset gives back the very pointer it was handed, and a refused array leaves the former
// pointer in place without a notification. The order of the cases matters: nine entries are
// refused while the ten-entry array is attached, and the last case detaches it, as the check after
// the loop needs.
TEST_F(LightProbesAsset, RealtimeCoefficientsAttachOnlyWithOneEntryPerProbe)
{
    LightProbes* empty = NewAsset();
    LightProbes* ten = NewAsset();
    ten->m_Data.positions.resize_initialized(10, Vector3f(0, 0, 0));
    dynamic_array<SphericalHarmonicsL2> none(kMemTempAlloc), one(kMemTempAlloc), nine(kMemTempAlloc),
        tenEntries(kMemTempAlloc);
    one.resize_initialized(1, SphericalHarmonicsL2());
    nine.resize_initialized(9, SphericalHarmonicsL2());
    tenEntries.resize_initialized(10, SphericalHarmonicsL2());
    // Marks probe 3. The render data lists 27 floats per probe, so the mark is looked for at float
    // 3 * 27 = 81.
    tenEntries[3].sh[0] = 2.0f;
    const struct
    {
        const char* what;
        LightProbes* asset;
        const dynamic_array<SphericalHarmonicsL2>* array;
        bool attached;
    } cases[] = {
        {"no probes, null", empty, nullptr, true},
        {"no probes, empty array", empty, &none, true},
        {"no probes, one entry", empty, &one, false},
        {"ten probes, ten entries", ten, &tenEntries, true},
        {"ten probes, nine entries", ten, &nine, false},
        {"ten probes, detached", ten, nullptr, true},
    };
    for (const auto& c : cases)
    {
        const dynamic_array<SphericalHarmonicsL2>* before = c.asset->GetRealtimeCoefficients();
        s_ProbeNotifications = 0;
        c.asset->SetRealtimeCoefficients(c.array);
        EXPECT_EQ(s_ProbeNotifications, c.attached ? 1 : 0) << c.what;
        EXPECT_EQ(c.asset->GetRealtimeCoefficients(), c.attached ? c.array : before) << c.what;
        if (c.array == &tenEntries)
        {
            ASSERT_EQ(ten->GetRenderData().GetRealtimeProbeCount(), 10u);
            EXPECT_EQ(ten->GetRenderData().realtimeCoefficients[3 * 27], 2.0f);
        }
    }
    EXPECT_EQ(ten->GetRenderData().GetRealtimeProbeCount(), 0u);
}

TEST_F(LightProbesAsset, ProbeSetsAreFoundByHashInWordOrder)
{
    LightProbes* probes = AuthoredAsset();
    // The stored map is sorted with byte 7 above byte 0: (bytes[0] 9) before (bytes[7] 1).
    EXPECT_EQ(probes->FindNonTetrahedralizedProbeSet(HashWithByte(0, 9)), std::make_pair(2, 4));
    EXPECT_EQ(probes->FindNonTetrahedralizedProbeSet(HashWithByte(7, 1)), std::make_pair(1, 3));
    // Set 0 carries this hash in the directory, but the map has no such entry, so the answer is
    // (-1, 0), the result for nothing found.
    EXPECT_EQ(probes->FindNonTetrahedralizedProbeSet(HashWithByte(0, 1)), std::make_pair(-1, 0));
    // A map entry naming a set past the directory names none.
    probes->m_NonTetrahedralizedProbeSetIndexMap[0].second = 7;
    EXPECT_EQ(probes->FindNonTetrahedralizedProbeSet(HashWithByte(0, 9)), std::make_pair(-1, 0));
    // A negative index has to be refused as well as one that is too large; the valid ones are 0 to
    // 2.
    probes->m_NonTetrahedralizedProbeSetIndexMap[0].second = -1;
    EXPECT_EQ(probes->FindNonTetrahedralizedProbeSet(HashWithByte(0, 9)), std::make_pair(-1, 0));

    // Sets listed out of hash order, two sharing a hash.
    probes->m_ProbeSets.clear();
    // The distinct offsets 10 to 40 show which set ended up where once the map is sorted.
    probes->m_ProbeSets.push_back(ProbeSetIndex{HashWithByte(8, 1), 10, 1});
    probes->m_ProbeSets.push_back(ProbeSetIndex{HashWithByte(7, 1), 20, 1});
    probes->m_ProbeSets.push_back(ProbeSetIndex{HashWithByte(0, 1), 30, 1});
    probes->m_ProbeSets.push_back(ProbeSetIndex{HashWithByte(7, 1), 40, 1});
    ProbeSetMap map;
    probes->BuildProbeSetMap(map);
    ASSERT_EQ(map.entries.size(), 4u);
    // Byte 8 lies in the second word, so that hash sorts first; byte 7 is the first word's highest.
    EXPECT_EQ(map.entries[0].second.m_Offset, 10);
    EXPECT_EQ(map.entries[1].second.m_Offset, 30);
    EXPECT_EQ(map.FindOffset(HashWithByte(8, 1)), 10);
    EXPECT_EQ(map.FindOffset(HashWithByte(0, 1)), 30);
    // The order of two equal hashes is left open, so either of the sets sharing this one is
    // accepted.
    const int32_t shared = map.FindOffset(HashWithByte(7, 1));
    EXPECT_TRUE(shared == 20 || shared == 40) << shared;
    // This hash sorts between entries 1 and 2, so a search that took the next entry without
    // comparing hashes would return 20 or 40 here.
    EXPECT_EQ(map.FindOffset(HashWithByte(1, 1)), -1);
}
