/*
 * Checks how PlayerSettings is laid out, stored, read back and corrected. The fixture gives each
 * test a newly made object, and shared helpers turn it into bytes, describe it with a type tree
 * and read it back into a second object, so that bytes or single fields can be compared. Older
 * data is imitated by a small struct whose tree and bytes come from the same Transfer method.
 * Transfers are not passive: they can change the object they write, so the order of writing,
 * assigning and checking matters. The remaining tests cover reset, consistency, queries, loading
 * and reference remapping.
 */
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Testing/StackTraceSettingsGuard.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"
#include "Runtime/Serialization/Tests/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// Owns the settings object under test. The test framework builds a new fixture for each test, so
// field changes don't leak between tests, but the game manager slot is global and has to be
// cleared by hand.
class PlayerSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The flag is static because the fixture is rebuilt for each test while class
        // initialization must run once per process, and before the first NewObject.
        static std::once_flag once;
        std::call_once(once, [] { PlayerSettings::InitializeClass(); });
        m_Settings = NewObject<PlayerSettings>();
    }
    void TearDown() override
    {
        // A test may have registered its settings as the global manager. The slot is cleared
        // before the object is deleted, otherwise later lookups would reach a dead object. A
        // different manager is left in place.
        if (GetGameManager(kPlayerSettings) == m_Settings)
            SetGameManager(kPlayerSettings, nullptr);
        DeleteObject(m_Settings);
    }

    // Sizes are compared first, since memcmp reads a.size() bytes from both buffers and would run
    // past the end of a shorter b.
    static bool SameBytes(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
    {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
    }

    // Every field away from its default.
    static void Change(PlayerSettings& s)
    {
        s.productGUID = GUID{{9, 8, 7, 6}};
        s.AndroidProfiler = true;
        s.defaultScreenOrientation = 1;
        s.accelerometerFrequency = 30;
        s.companyName = "Company";
        s.productName = "Marrow";
        s.defaultCursor.SetInstanceID(0);
        s.cursorHotspot = Vector2f(3, 4);
        s.m_SplashScreen.m_SplashScreenBackgroundColor = ColorRGBA(0.5f, 0.25f, 0.125f, 1);
        s.m_SplashScreen.m_ShowPlimoSplashLogo = false;
        s.m_SplashScreen.m_SplashScreenOverlayOpacity = 0.75f;
        s.m_SplashScreen.m_SplashScreenDrawMode = 1;
        s.m_SplashScreen.m_SplashScreenBackgroundPortraitUvs = Rectf(0.1f, 0.2f, 0.3f, 0.4f);
        SplashScreenSettings::Logo logo;
        logo.duration = 2.5f;
        // Two equal logos make the array count differ from both zero and one. push_back copies, so
        // the same local can be added twice.
        s.m_SplashScreen.m_SplashScreenLogos.push_back(logo);
        s.m_SplashScreen.m_SplashScreenLogos.push_back(logo);
        s.defaultScreenWidthWeb = 640;
        s.m_ActiveColorSpace = 1;
        // Indexing relies on the six entries that new settings hold. One entry differs from the
        // default 1, so a lost array shows up.
        s.m_StackTraceTypes[2] = 0;
        s.tizenShowActivityIndicatorOnLoading = 3;
        s.allowedAutorotateToLandscapeLeft = false;
        s.prepareIOSForRecording = true;
        s.forceIOSSpeakersWhenRecording = true;
        s.macAppStoreCategory = "public.app-category.action-games";
        s.graphicsJobs = true;
        // Must not be 0 here: a transfer turns 0 into 1 in memory, so the object would no longer
        // match the bytes written from it.
        s.macFullscreenMode = 1;
        // Lies above the largest signed 32-bit value, so a reader that treats the field as signed
        // or narrows it is noticed.
        s.xboxSpeechDB = 0xFFFFFFF0u;
        s.xboxEnablePIXSampling = true;
        s.n3dsEnableSharedListOpt = false;
        s.wiiUControllerCount = 2;
        s.m_SupportedAspectRatios.aspect5by4 = false;
        s.bundleVersion = "2.3";
        s.metroInputSource = 2;
        s.vrSettings.daydream.useSustainedPerformanceMode = true;
        s.vrSettings.hololens.depthFormat = 2;
        s.resolutionScalingMode = 1;
        s.cloudProjectId = "cloud";
        s.organizationId = "org";
        s.disableOldInputManagerSupport = true;
    }

    LogCapture m_Log;
    TemporaryFolder m_Folder;
    PlayerSettings* m_Settings = nullptr;
};

