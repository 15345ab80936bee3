#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Tags/TagManager.h"
#include "Runtime/SceneGraph/Tests/TestEngineClasses.h"
#include "Runtime/SceneGraph/Tests/TestObjects.h"

#include <gtest/gtest.h>

namespace
{
class TagManagerTest : public testing::Test
{
protected:
    void SetUp() override { tags = NewObject<TagManager>(); }
    void TearDown() override { Object::DestroyAndFree(tags); }

    static TagManager::StringList List(std::initializer_list<const char*> names)
    {
        TagManager::StringList list;
        for (const char* name : names)
            list.push_back(core::string(name));
        return list;
    }
    static std::vector<std::string> Plain(const TagManager::StringList& list)
    {
        std::vector<std::string> result;
        for (const core::string& name : list)
            result.push_back(name.c_str());
        return result;
    }

    TagManager* tags = nullptr;
};

TEST_F(TagManagerTest, BuiltinTagsAndLayers)
{
    EXPECT_EQ(tags->TagFromName("Player"), 6);
    EXPECT_EQ(tags->TagFromName("MainCamera"), 5);
    EXPECT_EQ(tags->TagFromName("player"), -1);
    EXPECT_STREQ(tags->NameOfTag(4).c_str(), "");
    EXPECT_STREQ(tags->NameOfTag(7).c_str(), "GameController");
    EXPECT_STREQ(tags->NameOfLayer(2).c_str(), "Ignore Raycast");
    EXPECT_STREQ(tags->NameOfLayer(3).c_str(), "");
    ASSERT_EQ(tags->GetSortingLayers().size(), 1u);
    EXPECT_STREQ(tags->GetSortingLayers()[0].name.c_str(), "Default");

    LogCapture log;
    EXPECT_STREQ(tags->NameOfLayer(40).c_str(), "");
    EXPECT_TRUE(log.Contains("Layer index out of bounds", kLogModeError));
}

TEST_F(TagManagerTest, UserTagsRoundTrip)
{
    const TagManager::StringList stored = List({"Enemy", "", "Pickup"});
    tags->ReadSerializedData(&stored, nullptr, nullptr);
    EXPECT_EQ(tags->TagFromName("Enemy"), 20000);
    EXPECT_EQ(tags->TagFromName("Pickup"), 20002);

    TagManager::StringList written;
    tags->GetUserTagsForWrite(written, false);
    EXPECT_EQ(Plain(written), (std::vector<std::string>{"Enemy", "", "Pickup"}));
    written.clear();
    tags->GetUserTagsForWrite(written, true);
    EXPECT_EQ(Plain(written), (std::vector<std::string>{"Enemy", "Pickup"}));

    // Lists longer than the 10,001 values up to 30000 keep every tag.
    TagManager::StringList many;
    for (int i = 0; i < 10100; ++i)
        many.push_back(core::string(("T" + std::to_string(i)).c_str()));
    tags->ReadSerializedData(&many, nullptr, nullptr);
    written.clear();
    tags->GetUserTagsForWrite(written, false);
    EXPECT_EQ(written.size(), many.size());
    EXPECT_EQ(tags->TagFromName("T10099"), 30099);
}

TEST_F(TagManagerTest, DuplicatesKeepTheFirstRegistration)
{
    LogCapture log;
    const TagManager::StringList stored = List({"Player"});
    tags->ReadSerializedData(&stored, nullptr, nullptr);
    EXPECT_TRUE(log.Contains("Default GameObject Tag: Player already registered", kLogModeLog));
    EXPECT_EQ(tags->TagFromName("Player"), 6);
    EXPECT_STREQ(tags->NameOfTag(20000).c_str(), "Player");
    EXPECT_EQ(log.Entries()[0].instanceID, tags->GetInstanceID());
}

TEST_F(TagManagerTest, LayersOnlyNameTheUserRange)
{
    TagManager::StringList layers(32);
    layers[3] = "Ground";
    layers[9] = "Ground";
    layers[0] = "Renamed";
    tags->ReadSerializedData(nullptr, &layers, nullptr);
    EXPECT_STREQ(tags->NameOfLayer(3).c_str(), "");
    EXPECT_STREQ(tags->NameOfLayer(9).c_str(), "Ground");
    EXPECT_STREQ(tags->NameOfLayer(0).c_str(), "Default");

    const char* version1[24] = {};
    version1[2] = "Water2";
    tags->ReadVersion1UserLayers(version1);
    EXPECT_STREQ(tags->NameOfLayer(10).c_str(), "Water2");

    TagManager::StringList written;
    tags->GetLayerNames(written);
    EXPECT_EQ(written.size(), 32u);
}

TEST_F(TagManagerTest, SortingLayersGetADefault)
{
    TagManager::SortingLayerList sorting(2);
    sorting[0].name = "Back";
    sorting[0].uniqueID = 7;
    sorting[1].name = "Front";
    sorting[1].uniqueID = 9;
    tags->ReadSerializedData(nullptr, nullptr, &sorting);
    ASSERT_EQ(tags->GetSortingLayers().size(), 3u);
    EXPECT_STREQ(tags->GetSortingLayers()[0].name.c_str(), "Default");
    EXPECT_EQ(tags->GetDefaultSortingLayerIndex(), 0);

    TagManager::SortingLayerList withDefault(2);
    withDefault[0].uniqueID = 4;
    withDefault[1].uniqueID = 0;
    tags->ReadSerializedData(nullptr, nullptr, &withDefault);
    EXPECT_EQ(tags->GetSortingLayers().size(), 2u);
    EXPECT_EQ(tags->GetDefaultSortingLayerIndex(), 1);
}

TEST(NamedObject, NameIsCopiedOnChange)
{
    PreloadData* object = NewObject<PreloadData>();
    EXPECT_STREQ(object->GetName(), "");
    std::string name = "Level";
    object->SetName(name.c_str());
    name = "Other";
    EXPECT_STREQ(object->GetName(), "Level");
    Object::DestroyAndFree(object);
}
} // namespace
