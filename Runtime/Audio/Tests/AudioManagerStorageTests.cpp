#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"
#include "Tools/DataWriter/DataDescription.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// The manager's stored form as the data writer writes it from the sample's description, read back by
// its type tree; a copy cut short is refused by the reader.

namespace
{
std::string SampleManagersWithChangedAudio()
{
    std::ifstream file(std::string(PLIMO_SAMPLE_DESCRIPTIONS) + "/globalgamemanagers.json");
    std::stringstream text;
    text << file.rdbuf();
    std::string json = text.str();
    const auto replace = [&json](const std::string& from, const std::string& to)
    {
        const size_t at = json.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        json.replace(at, from.size(), to);
    };
    replace("\"name\": \"m_SpatializerPlugin\",\n     \"type\": \"string\",\n     \"value\": \"\"",
            "\"name\": \"m_SpatializerPlugin\",\n     \"type\": \"string\",\n     \"value\": \"Room\"");
    replace("\"name\": \"m_VirtualVoiceCount\",\n     \"type\": \"int\",\n     \"value\": 512",
            "\"name\": \"m_VirtualVoiceCount\",\n     \"type\": \"int\",\n     \"value\": 100");
    replace("\"name\": \"Rolloff Scale\",\n     \"type\": \"float\",\n     \"value\": 1.0",
            "\"name\": \"Rolloff Scale\",\n     \"type\": \"float\",\n     \"value\": 2.5");
    return json;
}

const DescribedObject* FindAudioManager(const DataDescription& description)
{
    for (const DescribedObject& object : description.objects)
        if (object.classID == 11)
            return &object;
    return nullptr;
}

// Reads the bytes by the tree into a fresh manager; false when the reader ran past what is there.
bool ReadInto(AudioManager& manager, const TypeTree& tree, const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cacher(data);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, data.size(), 0, kMemDefault);
    TransferObjectData(manager, transfer);
    transfer.EndReading();
    return !transfer.HasError();
}

AudioManager& NewManager()
{
    return *static_cast<AudioManager*>(Object::CreateObjectOfType(AudioManager::GetClassTypeRecord(), 0, kMemBaseObject));
}
} // namespace

TEST(AudioManagerStorage, TheDataWritersFormReadsBackAndAShortCopyIsRefused)
{
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(SampleManagersWithChangedAudio(), description, error)) << error;
    const DescribedObject* stored = FindAudioManager(description);
    ASSERT_NE(stored, nullptr);
    TypeTree tree(kMemTypeTree);
    BuildDescribedTypeTree(*stored, tree);
    const std::vector<uint8_t> bytes = WriteDescribedObject(*stored);
    // Five floats and ints after the volume, two strings ("Room" padded to 4), two bools padded to 4.
    EXPECT_EQ(bytes.size(), 3u * 4u + 5u * 4u + (4u + 4u) + 4u + 4u);

    AudioManager& manager = NewManager();
    ASSERT_TRUE(ReadInto(manager, tree, bytes));
    EXPECT_EQ(manager.GetRolloffScale(), 2.5f);
    EXPECT_EQ(manager.GetRequestedConfiguration().virtualVoiceCount, 100);
    EXPECT_EQ(manager.GetRequestedConfiguration().speakerMode, 2);
    EXPECT_EQ(manager.GetSpatializerPlugin(), "Room");
    EXPECT_EQ(manager.GetAmbisonicDecoderPlugin(), "");
    EXPECT_FALSE(manager.IsAudioDisabled());
    EXPECT_TRUE(manager.GetVirtualizeEffects());

    // Cut inside the first string: its length asks for more than is there.
    AudioManager& damaged = NewManager();
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 34);
    EXPECT_FALSE(ReadInto(damaged, tree, cut));
    Object::DestroyAndFree(&manager);
    Object::DestroyAndFree(&damaged);
}
