#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Serialization/Tests/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
int s_ExitStatus = -1;
void RecordExit(int status)
{
    s_ExitStatus = status;
}

Hash128 HashOf(uint8_t first, uint8_t last = 0)
{
    Hash128 hash;
    hash.bytes[0] = first;
    hash.bytes[15] = last;
    return hash;
}

class BuildSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSerializedFileTestClasses();
        s_ExitStatus = -1;
        SetSettingsExitFunction(&RecordExit);
        m_Source = NewObject<BuildSettings>();
        m_Target = NewObject<BuildSettings>();
    }
    void TearDown() override
    {
        SetSettingsExitFunction(nullptr);
        DeleteObject(m_Source);
        DeleteObject(m_Target);
    }

    void Fill(BuildSettings& settings)
    {
        settings.scenes = {core::string("Assets/Menu.plimo"), core::string("Assets/Battle.plimo"),
                           core::string("Levels/Intro.plimo")};
        settings.preloadedPlugins = {core::string("plugin")};
        settings.enabledVRDevices = {core::string("None"), core::string("Cardboard")};
        settings.buildTags = {core::string("tag")};
        settings.buildGUID = GUID{{1, 2, 3, 4}};
        settings.isEmbedded = true;
        settings.hasShadows = false;
        settings.hasSoftShadows = false;
        settings.hasLocalLightShadows = false;
        settings.enableDynamicBatching = false;
        settings.isDebugBuild = false;
        settings.usesOnMouseEvents = false;
        settings.hasClusterRendering = true;
        settings.m_Version = "5.6.1f1";
        settings.m_AuthToken = "token";
        // Keys out of order, a null key and a class ID no class registers.
        const TypeRecord* sample = SampleAsset::GetClassTypeRecord();
        const TypeRecord* other = OtherAsset::GetClassTypeRecord();
        const TypeRecord* unknown = GetTypeRegistry().FindOrCreateUnregisteredType(987654);
        settings.runtimeClassHashes = {{other, HashOf(3)},
                                       {nullptr, HashOf(9)},
                                       {sample, HashOf(2, 1)},
                                       {sample, HashOf(2)},
                                       {unknown, HashOf(5)}};
        settings.scriptHashes = {{HashOf(7), HashOf(8)}};
        settings.m_GraphicsAPIs = {16, 11, 8};
    }

    void ExpectFilled(const BuildSettings& settings)
    {
        ASSERT_EQ(settings.scenes.size(), 3u);
        EXPECT_STREQ(settings.scenes[2].c_str(), "Levels/Intro.plimo");
        ASSERT_EQ(settings.enabledVRDevices.size(), 2u);
        EXPECT_STREQ(settings.enabledVRDevices[1].c_str(), "Cardboard");
        EXPECT_EQ(settings.buildGUID, (GUID{{1, 2, 3, 4}}));
        EXPECT_TRUE(settings.isEmbedded);
        EXPECT_FALSE(settings.hasShadows);
        EXPECT_FALSE(settings.enableDynamicBatching);
        EXPECT_FALSE(settings.usesOnMouseEvents);
        EXPECT_TRUE(settings.hasClusterRendering);
        EXPECT_STREQ(settings.m_Version.c_str(), "5.6.1f1");
        EXPECT_STREQ(settings.m_AuthToken.c_str(), "token");
        ASSERT_EQ(settings.runtimeClassHashes.size(), 5u);
        for (size_t i = 1; i < settings.runtimeClassHashes.size(); ++i)
        {
            const auto& a = settings.runtimeClassHashes[i - 1];
            const auto& b = settings.runtimeClassHashes[i];
            EXPECT_LE(reinterpret_cast<uintptr_t>(a.first), reinterpret_cast<uintptr_t>(b.first));
            if (a.first == b.first)
            {
                uint64_t wordA;
                uint64_t wordB;
                std::memcpy(&wordA, a.second.bytes, 8);
                std::memcpy(&wordB, b.second.bytes, 8);
                EXPECT_LE(wordA, wordB);
            }
        }
        int placeholders = 0;
        int nullKeys = 0;
        for (const auto& entry : settings.runtimeClassHashes)
        {
            if (entry.first == nullptr)
            {
                ++nullKeys;
                EXPECT_EQ(entry.second, HashOf(9));
            }
            else if (entry.first->persistentTypeID == 987654)
                ++placeholders;
        }
        EXPECT_EQ(placeholders, 1);
        EXPECT_EQ(nullKeys, 1);
        ASSERT_EQ(settings.scriptHashes.size(), 1u);
        EXPECT_EQ(settings.scriptHashes[0].second, HashOf(8));
        ASSERT_EQ(settings.m_GraphicsAPIs.size(), 3u);
        EXPECT_EQ(settings.m_GraphicsAPIs[0], 16);
    }

    LogCapture m_Log;
    TemporaryFolder m_Folder;
    BuildSettings* m_Source = nullptr;
    BuildSettings* m_Target = nullptr;
};
} // namespace