// Player settings as version 11 data stored them: a few fields, some under their old names.
struct OldPlayerSettings
{
    // Announces the same type name as the real class, so the tree built from this struct passes
    // for a tree of PlayerSettings.
    DECLARE_SERIALIZE_TYPE("PlayerSettings")
    int version = 11;
    ColorRGBA m_SplashScreenBackgroundColor = kLegacySplashBackgroundColor;
    int32_t defaultWebScreenWidth = 800;
    bool overrideIPodMusic = true;
    int32_t macFullscreenMode = 0;
    core::string iPhoneBundleVersion = "0.9";
    bool others = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TRANSFER(m_SplashScreenBackgroundColor);
        TRANSFER(defaultWebScreenWidth);
        // The stored name contains spaces and differs from the member name, so it is passed
        // explicitly instead of through TRANSFER.
        transfer.Transfer(overrideIPodMusic, "Override IPod Music");
        // The bool takes one byte. Padding brings the following 32-bit field back to a four-byte
        // boundary, and the tree records the same alignment.
        transfer.Align();
        TRANSFER(macFullscreenMode);
        TRANSFER(iPhoneBundleVersion);
        // A temporary copy is enough because this struct is only described and written. A value
        // read into ratios would not reach the others member.
        OnlyOthers ratios{others};
        transfer.Transfer(ratios, "m_SupportedAspectRatios");
    }
    // Stores one flag of the aspect ratio group, so that reading a partly filled nested struct can
    // be tested.
    struct OnlyOthers
    {
        DECLARE_SERIALIZE_TYPE("AspectRatios")
        bool Others;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(Others);
            transfer.Align();
        }
    };
};

// Stands in for the ID generator during a remap. It notes each ID in the order of the calls and
// returns a recognisable replacement, such as 1001 for 1.
struct RecordingFunctor : GenerateIDFunctor
{
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t) override
    {
        seen.push_back(oldInstanceID);
        return oldInstanceID + 1000;
    }
    std::vector<int32_t> seen;
};

} // namespace

// Defaults are part of the data format: a field that stored data lacks keeps its default when
// read, so changing one changes what old data means.
TEST_F(PlayerSettingsTest, FreshSettingsHoldTheDefaults)
{
    const PlayerSettings& s = *m_Settings;
    EXPECT_EQ(s.defaultScreenOrientation, 4);
    EXPECT_EQ(s.targetDevice, 2);
    EXPECT_EQ(s.accelerometerFrequency, 60);
    EXPECT_EQ(s.defaultScreenWidth, 1024);
    EXPECT_EQ(s.defaultScreenHeightWeb, 600);
    EXPECT_TRUE(s.m_MTRendering);
    // Stops the test on a wrong size. The loop below would pass without checking anything if the
    // array were empty.
    ASSERT_EQ(s.m_StackTraceTypes.size(), 6u);
    for (int32_t type : s.m_StackTraceTypes)
        EXPECT_EQ(type, 1);
    EXPECT_EQ(s.iosShowActivityIndicatorOnLoading, -1);
    EXPECT_STREQ(s.macAppStoreCategory.c_str(), "public.app-category.games");
    EXPECT_EQ(s.macFullscreenMode, 2);
    EXPECT_EQ(s.xboxOneLoggingLevel, 1);
    EXPECT_TRUE(s.n3dsEnableSharedListOpt);
    EXPECT_EQ(s.wiiUGamePadMSAA, 1);
    EXPECT_TRUE(s.m_SupportedAspectRatios.others);
    EXPECT_STREQ(s.bundleVersion.c_str(), "1.0");
    EXPECT_TRUE(s.m_HolographicPauseOnTrackingLoss);
    EXPECT_EQ(s.vrSettings.hololens.depthFormat, 1);
    const SplashScreenSettings& splash = s.GetSplashScreenSettings();
    // The channels are 35, 31 and 32 divided by 255, so the comparison allows for float rounding.
    EXPECT_FLOAT_EQ(splash.m_SplashScreenBackgroundColor.r, 0.13725491f);
    EXPECT_FLOAT_EQ(splash.m_SplashScreenBackgroundColor.g, 0.12156863f);
    EXPECT_FLOAT_EQ(splash.m_SplashScreenBackgroundColor.b, 0.1254902f);
    EXPECT_EQ(splash.m_SplashScreenAnimation, 1);
    EXPECT_EQ(splash.GetBackgroundLandscapeUvs().width, 1.0f);
}

