/*
 * Drives one quality settings object through its defaults, range checks, level switches and
 * loading, and reads the results back. SetQualityLevel clamps the index, stores it in the
 * preference, hands the level's LOD values to the LOD group registry and, when expensive changes
 * are allowed, may ask for the resolution to be applied again. PostLoad goes the other way, from
 * the preference and the command line to the level in force. The preference, play mode, registry,
 * command line and resolution hook outlive a single test, so the fixture or the end of the test
 * puts them back. The storage tests write bytes, read them into a second object and compare its
 * levels.
 */
#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// The quality levels' rendering values: the six defaults, the ranges a loaded level is brought into and
// the level-of-detail values a level in force hands to the LOD groups.
namespace
{
class QualitySettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = static_cast<QualitySettings*>(
            Object::CreateObjectOfType(QualitySettings::GetClassTypeRecord(), 0, kMemBaseObject));
        // The tests index levels 0 to 5 straight away, so the six defaults have to be in place
        // before any of them runs.
        m_Settings->ResetDefaults();
    }
    void TearDown() override
    {
        DestroyObjectImmediateChecked(m_Settings, true);
        // SetQualityLevel writes this key and PostLoad reads it, so a value left behind would
        // choose the starting level of a later test.
        PlayerPrefs::DeleteKey("PlimoGraphicsQuality");
        SetPlayModeActive(true);
        // The registry is not owned by the settings object and keeps the last values handed to it,
        // so they are reset by hand to a bias of 1 and no level cut.
        GetLODGroupRegistry().SetLODBias(1.0f);
        GetLODGroupRegistry().SetMaximumLODLevel(0);
    }

    // Owned by the fixture: made in SetUp and destroyed in TearDown. Objects a test creates for
    // itself are destroyed by that test.
    QualitySettings* m_Settings = nullptr;
};
} // namespace

TEST_F(QualitySettingsTest, TheSixDefaultLevelsCarryTheirColumns)
{
    // Holds the fields whose defaults differ between levels. The rows below fill it by position,
    // so reordering the members means reordering every row.
    struct Column
    {
        const char* name;
        int shadows, shadowResolution, shadowCascades;
        float shadowDistance;
        int shadowmaskMode, blendWeights, antiAliasing;
        float lodBias;
    };
    // The "High" row, for example, reads as shadows 2, resolution 1, 2 cascades, distance 40,
    // shadowmask mode 1, 2 blend weights, anti-aliasing 0 and bias 1.
    const Column columns[] = {
        {"Very Low", 0, 0, 1, 15.0f, 0, 1, 0, 0.3f},  {"Low", 0, 0, 1, 20.0f, 0, 2, 0, 0.4f},
        {"Medium", 1, 0, 1, 20.0f, 0, 2, 0, 0.7f},    {"High", 2, 1, 2, 40.0f, 1, 2, 0, 1.0f},
        {"Very High", 2, 2, 2, 70.0f, 1, 4, 2, 1.5f}, {"Ultra", 2, 2, 4, 150.0f, 1, 4, 2, 2.0f},
    };
    // An assertion that stops the test, because the loop below indexes six levels whatever the
    // list holds.
    ASSERT_EQ(m_Settings->GetLevelCount(), 6);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 5);
    for (int i = 0; i < 6; ++i)
    {
        const QualitySetting& level = m_Settings->GetLevel(i);
        const Column& c = columns[i];
        EXPECT_STREQ(level.name.c_str(), c.name);
        EXPECT_EQ(level.shadows, c.shadows) << c.name;
        EXPECT_EQ(level.shadowResolution, c.shadowResolution) << c.name;
        EXPECT_EQ(level.shadowCascades, c.shadowCascades) << c.name;
        EXPECT_EQ(level.shadowDistance, c.shadowDistance) << c.name;
        EXPECT_EQ(level.shadowmaskMode, c.shadowmaskMode) << c.name;
        EXPECT_EQ(level.blendWeights, c.blendWeights) << c.name;
        EXPECT_EQ(level.antiAliasing, c.antiAliasing) << c.name;
        EXPECT_EQ(level.lodBias, c.lodBias) << c.name;
        // The same in every level.
        EXPECT_EQ(level.shadowProjection, 1) << c.name;
        EXPECT_EQ(level.shadowNearPlaneOffset, 3.0f) << c.name;
        EXPECT_EQ(level.shadowCascade2Split, 0.33333334f) << c.name;
        // The three splits are 1/15, 3/15 and 7/15, so the four parts they cut are 1, 2, 4 and 8
        // fifteenths. The comparison is exact: the defaults must be these very floats.
        EXPECT_EQ(level.shadowCascade4Split.x, 0.06666667f) << c.name;
        EXPECT_EQ(level.shadowCascade4Split.y, 0.2f) << c.name;
        EXPECT_EQ(level.shadowCascade4Split.z, 0.46666667f) << c.name;
        EXPECT_EQ(level.maximumLODLevel, 0) << c.name;
    }
}