TEST_F(BuildSettingsTest, WrittenSettingsReadBackInEveryBackEndSortedAndWithLevelFiles)
{
    Fill(*m_Source);
    ASSERT_TRUE(WriteFileAndReadBack(m_Folder.File("globalgamemanagers"), *m_Source, *m_Target));
    m_Target->PostLoad(kPostLoadDefault);
    ExpectFilled(*m_Target);
    ASSERT_EQ(m_Target->levelFileNames.size(), 3u);
    EXPECT_STREQ(m_Target->levelFileNames[0].c_str(), "level0");
    EXPECT_STREQ(m_Target->levelFileNames[2].c_str(), "level2");
    EXPECT_STREQ(m_Target->GetLevelFileName(1).c_str(), "level1");
    EXPECT_TRUE(m_Target->GetLevelFileName(3).empty());
    EXPECT_TRUE(m_Target->GetLevelFileName(-1).empty());

    // The other byte order, and the stored tree of the running layout.
    TypeTree tree;
    GenerateTypeTreeForObject(*m_Source, tree, 0);
    dynamic_array<uint8_t> bytes = WriteObjectBytes(*m_Source);
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        BuildSettings* read = NewObject<BuildSettings>();
        dynamic_array<uint8_t> copy(bytes);
        if (pass == 0)
        {
            SwapDataByTypeTree(tree.Root(), copy.data(), 0, copy.size());
            ReadObjectBytes(*read, copy, true);
        }
        else
            ReadObjectByTree(*read, tree, copy);
        ExpectFilled(*read);
        // A null key goes back out as -1 and the bytes come out the same.
        dynamic_array<uint8_t> again = WriteObjectBytes(*read);
        dynamic_array<uint8_t> first = WriteObjectBytes(*m_Target);
        EXPECT_TRUE(again.size() == first.size() &&
                    std::memcmp(again.data(), first.data(), again.size()) == 0);
        DeleteObject(read);
    }
    EXPECT_EQ(s_ExitStatus, -1);
    EXPECT_FALSE(m_Log.Contains("Incompatible build settings."));
    // The token is stored, never reported.
    for (const LogCapture::Entry& entry : m_Log.Entries())
        EXPECT_EQ(entry.message.find("token"), std::string::npos);
}