// Positions are checked as well as names, because a field inserted, removed or moved shifts the
// ones after it and changes the byte layout.
TEST_F(PlayerSettingsTest, TreeListsTheFieldsInTransferOrderWithTheirAlignment)
{
    TypeTree tree;
    GenerateTypeTreeForObject(*m_Settings, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "PlayerSettings");
    EXPECT_EQ(root.GetNode().m_Version, 12);
    std::vector<std::string> names;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    // Has to stop the test on failure, since the lookups below go up to index 118, the last of 119
    // children.
    ASSERT_EQ(names.size(), 119u);
    EXPECT_EQ(names[0], "productGUID");
    // The splash fields are direct children of the root although C++ groups them in
    // m_SplashScreen. vrSettings, in contrast, is a node with children of its own.
    EXPECT_EQ(names[10], "m_SplashScreenBackgroundColor");
    EXPECT_EQ(names[26], "m_VirtualRealitySplashScreen");
    // The stored names with spaces are the ones readers match on, not the C++ member names.
    EXPECT_EQ(names[55], "Prepare IOS For Recording");
    EXPECT_EQ(names[56], "Force IOS Speakers When Recording");
    EXPECT_EQ(names[108], "vrSettings");
    EXPECT_EQ(names[118], "disableOldInputManagerSupport");

    // Pairs a dotted path below the root with whether padding follows that node. A one-byte bool
    // before a 32-bit field needs it: AndroidProfiler is padded so that defaultScreenOrientation
    // starts on a four-byte boundary. The last field of the object has none.
    struct Align
    {
        const char* path;
        bool aligned;
    };
    const Align aligns[] = {{"AndroidProfiler", true},
                            {"defaultScreenOrientation", false},
                            {"m_ShowPlimoSplashLogo", true},
                            {"m_SplashScreenDrawMode", true},
                            {"m_MobileMTRendering", true},
                            {"allowFullscreenSwitch", true},
                            {"d3d11FullscreenMode", true},
                            {"xboxEnableGuest", true},
                            {"vrSettings", true},
                            {"vrSettings.none", true},
                            {"vrSettings.cardboard.depthFormat", true},
                            {"vrSettings.daydream.useSustainedPerformanceMode", true},
                            {"m_SupportedAspectRatios.Others", true},
                            {"m_SupportedAspectRatios.16:9", false},
                            {"disableOldInputManagerSupport", false}};
    for (const Align& a : aligns)
    {
        const TypeTreeIterator node = root.FindPath(a.path);
        ASSERT_FALSE(node.IsNull()) << a.path;
        EXPECT_EQ((node.GetNode().m_MetaFlag & kMetaAlignAfter) != 0, a.aligned) << a.path;
    }
    // Both members share one stored type name, which is independent of the member names.
    EXPECT_STREQ(root.FindPath("vrSettings.cardboard").Type(), "Google");
    EXPECT_STREQ(root.FindPath("vrSettings.daydream").Type(), "Google");
    EXPECT_STREQ(root.FindPath("defaultCursor").Type(), "PPtr<Texture2D>");
    // The path passes through the array's data node, which describes one element for the whole
    // array, however many logos it holds.
    EXPECT_STREQ(root.FindPath("m_SplashScreenLogos.Array.data.logo").Type(), "PPtr<Sprite>");
    EXPECT_NE(root.FindPath("cursorHotspot").GetNode().m_MetaFlag & kMetaCompactValue, 0u);
}

