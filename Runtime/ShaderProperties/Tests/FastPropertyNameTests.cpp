/*
 * Checks how property names become integer ids and back, first through the process-wide
 * FastPropertyName calls and then on separate PropertyNameRegistry objects. A plain name takes the
 * next number from a counter, while a built-in name gets its table index with a tag in the top two
 * bits and leaves the counter alone. Before a registry is initialised, Resolve queues the address
 * of the caller's id, and Initialize later writes through it in call order. The last tests race
 * several threads to register names and count how many ids were used.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertyNameRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Only for a registry that is already initialised. Before that, Resolve would queue the address of
// the local id, and Initialize would later write to a stack slot that no longer exists.
int32_t ResolveIn(PropertyNameRegistry& registry, const char* name)
{
    int32_t id = -1;
    registry.Resolve(&id, name);
    return id;
}

TEST(FastPropertyName, SameNameSameIdDifferentNamesDifferentIds)
{
    FastPropertyName a;
    a.Init("_MainTex");
    FastPropertyName b;
    b.Init("_MainTex");
    FastPropertyName c;
    c.Init("_Color");
    // Plain ids start at 1, because 0 belongs to the empty name and -1 to "<noninit>".
    EXPECT_GT(a.index, 0);
    EXPECT_EQ(a.index, b.index);
    EXPECT_NE(a.index, c.index);
    EXPECT_FALSE(a.IsBuiltin());
    EXPECT_STREQ(FastPropertyName::GetName(c.index), "_Color");
    EXPECT_STREQ(FastPropertyName::GetName(a.index), "_MainTex");
}

TEST(FastPropertyName, NoninitEmptyAndUnknownIds)
{
    EXPECT_EQ(FastPropertyName::IDFromString("<noninit>"), -1);
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
    EXPECT_EQ(FastPropertyName::IDFromString(""), 0);
    EXPECT_STREQ(FastPropertyName::GetName(0), "");
    // Both top bits are clear, so this is a plain id, far above any the counter has handed out.
    EXPECT_STREQ(FastPropertyName::GetName(0x3FFFFFF0), "<noninit>");
    // One past each built-in table.
    EXPECT_STREQ(FastPropertyName::GetName(static_cast<int32_t>(0x40000000u | 114)), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(static_cast<int32_t>(0x80000000u | 19)), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(static_cast<int32_t>(0xC0000000u | 23)), "<noninit>");
    // Never null, even for ids no table has.
    EXPECT_STREQ(FastPropertyName::GetName(static_cast<int32_t>(0xC0000000u | 0x3FFFFFFEu)), "<noninit>");
}

TEST(FastPropertyName, BuiltinNamesGetTaggedIdsAndPrimaryNames)
{
    // The top two bits choose the table: 01 for vectors, 10 for matrices, 11 for textures; the
    // rest is the index. So glstate_light3_attenuation is vector 24 + 3 = 27, id 0x4000001B. An
    // alias shares the id of its primary name, so GetName gives back the primary text and not the
    // one passed in.
    struct Case
    {
        const char* name;
        uint32_t id;
        const char* primary;
    } cases[] = {
        {"plimo_MatrixVP", 0x80000003u, "plimo_MatrixVP"},
        {"_Time", 0x40000000u | 73, "_Time"},
        {"white", 0xC0000000u, "white"},
        {"plimo_LightColor", 0x40000000u, "plimo_LightColor0"},
        {"glstate_light0_diffuse", 0x40000000u, "plimo_LightColor0"},
        {"glstate_light3_attenuation", 0x40000000u | 27, "plimo_LightAtten3"},
        {"_ShadowOffsets", 0x40000000u | 47, "_ShadowOffsets0"},
        {"plimo_CameraWorldClipPlanes", 0x40000000u | 87, "plimo_CameraWorldClipPlanes0"},
        {"plimo_LightIndicesOffsetAndCount", 0x40000000u | 113, "plimo_LightIndicesOffsetAndCount"},
        {"_World2Shadow", 0x80000006u, "plimo_WorldToShadow0"},
        {"plimo_World2Shadow3", 0x80000009u, "plimo_WorldToShadow3"},
        {"plimo_WorldToShadow", 0x80000006u, "plimo_WorldToShadow0"},
        {"_LightMatrix0", 0x80000000u | 15, "plimo_WorldToLight"},
        {"plimo_ProbeVolumeSH", 0xC0000000u | 22, "plimo_ProbeVolumeSH"},
        {"grey", 0xC0000000u | 4, "grey"},
        // Also in the per-draw table; the id takes the matrix table's index.
        {"glstate_matrix_projection", 0x80000000u, "glstate_matrix_projection"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FastPropertyName first;
        first.Init(c.name);
        // A second resolve must give the same tagged id as the first.
        FastPropertyName again;
        again.Init(c.name);
        // Compared unsigned, because matrix and texture ids have the top bit set and are negative
        // as int32_t.
        EXPECT_EQ(static_cast<uint32_t>(first.index), c.id);
        EXPECT_EQ(again.index, first.index);
        EXPECT_TRUE(first.IsBuiltin());
        EXPECT_STREQ(FastPropertyName::GetName(first.index), c.primary);
    }
}

TEST(FastPropertyName, BuiltinNamesTakeNoPlainIdAndCaseMatters)
{
    // The sums below need these plain names to be resolved here first, in this order, with no
    // other registration in between.
    const int32_t before = FastPropertyName::IDFromString("_PlainBeforeBuiltins");
    EXPECT_TRUE(FastPropertyName{FastPropertyName::IDFromString("_CosTime")}.IsBuiltin());
    const int32_t after = FastPropertyName::IDFromString("_PlainAfterBuiltins");
    // _CosTime was resolved in between and used no number, so the two plain names are neighbours.
    EXPECT_EQ(after, before + 1);
    // Per-draw matrices are not property ids of their own.
    const int32_t objectToWorld = FastPropertyName::IDFromString("plimo_ObjectToWorld");
    EXPECT_EQ(objectToWorld, after + 1);
    // Only the exact spelling _Time is built in; _TIME is an ordinary name and takes the next
    // plain id.
    const int32_t upper = FastPropertyName::IDFromString("_TIME");
    EXPECT_EQ(upper, objectToWorld + 1);
    EXPECT_EQ(FastPropertyName::IDFromString("_TIME"), upper);
    EXPECT_STREQ(FastPropertyName::GetName(upper), "_TIME");
}

TEST(FastPropertyName, NameChecksumIsTheMaskedCrc32)
{
    // The checksum keeps the low 28 bits of the CRC-32, so 0xCBF43926 becomes 0x0BF43926.
    struct Case
    {
        const char* name;
        uint32_t crc;
    } cases[] = {
        {"abc", 0x052441C2u},
        {"", 0u},
        // CRC-32 of "123456789" is 0xCBF43926.
        {"123456789", 0x0BF43926u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FastPropertyName::ComputeNameCRC(c.name), c.crc) << c.name;
}

TEST(FastPropertyName, FindByNameCrcSeesOnlyResolvedNames)
{
    // Must be a name that nothing else in the process resolves, or the first search below would
    // already find it.
    const char* name = "_FindMeByChecksum";
    const uint32_t crc = FastPropertyName::ComputeNameCRC(name);
    // Computing the checksum registers nothing, so there is no match yet.
    EXPECT_EQ(FastPropertyName::FindByNameCRC(crc), -1);
    const int32_t id = FastPropertyName::IDFromString(name);
    EXPECT_EQ(FastPropertyName::FindByNameCRC(crc), id);
    // Built-in names count once resolved.
    const int32_t fog = FastPropertyName::IDFromString("plimo_FogParams");
    // The result is the tagged built-in id, the same value that resolving the name gave.
    EXPECT_EQ(FastPropertyName::FindByNameCRC(FastPropertyName::ComputeNameCRC("plimo_FogParams")), fog);
}

// A registry of its own shows what a fresh process sees.
// A name resolved by value before start-up answers unset and leaves nothing waiting: a pending entry would
// have the registry write, once it starts, into the caller's property long after it is gone. The process's
// registry is stopped for it, so the case runs in a copy of the program of its own.
TEST(FastPropertyNameDeathTest, ANameResolvedByValueBeforeStartUpLeavesNothingWaiting)
{
    // This style starts the program afresh for the child instead of only forking, so stopping the
    // registry there leaves the other tests' registry running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 only if the id came back as -1 and the pending
    // count did not change. Comparing with the earlier count, not with 0, allows for entries
    // already there.
    EXPECT_EXIT(
        {
            PropertyNameRegistry& registry = PropertyNameRegistry::Get();
            FastPropertyName::CleanupRegistry();
            const int pending = registry.GetPendingCount();
            const bool unset = FastPropertyName::IDFromString("_ByValueBeforeStartUp") == -1;
            std::_Exit(unset && registry.GetPendingCount() == pending ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Gives each test an uninitialised registry whose ids start from the beginning. Tests call
// Initialize themselves, so they can also act before it; the clean-up runs in the destructor, even
// when an ASSERT ends the test early.
class FreshPropertyNameRegistry : public testing::Test
{
protected:
    ~FreshPropertyNameRegistry() override { registry->Cleanup(); }

    std::unique_ptr<PropertyNameRegistry> registry = std::make_unique<PropertyNameRegistry>();
};

TEST_F(FreshPropertyNameRegistry, PendingCallsReplayInOrderAfterTheEmptyName)
{
    // Resolved before the registry exists, as static initialisers do: queued, ids untouched.
    int32_t grab = -1;
    int32_t main = -1;
    int32_t grabAgain = -1;
    int32_t builtin = -1;
    // Starts at 7 so that the -1 written for "<noninit>" during the replay can be told from an
    // untouched value.
    int32_t noninit = 7;
    registry->Resolve(&grab, "_GrabTexture");
    registry->Resolve(&main, "_MainTex");
    registry->Resolve(&grabAgain, "_GrabTexture");
    registry->Resolve(&builtin, "_Time");
    registry->Resolve(&noninit, "<noninit>");
    // Repeated, built-in and "<noninit>" names each take a pending entry; nothing is sorted out
    // until the replay.
    EXPECT_EQ(registry->GetPendingCount(), 5);
    EXPECT_EQ(grab, -1);
    EXPECT_EQ(noninit, 7);
    EXPECT_STREQ(registry->GetName(1), "<noninit>");

    // The empty name takes 0 first, then the queue runs in order: _GrabTexture gets 1, _MainTex
    // gets 2, the repeat finds 1 again, _Time gets its tagged id and "<noninit>" gives -1. That
    // leaves 3 as the next index.
    registry->Initialize();
    EXPECT_EQ(ResolveIn(*registry, ""), 0);
    EXPECT_STREQ(registry->GetName(0), "");
    EXPECT_EQ(grab, 1);
    EXPECT_EQ(main, 2);
    EXPECT_EQ(grabAgain, 1);
    EXPECT_EQ(static_cast<uint32_t>(builtin), 0x40000000u | 73);
    EXPECT_EQ(noninit, -1);
    EXPECT_EQ(registry->GetNextIndex(), 3);
    // The first name after start-up takes the next index; a second resolve takes none.
    EXPECT_EQ(ResolveIn(*registry, "_Color"), 3);
    EXPECT_EQ(ResolveIn(*registry, "_Color"), 3);
    EXPECT_EQ(registry->GetNextIndex(), 4);
    EXPECT_STREQ(registry->GetName(3), "_Color");
    EXPECT_STREQ(registry->GetName(4), "<noninit>");
    EXPECT_STREQ(registry->GetName(0x7FFFFFF), "<noninit>");
}

TEST_F(FreshPropertyNameRegistry, CallsBeyondThePendingTableAreRefusedAndReported)
{
    // Two more than can wait. The vector must not grow after this point, because the registry
    // holds the addresses of its elements until Initialize.
    std::vector<int32_t> ids(PropertyNameRegistry::kPendingCapacity + 2, -1);
    std::vector<std::string> names;
    // All names are built before the first Resolve, since growing the vector can move its strings
    // and leave earlier c_str pointers dangling.
    for (size_t i = 0; i < ids.size(); ++i)
        names.push_back("_Pending" + std::to_string(i));
    for (size_t i = 0; i < ids.size(); ++i)
        registry->Resolve(&ids[i], names[i].c_str());
    EXPECT_EQ(registry->GetPendingCount(), int(PropertyNameRegistry::kPendingCapacity));
    // Capturing from here is early enough, as the refused calls are reported by Initialize and not
    // at the time of each call.
    LogCapture log;
    registry->Initialize();
    // Entries 0 to 499 were queued and get ids 1 to 500; entries 500 and 501 were refused and keep
    // their -1.
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[PropertyNameRegistry::kPendingCapacity - 1],
              int32_t(PropertyNameRegistry::kPendingCapacity));
    EXPECT_EQ(ids[PropertyNameRegistry::kPendingCapacity], -1);
    EXPECT_EQ(ids[PropertyNameRegistry::kPendingCapacity + 1], -1);
    EXPECT_TRUE(
        log.Contains("2 shader property names were resolved before start-up beyond the 500 that can wait "
                     "for it; they stay unset. The first was '_Pending500'.",
                     kLogModeError));
    // Resolving them now works as for any name.
    EXPECT_EQ(ResolveIn(*registry, "_Pending500"), 501);
}

TEST_F(FreshPropertyNameRegistry, LastNameInByteOrderWinsASharedChecksum)
{
    registry->Initialize();
    // Two names whose CRC-32 values agree in the low 28 bits.
    const std::string later = "_pCzvGdA";
    const std::string earlier = "_eltaBPe";
    // Without a real collision the rest would prove nothing, so a mismatch ends the test here.
    ASSERT_EQ(FastPropertyName::ComputeNameCRC(later.c_str()), 0x0429D524u);
    ASSERT_EQ(FastPropertyName::ComputeNameCRC(earlier.c_str()), 0x0429D524u);
    // Registered in the opposite order to their byte order.
    const int32_t laterId = ResolveIn(*registry, later.c_str());
    const int32_t earlierId = ResolveIn(*registry, earlier.c_str());
    EXPECT_NE(laterId, earlierId);
    EXPECT_EQ(registry->FindByNameCRC(0x0429D524u), laterId);
    EXPECT_EQ(registry->FindByNameCRC(0x0429D525u), -1);
}

TEST_F(FreshPropertyNameRegistry, ThreadsRegisteringOneNewNameGetOneId)
{
    registry->Initialize();
    const int32_t before = registry->GetNextIndex();
    // Holds the threads back until all four have been created, so that their calls are likely to
    // overlap.
    std::atomic<bool> go{false};
    int32_t ids[4] = {-1, -1, -1, -1};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                while (!go.load())
                    std::this_thread::yield();
                // Each thread writes only its own element, and the array is read after the joins,
                // so the results need no lock.
                ids[t] = ResolveIn(*registry, "_RacedName");
            });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (int32_t id : ids)
        EXPECT_EQ(id, ids[0]);
    // One number was used in total: a thread that loses the race must find the winner's entry and
    // not take an index of its own.
    EXPECT_EQ(ids[0], before);
    EXPECT_EQ(registry->GetNextIndex(), before + 1);
}

TEST_F(FreshPropertyNameRegistry, ThreadsRegisteringTwoNewNamesGetTwoIds)
{
    registry->Initialize();
    const int32_t before = registry->GetNextIndex();
    std::atomic<bool> go{false};
    int32_t ids[4] = {-1, -1, -1, -1};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                while (!go.load())
                    std::this_thread::yield();
                // Threads 0 and 2 share one name, 1 and 3 the other, so the same-name and
                // different-name races happen together.
                ids[t] = ResolveIn(*registry, t % 2 == 0 ? "_RacedEven" : "_RacedOdd");
                // Readers race the writers too.
                EXPECT_STRNE(registry->GetName(ids[t]), "<noninit>");
            });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    // Which name gets the lower id depends on timing, so only equality within a pair and the total
    // of two new ids are checked.
    EXPECT_EQ(ids[0], ids[2]);
    EXPECT_EQ(ids[1], ids[3]);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(registry->GetNextIndex(), before + 2);
    EXPECT_STREQ(registry->GetName(ids[0]), "_RacedEven");
    EXPECT_STREQ(registry->GetName(ids[1]), "_RacedOdd");
}
} // namespace