TEST_F(QualitySettingsTest, ConsistencyBringsEachLevelIntoRange)
{
    // Pairs one bad value with the result expected for it. Functions are used because each case
    // touches a different field, and sometimes two at once.
    struct Case
    {
        const char* what;
        std::function<void(QualitySetting&)> set;
        std::function<bool(const QualitySetting&)> holds;
    };
    // Counts between two supported values drop to the lower one: 3 cascades become 2,
    // anti-aliasing 6 becomes 4 and 12 becomes 8. Values outside the range go to the nearest end,
    // as 0 cascades become 1 and 9 become 4. NaN needs its own case because every ordered
    // comparison with it is false, so a plain "less than the minimum" test would let it through.
    // The 0.02 case shows that 0.01 is a floor and not a rounding step.
    const Case cases[] = {
        {"3 cascades", [](QualitySetting& l) { l.shadowCascades = 3; },
         [](const QualitySetting& l) { return l.shadowCascades == 2; }},
        {"0 cascades", [](QualitySetting& l) { l.shadowCascades = 0; },
         [](const QualitySetting& l) { return l.shadowCascades == 1; }},
        {"9 cascades", [](QualitySetting& l) { l.shadowCascades = 9; },
         [](const QualitySetting& l) { return l.shadowCascades == 4; }},
        {"anti-aliasing 1", [](QualitySetting& l) { l.antiAliasing = 1; },
         [](const QualitySetting& l) { return l.antiAliasing == 0; }},
        {"anti-aliasing 3", [](QualitySetting& l) { l.antiAliasing = 3; },
         [](const QualitySetting& l) { return l.antiAliasing == 2; }},
        {"anti-aliasing 6", [](QualitySetting& l) { l.antiAliasing = 6; },
         [](const QualitySetting& l) { return l.antiAliasing == 4; }},
        {"anti-aliasing 12", [](QualitySetting& l) { l.antiAliasing = 12; },
         [](const QualitySetting& l) { return l.antiAliasing == 8; }},
        {"3 blend weights", [](QualitySetting& l) { l.blendWeights = 3; },
         [](const QualitySetting& l) { return l.blendWeights == 2; }},
        {"shadows 5", [](QualitySetting& l) { l.shadows = 5; },
         [](const QualitySetting& l) { return l.shadows == 2; }},
        {"resolution -1", [](QualitySetting& l) { l.shadowResolution = -1; },
         [](const QualitySetting& l) { return l.shadowResolution == 0; }},
        {"projection 2", [](QualitySetting& l) { l.shadowProjection = 2; },
         [](const QualitySetting& l) { return l.shadowProjection == 1; }},
        {"negative distances", [](QualitySetting& l) { l.shadowDistance = l.shadowNearPlaneOffset = -4.0f; },
         [](const QualitySetting& l) { return l.shadowDistance == 0.0f && l.shadowNearPlaneOffset == 0.0f; }},
        {"bias 0", [](QualitySetting& l) { l.lodBias = 0.0f; },
         [](const QualitySetting& l) { return l.lodBias == 0.01f; }},
        {"bias NaN", [](QualitySetting& l) { l.lodBias = std::nanf(""); },
         [](const QualitySetting& l) { return l.lodBias == 0.01f; }},
        {"bias 0.02 kept", [](QualitySetting& l) { l.lodBias = 0.02f; },
         [](const QualitySetting& l) { return l.lodBias == 0.02f; }},
        {"maximum level 9", [](QualitySetting& l) { l.maximumLODLevel = 9; },
         [](const QualitySetting& l) { return l.maximumLODLevel == 7; }},
        {"maximum level -1", [](QualitySetting& l) { l.maximumLODLevel = -1; },
         [](const QualitySetting& l) { return l.maximumLODLevel == 0; }},
        {"splits not clamped", [](QualitySetting& l) { l.shadowCascade2Split = 7.0f; },
         [](const QualitySetting& l) { return l.shadowCascade2Split == 7.0f; }},
    };
    for (const Case& c : cases)
    {
        // Starts each case from clean defaults, so that a value set by the case before cannot
        // decide this one.
        m_Settings->ResetDefaults();
        // Level 2 is not the one in force after a reset, which is 5, so the case also shows that
        // the check reaches levels not in use.
        c.set(m_Settings->GetLevel(2));
        m_Settings->CheckConsistency();
        EXPECT_TRUE(c.holds(m_Settings->GetLevel(2))) << c.what;
    }
}

