/*
 * Follows identifiers through the registry: a load reads their files and makes them pending, a
 * commit moves them to the loaded sets, and pruning or orphan removal drops them again. Data can
 * be looked up as soon as it is read, before the commit. The tests watch the disk indirectly, by
 * removing files and counting the failed opens in the log, which shows whether the registry asked
 * for a file.
 */
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIDataRegistry.h"
#include "Runtime/GI/Tests/GIDataFolderFixture.h"

#include <gtest/gtest.h>

#include <optional>

// The GI data registry over a folder the data writer filled: loads read every file of an identifier once,
// commits make them loaded, and failures and pruning release what was read (LeakSanitizer sees the rest).

namespace
{
class GIDataRegistryTest : public GIDataFolderTest
{
protected:
    SortedHash128Set Wanted(std::initializer_list<Hash128> ids)
    {
        SortedHash128Set set;
        for (const Hash128& id : ids)
            set.Add(id);
        return set;
    }
    // Passing no bytes makes Replace delete the file without writing a new one.
    void Remove(const char* kind, const Hash128& id) { Replace(MakeGIDataFileName(id.bytes, kind).c_str(), {}); }
    // How many files of the folder the registry opened: every open of a missing one is reported.
    int FailedOpens() const { return Mentions("Failed opening GI file"); }

    // Released before the kit gives its allocator back.
    void TearDown() override
    {
        // The base TearDown removes the kit services, and the registry still holds kit objects to
        // release, so this order must stay.
        m_Registry.reset();
        GIDataFolderTest::TearDown();
    }

    // Optional so that TearDown can destroy it early; as a plain member it would live until after
    // the base TearDown.
    std::optional<GIDataRegistry> m_Registry{std::in_place};
};

TEST_F(GIDataRegistryTest, LoadsEveryFileAndCommitsThem)
{
    SortedHash128Set systems = Wanted({SecondSystem(), FirstSystem()});
    SortedHash128Set probeSets = Wanted({ProbeSet()});
    EXPECT_TRUE(m_Registry->LoadSystemData(kFolder, systems));
    EXPECT_TRUE(m_Registry->LoadProbeSetData(kFolder, probeSets));
    EXPECT_TRUE(m_Log.Entries().empty());
    // Before the commit both systems are pending and none is loaded.
    EXPECT_EQ(2u, m_Registry->GetPendingSystems().size());
    EXPECT_EQ(0u, m_Registry->GetLoadedSystems().size());

    const RadiosityData* data = m_Registry->FindSystemData(FirstSystem());
    ASSERT_NE(nullptr, data);
    // One pointer for each of the system's six files.
    for (const void* field : {(const void*)data->inputWorkspace, (const void*)data->visibilityData, (const void*)data->radSystemCore,
                              (const void*)data->clusterMaterials, (const void*)data->rgbxTexture, (const void*)data->texelIdMap})
        EXPECT_NE(nullptr, field);
    EXPECT_EQ(nullptr, data->albedoBuffer) << "the material code fills the buffers";
    const ProbeSetData* probeSet = m_Registry->FindProbeSetData(ProbeSet());
    ASSERT_NE(nullptr, probeSet);
    EXPECT_NE(nullptr, probeSet->radProbeSetCore);
    EXPECT_NE(nullptr, probeSet->positions);

    m_Registry->CommitLoadedData();
    // The commit takes over exactly the requested identifiers, and the pending sets end up empty.
    EXPECT_TRUE(m_Registry->GetLoadedSystems().Equals(systems));
    EXPECT_TRUE(m_Registry->GetLoadedProbeSets().Equals(probeSets));
    EXPECT_TRUE(m_Registry->GetPendingSystems().empty());
    EXPECT_TRUE(m_Registry->GetPendingProbeSets().empty());
}

// A second load of the same set reads nothing: the files are gone and nothing is reported.
TEST_F(GIDataRegistryTest, ALoadedIdentifierIsNotReadAgain)
{
    SortedHash128Set systems = Wanted({FirstSystem()});
    SortedHash128Set probeSets = Wanted({ProbeSet()});
    ASSERT_TRUE(m_Registry->LoadSystemData(kFolder, systems));
    ASSERT_TRUE(m_Registry->LoadProbeSetData(kFolder, probeSets));
    // The commit comes before the files go, so the second load meets identifiers that are already
    // in the loaded sets.
    m_Registry->CommitLoadedData();
    // With every file of both identifiers gone, a single repeated read would fail to open and be
    // counted below.
    for (const char* kind : {"iws.neo", "vis", "rsc.neo", "caw", "rgb", "ecm"})
        Remove(kind, FirstSystem());
    Remove("rpc.neo", ProbeSet());
    Remove("pos", ProbeSet());
    EXPECT_TRUE(m_Registry->LoadSystemData(kFolder, systems));
    EXPECT_TRUE(m_Registry->LoadProbeSetData(kFolder, probeSets));
    EXPECT_EQ(0, FailedOpens());
}

// Without its texture the core is dropped with everything read before it; the material data then loads
// into a fresh entry, which holds no core.
TEST_F(GIDataRegistryTest, AMissingTextureDropsTheSystemButNotItsMaterials)
{
    Remove("rgb", FirstSystem());
    SortedHash128Set systems = Wanted({FirstSystem()});
    EXPECT_FALSE(m_Registry->LoadSystemData(kFolder, systems));
    const std::vector<LogCapture::Entry> entries = m_Log.Entries();
    // One entry from the opener for the missing texture and one from the registry for the whole
    // system.
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Failed opening GI file: '00/000102030405060708090a0b0c0d0e0f.rgb'.\n", entries[0].message);
    EXPECT_EQ("Failed loading Enlighten system data for hash: 0x000102030405060708090a0b0c0d0e0f", entries[1].message);
    EXPECT_EQ(kLogModeError, entries[1].mode);
    EXPECT_EQ(0, Mentions(".ecm'")) << "the texel map is read only after the texture";

    const RadiosityData* data = m_Registry->FindSystemData(FirstSystem());
    ASSERT_NE(nullptr, data);
    EXPECT_NE(nullptr, data->clusterMaterials);
    for (const void* field : {(const void*)data->inputWorkspace, (const void*)data->visibilityData, (const void*)data->radSystemCore,
                              (const void*)data->rgbxTexture, (const void*)data->texelIdMap})
        EXPECT_EQ(nullptr, field);
    // The entry that holds only materials does not count as pending, so a commit would not mark
    // this system as loaded.
    EXPECT_TRUE(m_Registry->GetPendingSystems().empty());
}

TEST_F(GIDataRegistryTest, AFailedCoreOrPositionsLeavesTheIdentifierOut)
{
    struct Case
    {
        const char* kind;
        bool system;
        int failedOpens;
        int systemMessages;
    };
    // A missing core stops its group at once: no texture or texel map is asked for.
    const Case cases[] = {{"rsc.neo", true, 1, 1}, {"ecm", true, 1, 1}, {"rpc.neo", false, 1, 0}, {"pos", false, 1, 0}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.kind);
        // Writes back the file the previous case removed. The new registry makes sure nothing from
        // that case counts as already loaded.
        WriteFolder();
        GIDataRegistry registry;
        m_Log.Clear();
        const Hash128 id = test.system ? FirstSystem() : ProbeSet();
        Remove(test.kind, id);
        SortedHash128Set wanted = Wanted({id});
        EXPECT_FALSE(test.system ? registry.LoadSystemData(kFolder, wanted) : registry.LoadProbeSetData(kFolder, wanted));
        EXPECT_EQ(test.failedOpens, FailedOpens());
        EXPECT_EQ(test.systemMessages, Mentions("Failed loading Enlighten system data for hash: 0x"));
        // Committing after the failure checks that the broken identifier does not slip into the
        // loaded set.
        registry.CommitLoadedData();
        if (test.system)
        {
            EXPECT_TRUE(registry.GetLoadedSystems().empty());
            const RadiosityData* data = registry.FindSystemData(id);
            ASSERT_NE(nullptr, data) << "the workspace, visibility and materials stay";
            EXPECT_EQ(nullptr, data->radSystemCore);
        }
        else
        {
            EXPECT_TRUE(registry.GetLoadedProbeSets().empty());
            // A probe set has no part that loads separately: when pos is missing, the core read
            // from rpc.neo is dropped too and no entry remains.
            EXPECT_EQ(nullptr, registry.FindProbeSetData(id));
        }
    }
}