TEST_F(BuildSettingsTest, TypeTreeNodesFollowTheStoredLayout)
{
    TypeTree tree;
    GenerateTypeTreeForObject(*m_Source, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode().m_Version, 2);
    const char* const names[] = {"scenes",
                                 "preloadedPlugins",
                                 "enabledVRDevices",
                                 "buildTags",
                                 "buildGUID",
                                 "isEmbedded",
                                 "hasShadows",
                                 "hasSoftShadows",
                                 "hasLocalLightShadows",
                                 "enableDynamicBatching",
                                 "isDebugBuild",
                                 "usesOnMouseEvents",
                                 "hasClusterRendering",
                                 "m_Version",
                                 "m_AuthToken",
                                 "runtimeClassHashes",
                                 "scriptHashes",
                                 "m_GraphicsAPIs"};
    TypeTreeIterator child = root.Children();
    for (const char* name : names)
    {
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(child.Name(), name);
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull());
    EXPECT_STREQ(root.FindPath("runtimeClassHashes").Type(), "map");
    EXPECT_STREQ(root.FindPath("runtimeClassHashes.Array.data.first").Type(), "Type*");
    EXPECT_EQ(root.FindPath("runtimeClassHashes.Array.data.first").GetNode().m_ByteSize, 4);
    EXPECT_NE(root.FindPath("hasClusterRendering").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_EQ(root.FindPath("usesOnMouseEvents").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_NE(root.FindPath("m_GraphicsAPIs").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
}

TEST_F(BuildSettingsTest, SettingsOlderThanTheOldestSupportedVersionEndThePlayer)
{
    struct Case
    {
        const char* version;
        bool accepted;
    };
    const Case cases[] = {
        {"5.0.0a1", true}, {"5.0.0", true}, {"2017.1.0f3", true}, {"4.6.0f1", false}, {"", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        m_Log.Clear();
        s_ExitStatus = -1;
        Fill(*m_Source);
        m_Source->m_Version = c.version;
        dynamic_array<uint8_t> bytes = WriteObjectBytes(*m_Source);
        BuildSettings* read = NewObject<BuildSettings>();
        ReadObjectBytes(*read, bytes);
        EXPECT_EQ(s_ExitStatus, c.accepted ? -1 : 1);
        EXPECT_EQ(m_Log.Contains("Incompatible build settings.", kLogModeError), !c.accepted);
        // Nothing after the version is read from refused data.
        EXPECT_EQ(read->runtimeClassHashes.size(), c.accepted ? 5u : 0u);
        EXPECT_EQ(read->m_GraphicsAPIs.size(), c.accepted ? 3u : 0u);
        DeleteObject(read);
    }
}

namespace
{
// Settings as an older build stored them: no graphics API list.
struct SettingsWithoutGraphicsAPIs
{
    DECLARE_SERIALIZE_TYPE("BuildSettings")
    dynamic_array<core::string> scenes;
    core::string m_Version;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(scenes);
        transfer.Align();
        TRANSFER(m_Version);
    }
};
struct SettingsWithoutVersion
{
    DECLARE_SERIALIZE_TYPE("BuildSettings")
    dynamic_array<core::string> scenes;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(scenes);
    }
};
} // namespace

TEST_F(BuildSettingsTest, DataWithoutAFieldKeepsItsCurrentValueAndWithoutAVersionIsRefused)
{
    SettingsWithoutGraphicsAPIs old;
    old.scenes = {core::string("Assets/Only.plimo")};
    old.m_Version = "5.4.0f3";
    TypeTree tree;
    BuildTree(old, tree);
    dynamic_array<uint8_t> bytes = WriteToBytes(old);
    m_Target->m_GraphicsAPIs = {8};
    ReadObjectByTree(*m_Target, tree, bytes);
    ASSERT_EQ(m_Target->scenes.size(), 1u);
    ASSERT_EQ(m_Target->m_GraphicsAPIs.size(), 1u);
    EXPECT_EQ(m_Target->m_GraphicsAPIs[0], 8);
    EXPECT_EQ(s_ExitStatus, -1);

    // A fresh manager holds "1.6.0": data without a version is refused.
    SettingsWithoutVersion noVersion;
    TypeTree noVersionTree;
    BuildTree(noVersion, noVersionTree);
    dynamic_array<uint8_t> noVersionBytes = WriteToBytes(noVersion);
    BuildSettings* fresh = NewObject<BuildSettings>();
    ReadObjectByTree(*fresh, noVersionTree, noVersionBytes);
    EXPECT_EQ(s_ExitStatus, 1);
    DeleteObject(fresh);
}

TEST_F(BuildSettingsTest, SceneIndexMatchesNamesPathsAndShortPathsIgnoringCase)
{
    m_Source->scenes = {core::string("Assets/Scenes/Battle.plimo")};
    struct Case
    {
        const char* query;
        int index;
    };
    const Case single[] = {{"battle", 0},        {"Scenes/Battle", 0}, {"assets/scenes/battle.plimo", 0},
                           {"Battle.plimo", -1}, {"Battle/", -1},      {"", -1}};
    for (const Case& c : single)
        EXPECT_EQ(m_Source->GetSceneIndex(core::string(c.query)), c.index) << c.query;

    m_Source->scenes = {core::string("Assets/A/Menu.plimo"), core::string("Assets/B/Menu.plimo")};
    EXPECT_EQ(m_Source->GetSceneIndex(core::string("Menu")), 0);
    EXPECT_EQ(m_Source->GetSceneIndex(core::string("B/Menu")), 1);

    // A build without scenes.
    m_Source->scenes.clear();
    m_Source->PostLoad(kPostLoadDefault);
    EXPECT_TRUE(m_Source->levelFileNames.empty());
    EXPECT_TRUE(m_Source->GetLevelFileName(0).empty());
}

TEST(ScenePathTest, ShortAndCompletePathsConvertBothWays)
{
    struct Case
    {
        const char* path;
        const char* shortened;
    };
    const Case cases[] = {{"Assets/Scenes/Battle.plimo", "Scenes/Battle"},
                          {"Levels/Intro.plimo", "Levels/Intro"},
                          {"assets/Menu.plimo", "Menu"},
                          {"AssetsMore/Menu.plimo", "AssetsMore/Menu"}};
    for (const Case& c : cases)
        EXPECT_STREQ(ShortenScenePath(core::string(c.path)).c_str(), c.shortened) << c.path;
    EXPECT_STREQ(CompleteScenePath(core::string("Scenes/Battle")).c_str(), "Assets/Scenes/Battle.plimo");
    EXPECT_STREQ(CompleteScenePath(core::string("Assets/Menu.PLIMO")).c_str(), "Assets/Menu.PLIMO");

    EXPECT_TRUE(PathStartsWith(core::string("assets/x"), core::string("Assets")));
    EXPECT_TRUE(PathStartsWith(core::string("Assets"), core::string("Assets")));
    EXPECT_FALSE(PathStartsWith(core::string("AssetsX/y"), core::string("Assets")));
    EXPECT_FALSE(PathStartsWith(core::string("As"), core::string("Assets")));
    EXPECT_TRUE(PathStartsWith(core::string("anything"), core::string()));
}