// Pass 0 goes through a real file, pass 1 reads byte-swapped data and pass 2 reads by matching the
// tree. Each must rebuild an object that writes the same bytes as the original.
TEST_F(PlayerSettingsTest, EveryFieldSurvivesTheFileAndEachReader)
{
    Change(*m_Settings);
    const dynamic_array<uint8_t> original = WriteObjectBytes(*m_Settings);
    TypeTree tree;
    GenerateTypeTreeForObject(*m_Settings, tree, 0);
    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        PlayerSettings* read = NewObject<PlayerSettings>();
        // A copy per pass, because the swap works in place and would spoil the original for the
        // later comparison.
        dynamic_array<uint8_t> bytes(original);
        if (pass == 0)
            ASSERT_TRUE(WriteFileAndReadBack(m_Folder.File("settings"), *m_Settings, *read));
        else if (pass == 1)
        {
            // The tree tells the swap where each value starts and how wide it is. The true passed
            // to the reader makes it swap again, which restores the values.
            SwapDataByTypeTree(tree.Root(), bytes.data(), 0, bytes.size());
            ReadObjectBytes(*read, bytes, true);
        }
        else
            ReadObjectByTree(*read, tree, bytes);
        // Comparing the output covers all that the write transfers. The single checks below are
        // still needed, since a field dropped by both writing and reading would leave the bytes
        // equal.
        EXPECT_TRUE(SameBytes(WriteObjectBytes(*read), original));
        EXPECT_STREQ(read->companyName.c_str(), "Company");
        EXPECT_EQ(read->xboxSpeechDB, 0xFFFFFFF0u);
        EXPECT_EQ(read->m_SplashScreen.m_SplashScreenLogos.size(), 2u);
        EXPECT_FALSE(read->m_SupportedAspectRatios.aspect5by4);
        EXPECT_TRUE(read->vrSettings.daydream.useSustainedPerformanceMode);
        DeleteObject(read);
    }
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(PlayerSettingsTest, VRSettingsStreamWithTheirPaddingAndEmptyArraysAsACount)
{
    // Each value repeats one byte, so the expected array is the same in either byte order.
    m_Settings->vrSettings.cardboard.depthFormat = 0x11111111;
    m_Settings->vrSettings.cardboard.enableTransitionView = true;
    m_Settings->vrSettings.daydream.depthFormat = 0x22222222;
    m_Settings->vrSettings.hololens.depthFormat = 0x33333333;
    dynamic_array<uint8_t> bytes = WriteToBytes(m_Settings->vrSettings);
    // Cardboard takes 4 bytes plus a bool padded to 4, daydream the same, and hololens 4: 8 + 8 +
    // 4 = 20.
    ASSERT_EQ(bytes.size(), 20u);
    const uint8_t expected[20] = {0x11, 0x11, 0x11, 0x11, 1, 0, 0,    0,    0x22, 0x22,
                                  0x22, 0x22, 0,    0,    0, 0, 0x33, 0x33, 0x33, 0x33};
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 20), 0);

    dynamic_array<PPtr<Object>> empty;
    dynamic_array<uint8_t> emptyBytes = WriteToBytes(empty);
    // An empty array still writes its 32-bit count, and nothing after it.
    EXPECT_EQ(emptyBytes.size(), 4u);
}

TEST_F(PlayerSettingsTest, MacFullscreenModeZeroBecomesOneAfterEveryTransfer)
{
    m_Settings->macFullscreenMode = 0;
    dynamic_array<uint8_t> bytes = WriteObjectBytes(*m_Settings);
    // Written as stored, corrected in memory.
    EXPECT_EQ(m_Settings->macFullscreenMode, 1);
    PlayerSettings* read = NewObject<PlayerSettings>();
    ReadObjectBytes(*read, bytes);
    EXPECT_EQ(read->macFullscreenMode, 1);
    // Reading left 1 in memory. Without setting 0 again, the second write would store 1 and differ
    // from the first.
    read->macFullscreenMode = 0;
    dynamic_array<uint8_t> again = WriteObjectBytes(*read);
    EXPECT_TRUE(SameBytes(bytes, again));

    // A remap only looks for object references, and write-back is off here, yet the correction
    // still runs because it belongs to the transfer of the object, not to reading or writing.
    RecordingFunctor functor;
    read->macFullscreenMode = 0;
    ReferenceRemapTransfer remap(0, &functor, false);
    TransferObjectData(*read, remap);
    EXPECT_EQ(read->macFullscreenMode, 1);
    DeleteObject(read);
}

