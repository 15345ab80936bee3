/*
 * Checks how build settings are validated and how project settings are reset, loaded, repaired and
 * written back. The validation table compares whole records, while the fixture gives each test a
 * freshly reset project object and destroys it afterwards. Loading goes through one helper that
 * puts the same areas, settings and names either into raw bytes of a chosen byte order or into a
 * layout with its own type tree, so one set of expectations covers three readers. The stored order
 * is fixed: areas, last agent type ID, settings, names.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettingsTransfer.h"
#include "Runtime/Navigation/Settings/NavMeshProjectSettings.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Settings records as the table below lists them: the fields each case changes.
struct ValidationCase
{
    const char* name;
    NavMeshBuildSettings input;
    NavMeshBuildSettings expected;
};

// Starts from default-constructed settings and applies one change, so a table row lists only the
// fields that differ. The parameter is a plain function pointer, which a lambda converts to only
// if it captures nothing.
NavMeshBuildSettings With(void (*change)(NavMeshBuildSettings&))
{
    NavMeshBuildSettings settings;
    change(settings);
    return settings;
}

// Copies the float's bit pattern into an integer, so the fixture can write costs with the same
// 32-bit call, and the same byte order, as its other words.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

struct StoredArea
{
    const char* name;
    float cost;
};

// Stored project settings in either byte order.
dynamic_array<uint8_t> StoredSettings(bool bigEndian, const std::vector<StoredArea>& areas,
                                      const std::vector<NavMeshBuildSettings>& settings,
                                      std::initializer_list<const char*> names)
{
    ByteFixture fixture(bigEndian);
    fixture.U32(uint32_t(areas.size()));
    for (const StoredArea& area : areas)
        fixture.String(area.name).U32(Bits(area.cost));
    // The last agent type ID. StoredLayout starts with the same number, so the loading test can
    // expect 1234 from each reader.
    fixture.U32(1234);
    fixture.U32(uint32_t(settings.size()));
    for (const NavMeshBuildSettings& s : settings)
    {
        // Treats the record as 13 four-byte words, 52 bytes, and writes them one at a time so that
        // each field is put in the chosen byte order by itself. A field added to the settings or
        // one of another width needs a change here.
        uint32_t words[13];
        std::memcpy(words, &s, sizeof(words));
        for (uint32_t word : words)
            fixture.U32(word);
    }
    fixture.StringList(names);
    // The returned bytes are a member of a local object, which a return statement would copy
    // without the explicit move.
    return std::move(fixture.bytes);
}

// The same layout for the reader that follows a stored type tree.
struct StoredLayout
{
    DECLARE_SERIALIZE_TYPE("NavMeshProjectSettings")
    dynamic_array<NavMeshAreaData> areas{kMemTempAlloc};
    int32_t last = 1234;
    dynamic_array<NavMeshBuildSettings> settings{kMemTempAlloc};
    dynamic_array<core::string> names{kMemTempAlloc};
    // The type tree is built from the names and order given here, so they have to agree with what
    // the project settings ask for when they read.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(areas, "areas");
        transfer.Transfer(last, "m_LastAgentTypeID");
        transfer.Transfer(settings, "m_Settings");
        transfer.Transfer(names, "m_SettingNames");
    }
};

// The caller owns the object and has to release it with Object::DestroyAndFree. Defaults are not
// applied here; the fixture does that in a separate call.
NavMeshProjectSettings* NewProjectSettings()
{
    return static_cast<NavMeshProjectSettings*>(
        Object::CreateObjectOfType(NavMeshProjectSettings::GetClassTypeRecord(), 0, kMemBaseObject));
}

enum Reader
{
    kNative,
    kSwapped,
    kByTypeTree
};
const Reader kReaders[] = {kNative, kSwapped, kByTypeTree};

class NavMeshProjectSettingsTest : public testing::Test
{
protected:
    // Also called by hand inside a test, after TearDown, to get a fresh object between readers.
    void SetUp() override
    {
        project = NewProjectSettings();
        project->ResetDefaults();
    }
    void TearDown() override { Object::DestroyAndFree(project); }

    // Loads the given content into the fixture's existing object by the chosen route. The object
    // is not reset first, so a test can see which earlier values survive a load.
    void Read(Reader reader, const std::vector<StoredArea>& areas,
              const std::vector<NavMeshBuildSettings>& settings, std::initializer_list<const char*> names)
    {
        if (reader == kByTypeTree)
        {
            StoredLayout layout;
            for (const StoredArea& area : areas)
            {
                NavMeshAreaData data;
                data.name = area.name;
                data.cost = area.cost;
                layout.areas.push_back(data);
            }
            layout.settings.assign(settings.data(), settings.data() + settings.size());
            for (const char* name : names)
                layout.names.push_back(core::string(name));
            TypeTree tree;
            // Writing the layout also fills the tree, which then tells the reader how the bytes
            // are laid out; the two have to be passed on together.
            dynamic_array<uint8_t> bytes = WriteOldLayout(layout, tree);
            ReadObjectByTypeTree(*project, tree, bytes);
            return;
        }
        dynamic_array<uint8_t> bytes = StoredSettings(reader == kSwapped, areas, settings, names);
        if (reader == kSwapped)
            ReadObject<BlockReadTransferSwapped>(*project, bytes, kSwapEndianess);
        else
            ReadObject(*project, bytes);
    }

    NavMeshProjectSettings* project = nullptr;
};
} // namespace

TEST(NavMeshBuildSettingsValidation, OutOfRangeValuesAreCorrected)
{
    const ValidationCase cases[] = {
        {"radius 0.01, automatic cell size", With([](NavMeshBuildSettings& s) { s.agentRadius = 0.01f; }),
         With(
             [](NavMeshBuildSettings& s)
             {
                 // The radius is raised from 0.01 to 0.05 and the automatic cell size follows from
                 // the corrected radius: 2 * 0.05 / 6, about 0.0167.
                 s.agentRadius = 0.05f;
                 s.cellSize = (0.05f + 0.05f) / 6.0f;
             })},
        {"radius 0.01, manual cell size",
         With(
             [](NavMeshBuildSettings& s)
             {
                 s.agentRadius = 0.01f;
                 s.manualCellSize = 1;
             }),
         With(
             [](NavMeshBuildSettings& s)
             {
                 // With a manual cell size the small radius stays as it is; the lower limit of
                 // 0.05 shows only in the automatic case.
                 s.agentRadius = 0.01f;
                 s.manualCellSize = 1;
                 s.cellSize = 1.0f / 6.0f;
             })},
        {"climb 2.5 with height 2", With([](NavMeshBuildSettings& s) { s.agentClimb = 2.5f; }),
         With(
             [](NavMeshBuildSettings& s)
             {
                 // The climb has to stay strictly below the height. Floats from 1 to 2 are 2^-23
                 // (1/8388608) apart, so this is the largest float under 2.
                 s.agentClimb = 2.0f - 1.0f / 8388608.0f;
                 s.cellSize = 1.0f / 6.0f;
             })},
        {"manual tile size 8",
         With(
             [](NavMeshBuildSettings& s)
             {
                 s.manualTileSize = 1;
                 s.tileSize = 8;
             }),
         With(
             [](NavMeshBuildSettings& s)
             {
                 s.manualTileSize = 1;
                 // Manual tile sizes are clamped to 16 at the low end and 1024 at the high end: 8
                 // becomes 16 here and 5000 becomes 1024 in the next case.
                 s.tileSize = 16;
             })},
        {"manual tile size 5000",
         With(
             [](NavMeshBuildSettings& s)
             {
                 s.manualTileSize = 1;
                 s.tileSize = 5000;
             }),
         With(
             [](NavMeshBuildSettings& s)
             {
                 s.manualTileSize = 1;
                 s.tileSize = 1024;
             })},
        {"automatic tile size", With([](NavMeshBuildSettings& s) { s.tileSize = 40; }),
         With([](NavMeshBuildSettings&) {})},
        {"manual cell size 0.001",
         With(
             [](NavMeshBuildSettings& s)
             {
                 s.manualCellSize = 1;
                 s.cellSize = 0.001f;
             }),
         With(
             [](NavMeshBuildSettings& s)
             {
                 s.manualCellSize = 1;
                 // A manual cell size is kept but has a floor of 0.01.
                 s.cellSize = 0.01f;
             })},
        {"automatic cell size", With([](NavMeshBuildSettings& s) { s.cellSize = 3.0f; }),
         With([](NavMeshBuildSettings&) {})},
        {"slope -5", With([](NavMeshBuildSettings& s) { s.agentSlope = -5.0f; }),
         With([](NavMeshBuildSettings& s) { s.agentSlope = 0.0f; })},
        {"slope 75", With([](NavMeshBuildSettings& s) { s.agentSlope = 75.0f; }),
         With([](NavMeshBuildSettings& s) { s.agentSlope = 75.0f; })},
        {"fields it does not read",
         With(
             [](NavMeshBuildSettings& s)
             {
                 s.agentTypeID = 9;
                 s.ledgeDropHeight = 3;
                 s.maxJumpAcrossDistance = 4;
                 s.minRegionArea = -1;
                 s.accuratePlacement = 1;
             }),
         With(
             [](NavMeshBuildSettings& s)
             {
                 s.agentTypeID = 9;
                 s.ledgeDropHeight = 3;
                 s.maxJumpAcrossDistance = 4;
                 // Even a negative region area comes through unchanged, as validation leaves these
                 // five fields alone.
                 s.minRegionArea = -1;
                 s.accuratePlacement = 1;
             })},
    };
    for (const ValidationCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const NavMeshBuildSettings valid = ValidateNavMeshBuildSettings(c.input);
        // Compares the records byte for byte, so floats must match to the last bit. That is why
        // the expected values are written as the calculation, such as (0.05f + 0.05f) / 6.0f, and
        // not as rounded decimals.
        EXPECT_EQ(std::memcmp(&valid, &c.expected, sizeof(valid)), 0)
            << valid.agentRadius << " " << valid.agentClimb << " " << valid.cellSize << " " << valid.tileSize;
    }
}

TEST_F(NavMeshProjectSettingsTest, ResetGivesTheBuiltinAreasAndAgentType)
{
    EXPECT_STREQ(project->GetAreaName(0).c_str(), "Walkable");
    EXPECT_STREQ(project->GetAreaName(1).c_str(), "Not Walkable");
    EXPECT_EQ(project->GetAreaCost(2), 2.0f);
    EXPECT_EQ(project->GetAreaCost(31), 1.0f);
    // The constant has its top bit set, so the stored signed ID is negative; code must not take a
    // negative ID for a missing one.
    EXPECT_EQ(project->GetLastAgentTypeID(), int32_t(0xCB1AB31Fu));
    ASSERT_EQ(project->GetSettingsCount(), 1);
    EXPECT_EQ(project->GetSettingsByIndex(0)->agentClimb, 0.75f);
    EXPECT_STREQ(project->GetSettingNames()[0].c_str(), "Humanoid");
    EXPECT_EQ(project->GetSettingsByIndex(-1), nullptr);
    EXPECT_EQ(project->GetSettingsByIndex(1), nullptr) << "the count itself";

    // Capturing starts only now, so the count covers just the lookup below. Area indices run from
    // 0 to 31; 32 yields cost 0 and one logged message.
    LogCapture log;
    EXPECT_EQ(project->GetAreaCost(32), 0.0f);
    EXPECT_EQ(log.Count("Index out of bounds"), 1);
}

// Whatever the reader, the loaded settings get the built-in type in front, area 0's old name mended and
// a name for the first type; areas the stored list does not reach keep what they had.
TEST_F(NavMeshProjectSettingsTest, LoadingRepairsTheStoredSettingsInEveryReader)
{
    // Two records share ID 5 and differ only in radius, which lets the lookup by ID show which of
    // them it returns.
    NavMeshBuildSettings five;
    five.agentTypeID = 5;
    five.agentRadius = 0.3f;
    NavMeshBuildSettings twin = five;
    twin.agentRadius = 0.9f;
    for (const Reader reader : kReaders)
    {
        SCOPED_TRACE(int(reader));
        // Each reader starts from a new default object; otherwise values loaded by the previous
        // reader could satisfy the checks. The fixture's own TearDown destroys the last one.
        TearDown();
        SetUp();
        project->SetAreaCost(3, 7.0f);
        // Three areas are stored, indices 0 to 2, so the cost of 7 set on area 3 lies just beyond
        // them and has to survive.
        Read(reader, {{"Default", 1.0f}, {"Water", 3.0f}, {"", 4.0f}}, {five, twin}, {"", "Five"});
        EXPECT_STREQ(project->GetAreaName(0).c_str(), "Walkable");
        EXPECT_STREQ(project->GetAreaName(1).c_str(), "Water");
        EXPECT_EQ(project->GetAreaCost(2), 4.0f);
        EXPECT_EQ(project->GetAreaCost(3), 7.0f) << "past the stored list";
        EXPECT_EQ(project->GetLastAgentTypeID(), 1234);
        // Neither stored record has ID 0, so the built-in one is inserted in front: two stored
        // plus one makes three, with the pair moved to indices 1 and 2.
        ASSERT_EQ(project->GetSettingsCount(), 3);
        EXPECT_EQ(project->GetSettingsByIndex(0)->agentTypeID, 0);
        EXPECT_EQ(project->GetSettingsByIndex(0)->agentClimb, 0.75f);
        EXPECT_EQ(project->GetSettingsByIndex(1)->agentTypeID, 5);
        EXPECT_EQ(project->GetSettingsByID(5)->agentRadius, 0.3f) << "the first of two sharing an ID";
        // The blank first name is filled in place and nothing is inserted, so there are two names
        // for three settings. Code that indexes names by settings index has to allow for the
        // shorter list.
        ASSERT_EQ(project->GetSettingNames().size(), 2u) << "names are not shifted";
        EXPECT_STREQ(project->GetSettingNames()[0].c_str(), "Humanoid");
        EXPECT_STREQ(project->GetSettingNames()[1].c_str(), "Five");
    }
}

TEST_F(NavMeshProjectSettingsTest, OnlyTheExactOldNameIsMendedAndMissingListsGetTheirFirstEntry)
{
    for (const Reader reader : kReaders)
    {
        SCOPED_TRACE(int(reader));
        // The lower-case name differs from the old one only in case and must stay. The empty lists
        // each gain exactly one entry, the built-in type and its name.
        Read(reader, {{"default", 1.0f}}, {}, {});
        EXPECT_STREQ(project->GetAreaName(0).c_str(), "default");
        ASSERT_EQ(project->GetSettingsCount(), 1);
        EXPECT_EQ(project->GetSettingsByIndex(0)->agentClimb, 0.75f);
        ASSERT_EQ(project->GetSettingNames().size(), 1u);
        EXPECT_STREQ(project->GetSettingNames()[0].c_str(), "Humanoid");
    }
}

// Written with all 32 areas, the settings read back as they were; the type tree names every field.
TEST_F(NavMeshProjectSettingsTest, WritingAndTheTypeTreeCarryTheWholeSettings)
{
    // Changing the last area, index 31, shows that the whole area table is written, not only the
    // named entries at its start.
    project->SetAreaCost(31, 9.0f);
    project->AddSettings("Giant").agentTypeID = 8;
    dynamic_array<uint8_t> bytes = WriteObject(*project);
    // The copy is not reset to defaults, and the cost 9, ID 8 and name Giant are not default
    // values, so they can only come from the bytes.
    NavMeshProjectSettings* copy = NewProjectSettings();
    ReadObject(*copy, bytes);
    EXPECT_EQ(copy->GetAreaCost(31), 9.0f);
    EXPECT_STREQ(copy->GetAreaName(1).c_str(), "Not Walkable");
    ASSERT_EQ(copy->GetSettingsCount(), 2);
    EXPECT_EQ(copy->GetSettingsByIndex(1)->agentTypeID, 8);
    EXPECT_STREQ(copy->GetSettingNames()[1].c_str(), "Giant");

    TypeTree tree;
    BuildTypeTree(*project, tree);
    // Reads the same bytes into the already filled copy; a count still at two shows that loading
    // replaces the list and does not append to it.
    ReadObjectByTypeTree(*copy, tree, bytes);
    EXPECT_EQ(copy->GetSettingsCount(), 2);
    EXPECT_EQ(copy->GetAreaCost(31), 9.0f);
    // The fixture only destroys its own project object, so the copy is released here.
    Object::DestroyAndFree(copy);
}