TEST_F(GIDataRegistryTest, PruningAndOrphansUnloadWhatIsNoLongerUsed)
{
    SortedHash128Set both = Wanted({FirstSystem(), SecondSystem()});
    SortedHash128Set probeSets = Wanted({ProbeSet()});
    ASSERT_TRUE(m_Registry->LoadSystemData(kFolder, both));
    ASSERT_TRUE(m_Registry->LoadProbeSetData(kFolder, probeSets));
    m_Registry->CommitLoadedData();

    SortedHash128Set first = Wanted({FirstSystem()});
    SortedHash128Set none;
    // The set passed in names what to keep, so the second system goes, and the empty set removes
    // the only probe set.
    m_Registry->PruneSystemData(first);
    m_Registry->PruneProbeSetData(none);
    EXPECT_EQ(nullptr, m_Registry->FindSystemData(SecondSystem()));
    EXPECT_NE(nullptr, m_Registry->FindSystemData(FirstSystem()));
    EXPECT_TRUE(m_Registry->GetLoadedSystems().Equals(first));
    EXPECT_EQ(nullptr, m_Registry->FindProbeSetData(ProbeSet()));
    EXPECT_TRUE(m_Registry->GetLoadedProbeSets().empty());

    // The one system in use keeps its data.
    Hash128 inUse = SecondSystem();
    // The first system is still loaded, so this load makes only the second one pending. There is
    // no commit afterwards, which is why the counts below are 0 loaded and 1 pending.
    ASSERT_TRUE(m_Registry->LoadSystemData(kFolder, both));
    // The callback captures nothing and gets the identifier in use through the user pointer. It
    // answers true for data to keep, so the first system is unloaded although it was loaded, and
    // the second survives while still pending.
    m_Registry->UnloadOrphanSystemData([](const Hash128& id, void* user) { return id == *static_cast<Hash128*>(user); }, &inUse);
    EXPECT_EQ(nullptr, m_Registry->FindSystemData(FirstSystem()));
    EXPECT_NE(nullptr, m_Registry->FindSystemData(SecondSystem()));
    EXPECT_TRUE(m_Registry->GetLoadedSystems().empty());
    EXPECT_EQ(1u, m_Registry->GetPendingSystems().size());
}
} // namespace