TEST_F(PlayerSettingsTest, OldDataReadsThroughOldNamesAndConvertsTheLegacySplashColour)
{
    // The stored colour changes only when both conditions hold: the data has version 11 and the
    // colour equals the legacy one. The second case fails the first condition and the third case
    // fails the second.
    struct Case
    {
        int version;
        ColorRGBA stored;
        ColorRGBA expected;
    };
    const ColorRGBA other(0.5f, 0.5f, 0.5f, 1);
    const Case cases[] = {{11, kLegacySplashBackgroundColor, kDefaultSplashBackgroundColor},
                          {12, kLegacySplashBackgroundColor, kLegacySplashBackgroundColor},
                          {11, other, other}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        OldPlayerSettings old;
        old.version = c.version;
        old.m_SplashScreenBackgroundColor = c.stored;
        TypeTree tree;
        // Tree and bytes must come from the same struct in the same state, as the reader uses the
        // tree to find its way through the bytes.
        BuildTree(old, tree);
        dynamic_array<uint8_t> bytes = WriteToBytes(old);
        PlayerSettings* read = NewObject<PlayerSettings>();
        // Moved away from its default before reading, so that a flag left alone can be told from
        // one reset to its default.
        read->m_SupportedAspectRatios.aspect4by3 = false;
        ReadObjectByTree(*read, tree, bytes);
        const ColorRGBA& color = read->m_SplashScreen.m_SplashScreenBackgroundColor;
        // Exact comparison works because the colour is either copied through or replaced by a
        // constant, never computed.
        EXPECT_EQ(color.r, c.expected.r);
        EXPECT_EQ(color.g, c.expected.g);
        EXPECT_EQ(color.b, c.expected.b);
        // These three values were stored as defaultWebScreenWidth, "Override IPod Music" and
        // iPhoneBundleVersion.
        EXPECT_EQ(read->defaultScreenWidthWeb, 800);
        EXPECT_TRUE(read->muteOtherAudioSources);
        EXPECT_STREQ(read->bundleVersion.c_str(), "0.9");
        // The data holds 0, which the correction after the transfer turns into 1.
        EXPECT_EQ(read->macFullscreenMode, 1);
        // Only "Others" was stored: the other flags keep their values.
        EXPECT_FALSE(read->m_SupportedAspectRatios.others);
        EXPECT_FALSE(read->m_SupportedAspectRatios.aspect4by3);
        EXPECT_TRUE(read->m_SupportedAspectRatios.aspect16by9);
        // Fields the data lacks keep their defaults.
        EXPECT_EQ(read->defaultScreenHeight, 768);
        DeleteObject(read);
    }
}

TEST_F(PlayerSettingsTest, ResetAndConsistencyKeepSixStackTraceEntriesAndAValidColourSpace)
{
    // Three entries are too few. Reset keeps them and fills positions 3 to 5 with the default 1.
    m_Settings->m_StackTraceTypes = {0, 0, 0};
    m_Settings->companyName = "Kept";
    m_Settings->bundleVersion = "9";
    m_Settings->Reset();
    const int32_t expected[6] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(m_Settings->m_StackTraceTypes.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_Settings->m_StackTraceTypes[i], expected[i]);
    // Reset is selective: the company name survives while the bundle version returns to its
    // default.
    EXPECT_STREQ(m_Settings->companyName.c_str(), "Kept");
    EXPECT_STREQ(m_Settings->bundleVersion.c_str(), "1.0");

    // Values are clamped to the range 0 to 1, so 5 becomes 1 and -3 becomes 0, while values
    // already in range stay.
    const std::pair<int, int> colourSpaces[] = {{5, 1}, {-3, 0}, {0, 0}, {1, 1}};
    for (const auto& [stored, corrected] : colourSpaces)
    {
        m_Settings->m_ActiveColorSpace = stored;
        m_Settings->CheckConsistency();
        EXPECT_EQ(m_Settings->m_ActiveColorSpace, corrected);
    }
    // Eight entries are cut to the first six. The last one kept is a 2, which shows that the
    // surplus is taken from the end.
    m_Settings->m_StackTraceTypes = {2, 2, 2, 2, 2, 2, 0, 0};
    m_Settings->CheckConsistency();
    ASSERT_EQ(m_Settings->m_StackTraceTypes.size(), 6u);
    EXPECT_EQ(m_Settings->m_StackTraceTypes[5], 2);
}

