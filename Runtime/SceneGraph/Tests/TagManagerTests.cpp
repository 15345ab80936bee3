/*
 * Checks how TagManager maps names to tag and layer numbers and how its data survives loading and
 * writing. ByteFixture builds a stream by hand, Read loads it into the fixture's tags object, and
 * the tests compare lookups or the bytes that WriteObject returns. The stream has a fixed order:
 * user tags, all layer names, then sorting layers as pairs of name and ID. Further cases read
 * through a type tree, including one with an older layout. The closing NamedObject tests use
 * PreloadData to check how a name is kept and stored.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Tags/TagManager.h"
#include "Runtime/SceneGraph/Tests/TestEngineClasses.h"
#include "Runtime/SceneGraph/Tests/TestObjects.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Copies into a std::vector, which EXPECT_EQ can compare and print element by element.
std::vector<uint8_t> Plain(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

typedef std::vector<std::pair<int, const char*>> LayerNames;

// The 32 layer names as stored: only the given entries named.
ByteFixture& Layers(ByteFixture& fixture, const LayerNames& named)
{
    // The count is followed by exactly that many strings. An unnamed layer still gets its string,
    // because leaving one out would shift the names after it to lower layers.
    fixture.U32(kLayerCount);
    for (int i = 0; i < static_cast<int>(kLayerCount); ++i)
    {
        const char* name = "";
        // The search does not stop at a match, so the last entry wins when an index is repeated;
        // an index outside the layer range is never written.
        for (const auto& [index, text] : named)
        {
            if (index == i)
                name = text;
        }
        fixture.String(name);
    }
    // Handing the fixture back lets callers chain the sorting layers onto the same stream.
    return fixture;
}

// What WriteObject is expected to give for the built-in range. Index 3 is left out because that
// layer has no name and a stored one is ignored.
const LayerNames kBuiltinLayerNames = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};

class TagManagerTest : public testing::Test
{
protected:
    void SetUp() override { tags = NewObject<TagManager>(); }
    void TearDown() override { Object::DestroyAndFree(tags); }

    // The flag must match the byte order the fixture was built with. Otherwise a count of 32,
    // bytes 00 00 00 20 in big-endian order, would be read as 536,870,912.
    void Read(ByteFixture& fixture, bool bigEndian = false)
    {
        if (bigEndian)
            ReadObject<BlockReadTransferSwapped>(*tags, fixture.bytes, kSwapEndianess);
        else
            ReadObject(*tags, fixture.bytes);
    }
    // Renders each entry as name:ID, so that one comparison covers names, IDs and order; Back with
    // ID 7 becomes "Back:7".
    std::vector<std::string> SortingLayers() const
    {
        std::vector<std::string> names;
        for (const SortingLayerEntry& entry : tags->GetSortingLayers())
            names.push_back(std::string(entry.name.c_str()) + ":" + std::to_string(entry.uniqueID));
        return names;
    }

    TagManager* tags = nullptr;
};

TEST_F(TagManagerTest, BuiltinTagsAndLayers)
{
    EXPECT_EQ(tags->TagFromName("Player"), 6);
    EXPECT_EQ(tags->TagFromName("MainCamera"), 5);
    // Lookup is case-sensitive, and an unknown name gives -1.
    EXPECT_EQ(tags->TagFromName("player"), -1);
    EXPECT_STREQ(tags->NameOfTag(4).c_str(), "");
    EXPECT_STREQ(tags->NameOfTag(7).c_str(), "GameController");
    EXPECT_STREQ(tags->NameOfLayer(2).c_str(), "Ignore Raycast");
    EXPECT_STREQ(tags->NameOfLayer(3).c_str(), "");
    EXPECT_EQ(SortingLayers(), (std::vector<std::string>{"Default:0"}));

    LogCapture log;
    // 40 lies past the last layer, 31: the call logs an error and still returns a string.
    EXPECT_STREQ(tags->NameOfLayer(40).c_str(), "");
    EXPECT_TRUE(log.Contains("Layer index out of bounds", kLogModeError));
}

TEST_F(TagManagerTest, StoredTagsLayersAndSortingLayersLoadInBothByteOrders)
{
    // Both passes load into the same object, so the second also shows that the user tags are
    // replaced and not appended: Enemy is 20000 again.
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        ByteFixture stored(bigEndian);
        stored.StringList({"Enemy", "Pickup"});
        // Entries of the built-in range never rename a built-in layer.
        Layers(stored, {{0, "Renamed"}, {3, "Ground"}, {9, "Ground"}});
        // Two entries, each a name followed by its ID.
        stored.U32(2).String("Back").U32(7).String("Front").U32(9);
        Read(stored, bigEndian);

        // User tags are numbered by position from 20000, so the second one, Pickup, is 20001.
        EXPECT_EQ(tags->TagFromName("Enemy"), 20000);
        EXPECT_EQ(tags->TagFromName("Pickup"), 20001);
        EXPECT_STREQ(tags->NameOfTag(20001).c_str(), "Pickup");
        EXPECT_EQ(tags->TagFromName("Player"), 6);
        EXPECT_STREQ(tags->NameOfLayer(0).c_str(), "Default");
        EXPECT_STREQ(tags->NameOfLayer(3).c_str(), "");
        EXPECT_STREQ(tags->NameOfLayer(9).c_str(), "Ground");
        // Without an entry of ID 0 the default sorting layer goes in front.
        EXPECT_EQ(SortingLayers(), (std::vector<std::string>{"Default:0", "Back:7", "Front:9"}));
        EXPECT_EQ(tags->GetDefaultSortingLayerIndex(), 0);

        // Written back: the user tags, all 32 layer names and every sorting layer.
        ByteFixture expected(false);
        expected.StringList({"Enemy", "Pickup"});
        // Of the three stored layer names only the one for layer 9 comes back; those for 0 and 3
        // were ignored on loading.
        LayerNames layers = kBuiltinLayerNames;
        layers.push_back({9, "Ground"});
        Layers(expected, layers);
        // The count is 3, not the 2 that were stored, since the default layer added on loading is
        // written too.
        expected.U32(3).String("Default").U32(0).String("Back").U32(7).String("Front").U32(9);
        EXPECT_EQ(Plain(WriteObject(*tags)), Plain(expected.bytes));
    }
}

TEST_F(TagManagerTest, ReadingStartsFromTheDefaults)
{
    ByteFixture first(false);
    Layers(first.StringList({"Enemy"}), {{12, "Sky"}}).U32(0);
    Read(first);
    ByteFixture second(false);
    // The entry with ID 0 is deliberately second, to tell a search by ID from an assumption that
    // the default comes first.
    Layers(second.StringList({}), {}).U32(2).String("Back").U32(4).String("Mid").U32(0);
    Read(second);
    // The second load lists neither Enemy nor Sky, so both are gone, while the built-in Water is
    // back without being stored.
    EXPECT_EQ(tags->TagFromName("Enemy"), -1);
    EXPECT_STREQ(tags->NameOfLayer(12).c_str(), "");
    EXPECT_STREQ(tags->NameOfLayer(4).c_str(), "Water");
    // An entry with ID 0 exists, so none is added in front and the stored order stays.
    EXPECT_EQ(SortingLayers(), (std::vector<std::string>{"Back:4", "Mid:0"}));
    EXPECT_EQ(tags->GetDefaultSortingLayerIndex(), 1);
}

TEST_F(TagManagerTest, EmptyUserTagsAreLeftOutOnlyWhenWritingAFile)
{
    ByteFixture stored(false);
    Layers(stored.StringList({"Enemy", "", "Pickup"}), {}).U32(0);
    Read(stored);
    // The empty tag still takes number 20001, which moves Pickup to 20002.
    EXPECT_EQ(tags->TagFromName("Pickup"), 20002);

    ByteFixture all(false);
    all.StringList({"Enemy", "", "Pickup"});
    ByteFixture named(false);
    named.StringList({"Enemy", "Pickup"});
    const dynamic_array<uint8_t> plain = WriteObject(*tags);
    const dynamic_array<uint8_t> forFile = WriteObject(*tags, kReadWriteFromSerializedFile);
    // The two outputs differ only in their tag lists, so the difference in total size must equal
    // that between the two lists alone.
    EXPECT_EQ(Plain(plain).size() - Plain(forFile).size(), all.bytes.size() - named.bytes.size());
    // The tags open the stream, so each list can be compared with the start of its output.
    EXPECT_TRUE(std::equal(all.bytes.begin(), all.bytes.end(), plain.begin()));
    EXPECT_TRUE(std::equal(named.bytes.begin(), named.bytes.end(), forFile.begin()));
}

TEST_F(TagManagerTest, TagsPastTheValueRangeSurviveARewrite)
{
    // 10,100 tags run past 30000; reading numbers them by position, so writing keeps every one.
    ByteFixture stored(false);
    // The count is written by hand because the strings are generated one at a time; it has to
    // match the loop below.
    stored.U32(10100);
    for (int i = 0; i < 10100; ++i)
        stored.String(("T" + std::to_string(i)).c_str());
    Layers(stored, {}).U32(0);
    Read(stored);
    // Position 10099 counted from 20000 gives 30099.
    EXPECT_EQ(tags->TagFromName("T10099"), 30099);
    dynamic_array<uint8_t> written = WriteObject(*tags);
    // A fresh object knows only what the written bytes hold, so the tag cannot be left over from
    // the first load.
    TagManager* copy = NewObject<TagManager>();
    ReadObject(*copy, written);
    EXPECT_EQ(copy->TagFromName("T10099"), 30099);
    Object::DestroyAndFree(copy);
}

TEST_F(TagManagerTest, RepeatedNamesKeepTheFirstRegistration)
{
    LogCapture log;
    ByteFixture stored(false);
    Layers(stored.StringList({"Player"}), {{9, "Water"}}).U32(0);
    Read(stored);
    EXPECT_TRUE(log.Contains("Default GameObject Tag: Player already registered", kLogModeLog));
    EXPECT_TRUE(log.Contains("Default GameObject BitMask: Water already registered", kLogModeLog));
    // The message carries the manager's instance ID as its context object.
    EXPECT_EQ(log.Entries()[0].instanceID, tags->GetInstanceID());
    // The name leads to the built-in tag 6, yet number 20000 still answers with the same name: two
    // numbers share it, and lookup by name gives the first.
    EXPECT_EQ(tags->TagFromName("Player"), 6);
    EXPECT_STREQ(tags->NameOfTag(20000).c_str(), "Player");
    EXPECT_STREQ(tags->NameOfLayer(9).c_str(), "Water");
}

TEST_F(TagManagerTest, TypeTreeHasVersionTwoAndItsThreeFields)
{
    TypeTree tree;
    BuildTypeTree(*tags, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "TagManager");
    EXPECT_EQ(root.GetNode().m_Version, 2);
    std::vector<std::string> fields;
    // Next moves between siblings, so the loop sees the top-level fields in stored order and does
    // not descend into them.
    for (TypeTreeIterator c = root.Children(); !c.IsNull(); c = c.Next())
        fields.push_back(std::string(c.Name()) + ":" + c.Type());
    EXPECT_EQ(fields, (std::vector<std::string>{"tags:vector", "layers:vector", "m_SortingLayers:vector"}));
    EXPECT_STREQ(root.FindPath("tags.Array.data").Type(), "string");
    const TypeTreeIterator entry = root.FindPath("m_SortingLayers.Array.data");
    EXPECT_STREQ(entry.Type(), "SortingLayerEntry");
    EXPECT_STREQ(entry.FindPath("name").Type(), "string");
    EXPECT_STREQ(entry.FindPath("uniqueID").Type(), "unsigned int");
    EXPECT_EQ(entry.FindPath("uniqueID").GetNode().m_ByteSize, 4);
    // No sibling follows, so an entry consists of the name and the ID.
    EXPECT_TRUE(entry.FindPath("uniqueID").Next().IsNull());
}

// The oldest stored layout: one field per layer and no sorting layers.
struct Version1Layout
{
    // The tree's root gets the name of the current class, so the old data passes for a TagManager.
    static const char* GetTypeString() { return "TagManager"; }
    dynamic_array<core::string> tags = dynamic_array<core::string>(kMemTempAlloc);
    core::string layers[kLayerCount];

    template <class T>
    void Transfer(T& transfer)
    {
        // Marks the tree as version 1, where the current class writes 2; this sets the old layout
        // apart when it is read.
        transfer.SetVersion(1);
        transfer.Transfer(tags, "tags");
        char name[32];
        for (uint32_t i = 0; i < kLayerCount; ++i)
        {
            // The number is the layer's index among all layers, so the user fields do not start
            // again at 0. With two digits the longer form takes 17 bytes including the terminator,
            // well within the buffer.
            std::snprintf(name, sizeof(name), i < kFirstUserLayer ? "Builtin Layer %u" : "User Layer %u", i);
            transfer.Transfer(layers[i], name);
        }
    }
};

TEST_F(TagManagerTest, VersionOneDataNamesOnlyUserLayers)
{
    Version1Layout old;
    old.tags.push_back(core::string("Enemy"));
    // Lies in the built-in range, so the read below has to ignore it.
    old.layers[1] = "Renamed";
    old.layers[10] = "Sky";
    TypeTree tree;
    // Fills tree with the description of exactly these bytes; the two have to be used together.
    dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);

    ReadObjectByTypeTree(*tags, tree, bytes);
    EXPECT_EQ(tags->TagFromName("Enemy"), 20000);
    EXPECT_STREQ(tags->NameOfLayer(1).c_str(), "TransparentFX");
    EXPECT_STREQ(tags->NameOfLayer(10).c_str(), "Sky");
    EXPECT_STREQ(tags->NameOfLayer(11).c_str(), "");
    // The old layout has no sorting layers, which leaves the default one alone.
    EXPECT_EQ(SortingLayers(), (std::vector<std::string>{"Default:0"}));
}

TEST_F(TagManagerTest, CurrentLayoutReadsByItsTypeTree)
{
    ByteFixture stored(false);
    Layers(stored.StringList({"Enemy"}), {{20, "Sky"}}).U32(1).String("Back").U32(3);
    Read(stored);
    dynamic_array<uint8_t> bytes = WriteObject(*tags);
    TagManager* copy = NewObject<TagManager>();
    // Takes the layout from tags, the object that wrote the bytes, instead of from a ready-made
    // tree.
    ReadObjectByTypeTree(*copy, *tags, bytes);
    EXPECT_EQ(copy->TagFromName("Enemy"), 20000);
    EXPECT_STREQ(copy->NameOfLayer(20).c_str(), "Sky");
    // Back and the default layer that loading put in front of it.
    EXPECT_EQ(copy->GetSortingLayers().size(), 2u);
    EXPECT_EQ(copy->GetDefaultSortingLayerIndex(), 0);
    Object::DestroyAndFree(copy);
}

TEST(NamedObject, NameIsCopiedOnChange)
{
    PreloadData* object = NewObject<PreloadData>();
    EXPECT_STREQ(object->GetName(), "");
    std::string name = "Level";
    object->SetName(name.c_str());
    // Changes the caller's buffer after SetName; an object that had kept the pointer could not be
    // relied on to still answer "Level".
    name = "Other";
    EXPECT_STREQ(object->GetName(), "Level");
    Object::DestroyAndFree(object);
}

TEST(NamedObject, NameIsStoredAsAString)
{
    PreloadData* object = NewObject<PreloadData>();
    object->SetName("Level");
    ByteFixture expected(false);
    expected.String("Level");
    dynamic_array<uint8_t> bytes = WriteObject(*object);
    EXPECT_EQ(Plain(bytes), Plain(expected.bytes));

    TypeTree tree;
    BuildTypeTree(*object, tree);
    const TypeTreeIterator field = tree.Root().Children();
    EXPECT_STREQ(field.Name(), "m_Name");
    EXPECT_STREQ(field.Type(), "string");
    // The two alignment flags are masked out, so only the remaining flags are compared.
    EXPECT_EQ(field.GetNode().m_MetaFlag & ~uint32_t(kMetaAlignAfter | kMetaChildAligned), kMetaHideInEditor);
    EXPECT_STREQ(field.FindPath("Array.data").Type(), "char");
    // The name is the only stored field; the assets vector of PreloadData is not part of the data.
    EXPECT_TRUE(field.Next().IsNull());

    // The passes read the name from the written bytes, from a byte-swapped stream and through the
    // type tree; each uses a new object, so a name cannot carry over.
    for (int reader = 0; reader < 3; ++reader)
    {
        SCOPED_TRACE(reader);
        PreloadData* copy = NewObject<PreloadData>();
        ByteFixture swapped(true);
        swapped.String("Level");
        if (reader == 0)
            ReadObject(*copy, bytes);
        else if (reader == 1)
            ReadObject<BlockReadTransferSwapped>(*copy, swapped.bytes, kSwapEndianess);
        else
            ReadObjectByTypeTree(*copy, tree, bytes);
        EXPECT_STREQ(copy->GetName(), "Level");
        Object::DestroyAndFree(copy);
    }
    Object::DestroyAndFree(object);
}
} // namespace