TEST_F(QualitySettingsTest, ALevelInForceHandsItsLODValuesToTheLODGroups)
{
    LODGroupRegistry& registry = GetLODGroupRegistry();
    m_Settings->SetQualityLevel(2, false);
    EXPECT_EQ(registry.GetLODBias(), 0.7f);
    EXPECT_EQ(registry.GetMaximumLODLevel(), 0);

    m_Settings->GetLevel(4).maximumLODLevel = 1;
    // The edit above comes before the switch, so the switch has the new maximum of 1 to hand over.
    m_Settings->SetQualityLevel(4, false);
    EXPECT_EQ(registry.GetLODBias(), 1.5f);
    EXPECT_EQ(registry.GetMaximumLODLevel(), 1);

    // While the game runs the stripped level is the floor; the stored level keeps its own value.
    m_Settings->SetStrippedMaximumLODLevel(2);
    // Level 0 stores a maximum of 0 and the stripped level is 2, so the registry gets the larger,
    // 2.
    m_Settings->SetQualityLevel(0, false);
    EXPECT_EQ(registry.GetLODBias(), 0.3f);
    EXPECT_EQ(registry.GetMaximumLODLevel(), 2);
    EXPECT_EQ(m_Settings->GetLevel(0).maximumLODLevel, 0);
    // Above the floor the level's own value counts: the larger of 3 and 2 is 3.
    m_Settings->GetLevel(0).maximumLODLevel = 3;
    m_Settings->SetQualityLevel(0, false);
    EXPECT_EQ(registry.GetMaximumLODLevel(), 3);

    m_Settings->GetLevel(0).maximumLODLevel = 0;
    // Outside play mode the floor is not applied: the stripped level is still 2, yet the registry
    // gets the stored 0. TearDown turns play mode on again.
    SetPlayModeActive(false);
    m_Settings->SetQualityLevel(0, false);
    EXPECT_EQ(registry.GetMaximumLODLevel(), 0);
}

TEST_F(QualitySettingsTest, ShadowDistanceEditsTheLevelInForce)
{
    m_Settings->SetQualityLevel(3, false);
    EXPECT_EQ(m_Settings->GetShadowDistance(), 40.0f);
    // The setter writes into the stored level itself, so the change shows through GetLevel(3),
    // while level 2 keeps its 20.
    m_Settings->SetShadowDistance(12.5f);
    EXPECT_EQ(m_Settings->GetLevel(3).shadowDistance, 12.5f);
    m_Settings->SetShadowDistance(-5.0f);
    EXPECT_EQ(m_Settings->GetShadowDistance(), 0.0f);
    EXPECT_EQ(m_Settings->GetLevel(2).shadowDistance, 20.0f);
}

namespace
{
// Counts calls of the resolution hook. It sits at namespace scope because the hook is a plain
// function with no arguments through which to reach a test's locals.
int s_ResolutionRequests = 0;
void CountResolutionRequest()
{
    ++s_ResolutionRequests;
}

// A file of version 3, which held its levels as six named fields; only "Good" is stored here.
struct OldQualityFile
{
    // Takes the name of the real settings class, so the old layout is written as an object of that
    // type.
    DECLARE_SERIALIZE_TYPE("QualitySettings")
    int32_t current = 1;
    QualitySetting good;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Marks the data as version 3, which is what tells the reader to convert the named fields
        // into the list of levels.
        transfer.SetVersion(3);
        transfer.Transfer(current, "m_CurrentQuality");
        transfer.Transfer(good, "Good");
    }
};
} // namespace

