/*
 * Feeds JSON sound descriptions to the parser and checks what it leaves behind. The first test
 * takes the bank bytes straight from the description's resources and works out where the second
 * bank starts. It then has ReadClips write the description into an in-memory serialized file and
 * load the clips from it, and holds their offsets and sizes against those computed positions. The
 * second test stops at the parser and looks at the error text alone.
 */
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Copies with memcpy because a bank may start at an odd position. Nothing checks the range, so the
// caller keeps at + 4 within the bytes; the value is read in the host's byte order.
uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The clips of the description, read back as the player reads them.
std::vector<AudioClip*> ReadClips(const DataDescription& description, const std::vector<int64_t>& ids)
{
    RegisterDataWriterTestTypes();
    std::vector<AudioClip*> clips;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    // An ASSERT macro returns without a value and so cannot stand in a function that returns a
    // vector. A failure here is recorded and the reading goes on.
    EXPECT_TRUE(WriteDataDescription(description, bytes));
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    EXPECT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    for (int64_t id : ids)
    {
        AudioClip* clip = static_cast<AudioClip*>(
            Object::CreateObjectOfType(AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
        bool found = false;
        EXPECT_TRUE(file->ReadObject(id, 0, false, nullptr, &found, *clip) && found) << id;
        // Added even when the read failed, so that clip i still belongs to ids[i] and to row i of
        // the caller's table.
        clips.push_back(clip);
    }
    // Released while bytes, from which the cache reader was made, is still alive. The clips
    // outlive the file and are the caller's to destroy.
    file->Release();
    return clips;
}
} // namespace

// Two tones append one bank each to the same resource file; each clip points at its own bank and
// describes its tone, and its other stored fields are as described.
TEST(SoundBuilderTest, TonesBecomeBanksInTheResourceFileThatTheirClipsPointAt)
{
    // Each clip omits fields that the other sets: Low leaves out preloading, High the load type
    // and compression format, so the table below covers defaults too (true, 0 and 0).
    const std::string json = R"({"objects": [
      {"localIdentifier": 3, "classID": 83, "className": "AudioClip", "sound": {"m_Name": "Low",
       "m_LoadType": 2, "m_CompressionFormat": 1, "resource": "tones.resS",
       "tone": {"frequency": 220, "seconds": 0.25, "rate": 22050, "channels": 2, "format": "wav"}}},
      {"localIdentifier": 4, "classID": 83, "className": "AudioClip", "sound": {"m_Name": "High",
       "m_PreloadAudioData": false, "resource": "tones.resS",
       "tone": {"frequency": 880, "seconds": 0.5, "rate": 44100, "channels": 1, "format": "ogg"}}}]})";
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(json, description, error)) << error;
    ASSERT_EQ(description.resources.size(), 1u);
    const std::vector<uint8_t>& file = description.resources["tones.resS"];
    // A bank: "PLSB", version 1, one member right after its table; a WAV member then the Ogg one.
    ASSERT_GE(file.size(), 64u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "PLSB");
    EXPECT_EQ(ReadU32(file, 4), 1u);
    EXPECT_EQ(ReadU32(file, 8), 1u);
    // The member starts at 20: tag, version and count take 12 bytes, and the single table entry of
    // offset and size takes 8.
    EXPECT_EQ(ReadU32(file, 12), 20u);
    const uint32_t wavSize = ReadU32(file, 16);
    EXPECT_EQ(std::string(file.begin() + 20, file.begin() + 24), "RIFF");
    // 5512.5 frames round to 5513, of two 16-bit samples each.
    EXPECT_EQ(wavSize, 44u + 5513u * 2u * 2u);
    // No padding lies between the banks: 44 + 5513 * 4 = 22096 bytes of WAV put the second at
    // 22116.
    const size_t second = 20 + wavSize;
    EXPECT_EQ(
        std::string(file.begin() + static_cast<long>(second), file.begin() + static_cast<long>(second) + 4),
        "PLSB");
    EXPECT_EQ(std::string(file.begin() + static_cast<long>(second) + 20,
                          file.begin() + static_cast<long>(second) + 24),
              "OggS");
    // The Ogg size is not predicted; it must only end the bank exactly at the end of the file.
    EXPECT_EQ(second + 20 + ReadU32(file, second + 16), file.size());

    const std::vector<AudioClip*> clips = ReadClips(description, {3, 4});
    // Offsets and sizes cover whole banks, tables included, so Low's size is 22116 and not the
    // 22096 of its WAV.
    const struct
    {
        const char* name;
        uint64_t offset, size;
        int channels, frequency, loadType, format;
        float length;
        bool preload;
    } expected[] = {{"Low", 0, second, 2, 22050, 2, 1, 0.25f, true},
                    {"High", second, file.size() - second, 1, 44100, 0, 0, 0.5f, false}};
    for (size_t i = 0; i < clips.size(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(clips[i]->GetName(), e.name);
        EXPECT_STREQ(clips[i]->GetResource().m_Source.c_str(), "tones.resS");
        EXPECT_EQ(clips[i]->GetResource().m_Offset, e.offset);
        EXPECT_EQ(clips[i]->GetResource().m_Size, e.size);
        EXPECT_EQ(clips[i]->GetChannels(), e.channels);
        EXPECT_EQ(clips[i]->GetFrequency(), e.frequency);
        // Exact on purpose: Low's 5513 frames would last 0.250023 seconds, so the stored length
        // has to be the described 0.25.
        EXPECT_EQ(clips[i]->GetLengthSec(), e.length);
        EXPECT_EQ(clips[i]->GetLoadType(), e.loadType);
        EXPECT_EQ(clips[i]->GetCompressionFormat(), e.format);
        EXPECT_EQ(clips[i]->GetPreloadAudioData(), e.preload);
        Object::DestroyAndFree(clips[i]);
    }
}

TEST(SoundBuilderTest, ATonesSettingsAreChecked)
{
    // A null error means that the wording is left open and only its beginning is checked.
    const struct
    {
        const char* sound;
        const char* error;
    } cases[] = {
        {R"({"resource": "a.resS", "tone": {"format": "mp3"}})",
         "sound: the tone's format is \"wav\" or \"ogg\""},
        {R"({"resource": "a.resS", "tone": {"seconds": 0}})",
         "sound: a tone needs a frequency and up to 600 seconds at 8000 to 192000 Hz in 1 to 8 channels"},
        {R"({"tone": {}})", "sound: a tone is an object and needs a \"resource\" file name"},
        {R"({"m_Channels": "two"})", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sound);
        DataDescription description;
        std::string error;
        const std::string json = std::string(R"({"objects": [{"localIdentifier": 3, "classID": 83, )") +
                                 R"("className": "AudioClip", "sound": )" + c.sound + "}]}";
        EXPECT_FALSE(ParseDataDescription(json, description, error));
        // With position 0, rfind can match at the start or not at all, which makes it a test for a
        // prefix.
        if (c.error != nullptr)
            EXPECT_EQ(error, std::string("object 3: ") + c.error);
        else
            EXPECT_EQ(error.rfind("object 3: sound: ", 0), 0u) << error;
    }
}