TEST_F(PlayerSettingsTest, QueriesReportOutOfRangeOrientationsAndClampTheOverlay)
{
    EXPECT_TRUE(m_Settings->GetAutorotationAllowed(0));
    m_Settings->allowedAutorotateToLandscapeRight = false;
    EXPECT_FALSE(m_Settings->GetAutorotationAllowed(2));
    // The log must still be empty here, so that the single entry found below can only come from
    // the call with 4.
    EXPECT_TRUE(m_Log.Entries().empty());
    EXPECT_FALSE(m_Settings->GetAutorotationAllowed(4));
    const std::vector<LogCapture::Entry> entries = m_Log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "orientation out of range");
    EXPECT_EQ(entries[0].line, 314);
    EXPECT_EQ(entries[0].mode, kLogModeError);

    SplashScreenSettings& splash = m_Settings->GetSplashScreenSettings();
    // An opacity below zero reads as 0, while one in range is returned unchanged.
    splash.m_SplashScreenOverlayOpacity = -0.5f;
    EXPECT_EQ(splash.GetOverlayOpacity(), 0.0f);
    splash.m_SplashScreenOverlayOpacity = 0.75f;
    EXPECT_EQ(splash.GetOverlayOpacity(), 0.75f);

    // With no player settings registered the query answers -1, which differs from both valid
    // colour spaces. This relies on earlier tests having cleared the manager slot.
    EXPECT_EQ(GetActiveColorSpace(), -1);
    m_Settings->m_ActiveColorSpace = 1;
    SetGameManager(kPlayerSettings, m_Settings);
    EXPECT_EQ(GetActiveColorSpace(), 1);
}

TEST_F(PlayerSettingsTest, PostLoadAppliesStackTraces)
{
    // PostLoad writes to stack trace settings that live outside the object, so the guard is in
    // place before the call.
    StackTraceSettingsGuard guard;
    // Data with fewer entries than log types: the missing ones get the default.
    m_Settings->m_StackTraceTypes = {0, 2};
    m_Settings->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(GetStackTraceLogType(0), 0);
    EXPECT_EQ(GetStackTraceLogType(1), 2);
    EXPECT_EQ(GetStackTraceLogType(4), 1);
}

// The IDs are numbered by the place of their field in the transfer, not by the order of assignment
// here, so a correct walk records 1 to 9 in sequence.
TEST_F(PlayerSettingsTest, RemappingVisitsTheReferencesInOrder)
{
    m_Settings->defaultCursor.SetInstanceID(1);
    SplashScreenSettings::Logo logo;
    logo.logo.SetInstanceID(2);
    m_Settings->m_SplashScreen.m_SplashScreenLogos.push_back(logo);
    logo.logo.SetInstanceID(3);
    m_Settings->m_SplashScreen.m_SplashScreenLogos.push_back(logo);
    m_Settings->m_SplashScreen.m_SplashScreenBackgroundLandscape.SetInstanceID(4);
    m_Settings->m_SplashScreen.m_SplashScreenBackgroundPortrait.SetInstanceID(5);
    m_Settings->m_SplashScreen.m_VirtualRealitySplashScreen.SetInstanceID(6);
    m_Settings->m_HolographicTrackingLossScreen.SetInstanceID(7);
    m_Settings->preloadedAssets = {PPtr<Object>(8), PPtr<Object>(9)};

    // The pass without write-back has to come first. After the other one the fields hold 1001 to
    // 1009, and a further pass would record those.
    for (bool writeBack : {false, true})
    {
        RecordingFunctor functor;
        ReferenceRemapTransfer remap(0, &functor, writeBack);
        TransferObjectData(*m_Settings, remap);
        // Without write-back the references keep their IDs, so both passes see the same ones.
        EXPECT_EQ(functor.seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
    EXPECT_EQ(m_Settings->defaultCursor.GetInstanceID(), 1001);
    EXPECT_EQ(m_Settings->preloadedAssets[1].GetInstanceID(), 1009);
}