TEST_F(QualitySettingsTest, TheLevelInForceIsClampedAndKeptInThePreference)
{
    m_Settings->SetQualityLevel(-3, false);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 0);
    // The fallback of -1 is no valid index, so a missing key cannot pass for a stored 0.
    EXPECT_EQ(PlayerPrefs::GetInt("PlimoGraphicsQuality", -1), 0);
    m_Settings->SetQualityLevel(99, false);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("PlimoGraphicsQuality", -1), 5);
    EXPECT_EQ(m_Settings->GetCurrentLevel().pixelLightCount, 4);

    // A preference beyond a four-level list starts the game at the last level.
    m_Settings->ResetDefaults();
    // Removes "Very High" and "Ultra", which leaves "High" last at index 3; the stored 7 is then
    // clamped to 3.
    for (int i = 0; i < 2; ++i)
        m_Settings->GetLevelList().pop_back();
    PlayerPrefs::SetInt("PlimoGraphicsQuality", 7);
    m_Settings->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 3);
    EXPECT_STREQ(m_Settings->GetCurrentLevel().name.c_str(), "High");
}

// "-quality-level <name>" picks the level of that name over the stored choice, for the run alone (the
// preference keeps what was stored); an unknown name warns and leaves the stored choice in force.
TEST_F(QualitySettingsTest, TheQualityLevelOptionPicksALevelByNameForTheRun)
{
    // An empty name stands for a run without the option. "ultra" differs from "Ultra" only in case
    // and must not match, so the stored level 2 stays and a warning is due.
    const struct
    {
        const char* name;
        int level;
        bool warns;
    } cases[] = {{"Low", 1, false}, {"Ultra", 5, false}, {"Very Low", 0, false}, {"ultra", 2, true}, {"", 2, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const char* argv[] = {"player", "-quality-level", c.name};
        // With a count of 1 the parser sees the program name alone, so the empty name is never
        // passed as an option's value.
        ParseCommandLine(c.name[0] != '\0' ? 3 : 1, argv);
        PlayerPrefs::SetInt("PlimoGraphicsQuality", 2);
        // A fresh capture for each case, so one case's warning is not found again in the next. The
        // check below works both ways: the message must be there when expected and absent
        // otherwise.
        LogCapture log;
        m_Settings->PostLoad(kPostLoadFromFile);
        EXPECT_EQ(m_Settings->GetCurrentIndex(), c.level);
        EXPECT_EQ(PlayerPrefs::GetInt("PlimoGraphicsQuality", -1), 2);
        EXPECT_EQ(log.Contains(std::string("-quality-level: no quality level is named \"") + c.name + "\""), c.warns);
    }
    // The parser keeps the array: it must outlive this test.
    static const char* const kProgramOnly[] = {"player"};
    ParseCommandLine(1, kProgramOnly);
}

TEST_F(QualitySettingsTest, ExpensiveChangesAskForTheResolutionWhenAntiAliasingOrVSyncDiffer)
{
    // The hook is global and is cleared at the end of the test, so later level switches no longer
    // reach the counter.
    SetQualityResolutionReapplier(&CountResolutionRequest);
    struct Case
    {
        const char* what;
        int32_t antiAliasing, vSyncCount;
        bool expensive;
        int requests;
    } cases[] = {
        {"anti-aliasing differs", 4, 1, true, 1}, {"vertical sync differs", 0, 2, true, 1},
        {"both match", 0, 1, true, 0},           {"not asked", 4, 2, false, 0},
    };
    for (const Case& c : cases)
    {
        m_Settings->ResetDefaults();
        // "Medium" and "High" differ in neither.
        m_Settings->GetLevel(3).antiAliasing = c.antiAliasing;
        // "Medium" has anti-aliasing 0 and a vertical sync count of 1, so 4 or 2 here makes a
        // difference and 0 with 1 makes none. The last case differs in both, but expensive changes
        // are not allowed and no request follows.
        m_Settings->GetLevel(3).vSyncCount = c.vSyncCount;
        m_Settings->SetQualityLevel(2, false);
        // Reset after the switch to the starting level and right before the measured one, so only
        // the latter is counted.
        s_ResolutionRequests = 0;
        m_Settings->SetQualityLevel(3, c.expensive);
        EXPECT_EQ(s_ResolutionRequests, c.requests) << c.what;
    }
    SetQualityResolutionReapplier(nullptr);
}

TEST_F(QualitySettingsTest, StoredLevelsRoundTripAndAreClampedWhenLoaded)
{
    QualitySetting& level = m_Settings->GetLevel(1);
    // These values are out of range on purpose and are written unchecked, so the bytes hold them
    // as they stand and the clamping has to happen on the loading side.
    level.shadowCascades = 3;
    level.antiAliasing = 6;
    level.blendWeights = 3;
    level.lodBias = 0.0f;
    level.pixelLightCount = -2;
    level.softVegetation = true;
    level.vSyncCount = 2;
    m_Settings->SetStrippedMaximumLODLevel(2);
    dynamic_array<uint8_t> bytes = WriteObject(*m_Settings);
    QualitySettings* loaded = static_cast<QualitySettings*>(
        Object::CreateObjectOfType(QualitySettings::GetClassTypeRecord(), 0, kMemBaseObject));
    ReadObject(*loaded, bytes);
    // The range check is a step of its own after reading; it turns the stored 3, 6, 3, 0 and -2
    // into 2, 4, 2, 0.01 and 0.
    loaded->CheckConsistency();
    ASSERT_EQ(loaded->GetLevelCount(), 6);
    const QualitySetting& read = loaded->GetLevel(1);
    EXPECT_STREQ(read.name.c_str(), "Low");
    EXPECT_EQ(read.shadowCascades, 2);
    EXPECT_EQ(read.antiAliasing, 4);
    EXPECT_EQ(read.blendWeights, 2);
    EXPECT_EQ(read.lodBias, 0.01f);
    EXPECT_EQ(read.pixelLightCount, 0);
    // Values already in range must come through the trip unchanged, as must the stripped level and
    // the current index below.
    EXPECT_TRUE(read.softVegetation);
    EXPECT_EQ(read.vSyncCount, 2);
    EXPECT_EQ(loaded->GetStrippedMaximumLODLevel(), 2);
    EXPECT_EQ(loaded->GetCurrentIndex(), 5);
    DestroyObjectImmediateChecked(loaded, true);
}

TEST_F(QualitySettingsTest, AVersionThreeFileOverwritesTheDefaultsByPosition)
{
    OldQualityFile old;
    old.good.name = core::string("Mine", kMemTempAlloc);
    old.good.pixelLightCount = 7;
    old.good.shadowDistance = 33.0f;
    // Filled in by the write and needed by the read: the tree describes the old layout, without
    // which the bytes could not be matched to fields.
    TypeTree tree;
    dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
    QualitySettings* loaded = static_cast<QualitySettings*>(
        Object::CreateObjectOfType(QualitySettings::GetClassTypeRecord(), 0, kMemBaseObject));
    ReadObjectByTypeTree(*loaded, tree, bytes);
    ASSERT_EQ(loaded->GetLevelCount(), 6);
    // Names of a six-level list are the default ones; the stored mobile default (2 when absent) wins.
    EXPECT_STREQ(loaded->GetLevel(3).name.c_str(), "High");
    // "Good" lands at index 3 with its own values, while its stored name "Mine" gives way to
    // "High".
    EXPECT_EQ(loaded->GetLevel(3).pixelLightCount, 7);
    EXPECT_EQ(loaded->GetLevel(3).shadowDistance, 33.0f);
    // Levels the file does not hold keep their defaults, here and in the two checks that follow.
    EXPECT_EQ(loaded->GetLevel(2).pixelLightCount, 1);
    EXPECT_EQ(loaded->GetLevel(5).shadowDistance, 150.0f);
    EXPECT_EQ(loaded->GetLevel(0).shadowProjection, 1);
    // The file stores 1 as its current level, but that does not decide the result: no mobile
    // default is stored, so 2 is used.
    EXPECT_EQ(loaded->GetCurrentIndex(), 2);
    DestroyObjectImmediateChecked(loaded, true);
}
