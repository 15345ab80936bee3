/*
 * Builds an audio mixer from JSON, writes it, reads it back and checks the flat constant together
 * with the group and snapshot assets made from the same entry. ReadBack holds the written bytes,
 * the open file and the objects read from it for the length of a test, and Value looks up a
 * parameter in a snapshot by the index that the groups and effects store. The remaining tests
 * check that one description gives identical bytes twice, and that faulty descriptions are refused
 * with a reason that starts with the object's identifier.
 */
#include "Runtime/Audio/Mixer/AudioMixerConstant.h"
#include "Runtime/Audio/Mixer/AudioMixerGroup.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A master with "Music" below it and "Voice" below "Music"; a send from the voice into a ducking unit on
// the music, an echo plug-in used twice, a kit unit, and the two snapshots.
const char* const kMixerObjects = R"(
  {"localIdentifier": 700, "classID": 240, "className": "AudioMixer", "audioMixer": {
    "name": "Mix", "suspendThreshold": -60, "enableSuspend": false, "updateMode": 1,
    "outputGroup": {"fileID": 0, "pathID": 900},
    "groups": [
      {"name": "Master", "localIdentifier": 701},
      {"name": "Music", "parent": "Master", "localIdentifier": 702, "volume": -6, "mute": true},
      {"name": "Voice", "parent": "Music", "localIdentifier": 703, "pitch": 1.5, "solo": true,
       "bypassEffects": true, "guid": [1, 2, 3, 4]}],
    "effects": [
      {"name": "Duck", "group": "Music", "kind": "duckVolume",
       "parameters": [{"name": "Threshold", "value": -20}, {"name": "Ratio", "value": 4}]},
      {"name": "ToDuck", "group": "Voice", "kind": "send", "sendTarget": "Duck", "wet": -3},
      {"group": "Music", "plugin": "Echo", "wet": -10, "bypass": true},
      {"group": "Voice", "plugin": "Chorus", "sideChainTarget": true},
      {"group": "Music", "plugin": "Echo"},
      {"group": "Master", "kind": 2}],
    "snapshots": [
      {"name": "Normal", "localIdentifier": 710},
      {"name": "Quiet", "localIdentifier": 711, "values": {"Music/volume": -20, "Duck/Ratio": 8},
       "transitions": {"Music/volume": 1, "ToDuck/wet": 5}}],
    "startSnapshot": "Quiet",
    "exposed": [{"name": "MusicVolume", "parameter": "Music/volume"}]}})";

// Takes the text between the brackets of the objects list, so a caller may pass one object or
// several separated by commas.
std::string Description(const std::string& objects)
{
    return R"({"objects": [)" + objects + "]}";
}

// Owns all that a test reads: the references Read returns stay valid until this object goes out of
// scope. Nothing else may destroy those objects, since the destructor does it.
class ReadBack
{
public:
    explicit ReadBack(const DataDescription& description)
    {
        // Uses EXPECT throughout, because Google Test's ASSERT macros return from the function and
        // cannot be used in a constructor. A failed write is therefore reported and the open is
        // still tried.
        RegisterDataWriterTestTypes();
        EXPECT_TRUE(WriteDataDescription(description, m_Bytes));
        m_File = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
        MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(m_Bytes);
        EXPECT_EQ(m_File->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    }
    ~ReadBack()
    {
        // The objects go before the file is released, and the byte array, being a member, is
        // destroyed only after this body has run.
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
        m_File->Release();
    }
    template <typename T>
    T& Read(int64_t id)
    {
        T* object = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
        // Stored before the read, so the destructor also frees an object whose read fails.
        m_Objects.push_back(object);
        bool found = false;
        // A failed read is reported with the identifier, but the test goes on and gets the object
        // in whatever state the read left it.
        EXPECT_TRUE(m_File->ReadObject(id, 0, false, nullptr, &found, *object) && found) << id;
        return *object;
    }

private:
    dynamic_array<uint8_t> m_Bytes{kMemSerialization};
    LoadedSerializedFile* m_File = nullptr;
    // Filled by Read only. Reading one identifier twice adds two separate objects.
    std::vector<Object*> m_Objects;
};

// Groups and effects hold indices, not numbers: a volume or pitch is found by taking the index
// from the group and looking it up in the values of the wanted snapshot. Neither index is checked
// here, so kMixerNoIndex must not be passed.
float Value(const AudioMixerConstant& c, uint32_t snapshot, uint32_t index)
{
    return c.snapshots[snapshot].values[index];
}
} // namespace

TEST(AudioMixerBuilder, GroupsEffectsAndSnapshotsBecomeTheConstantAndItsAssets)
{
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(Description(kMixerObjects), description, error)) << error;
    // One described entry grows into six objects: the mixer itself, an asset for each of the three
    // groups and one for each of the two snapshots.
    ASSERT_EQ(description.objects.size(), 6u);
    ReadBack file(description);
    // Starts after the file has been written and opened, so the emptiness checked below speaks for
    // the reading of the mixer alone.
    LogCapture capture;
    AudioMixer& mixer = file.Read<AudioMixer>(700);
    EXPECT_TRUE(capture.Entries().empty());
    EXPECT_STREQ(mixer.GetName(), "Mix");
    EXPECT_EQ(mixer.GetSuspendThreshold(), -60.0f);
    EXPECT_FALSE(mixer.GetEnableSuspend());
    EXPECT_EQ(mixer.GetUpdateMode(), 1);
    EXPECT_EQ(mixer.GetSnapshots().size(), 2u);
    const AudioMixerConstant* constant = mixer.GetMixerConstant();
    ASSERT_NE(constant, nullptr);
    const AudioMixerConstant& c = *constant;

    ASSERT_EQ(c.groupCount, 3u);
    // Parents are indices into the same group array, with -1 for the master. Voice names Music,
    // which is group 1.
    EXPECT_EQ(c.groups[0].parentConstantIndex, -1);
    EXPECT_EQ(c.groups[2].parentConstantIndex, 1);
    EXPECT_TRUE(c.groups[1].mute && !c.groups[1].solo);
    EXPECT_TRUE(c.groups[2].solo && c.groups[2].bypassEffects);
    // Snapshot 0 has no values of its own and takes the described -6. Snapshot 1 overrides it with
    // -20, while the master's volume, described nowhere, is 0.
    EXPECT_EQ(Value(c, 0, c.groups[1].volumeIndex), -6.0f);
    EXPECT_EQ(Value(c, 1, c.groups[1].volumeIndex), -20.0f);
    EXPECT_EQ(Value(c, 1, c.groups[0].volumeIndex), 0.0f);
    EXPECT_EQ(Value(c, 0, c.groups[2].pitchIndex), 1.5f);
    EXPECT_EQ(Value(c, 0, c.groups[0].pitchIndex), 1.0f);
    // The names are read one after another from a single buffer in the order of the groups.
    MixerNameReader names(c.groupNameBuffer.Get(), c.groupNameBufferLength);
    for (const char* name : {"Master", "Music", "Voice"})
        EXPECT_STREQ(names.Next(), name);

    ASSERT_EQ(c.effectCount, 6u);
    const EffectConstant* e = c.effects.Get();
    EXPECT_EQ(e[0].type, kMixerEffectDuckVolume);
    // The ducking unit describes no wet level, so it has no value index for one. Looking it up
    // through Value would read outside the snapshot.
    EXPECT_EQ(e[0].wetMixLevelIndex, kMixerNoIndex);
    ASSERT_EQ(e[0].parameterCount, 2u);
    // Ratio is the second parameter described, hence index 1. It is 4 by the effect's own value
    // and 8 in the snapshot that names "Duck/Ratio".
    EXPECT_EQ(Value(c, 0, e[0].parameterIndices[1]), 4.0f);
    EXPECT_EQ(Value(c, 1, e[0].parameterIndices[1]), 8.0f);
    EXPECT_EQ(e[1].type, kMixerEffectSend);
    // The target is given by the effect's name and stored as its position in the effect list,
    // where Duck comes first.
    EXPECT_EQ(e[1].sendTargetEffectIndex, 0u);
    EXPECT_EQ(e[1].groupConstantIndex, 2u);
    EXPECT_EQ(Value(c, 0, e[1].wetMixLevelIndex), -3.0f);
    EXPECT_TRUE(e[2].bypass);
    // The effects of one group chain in their order.
    EXPECT_EQ(e[0].prevEffectIndex, kMixerNoIndex);
    // Music holds effects 0, 2 and 4 and Voice holds 1 and 3. Each link skips the effects of other
    // groups that are listed in between.
    EXPECT_EQ(e[2].prevEffectIndex, 0u);
    EXPECT_EQ(e[4].prevEffectIndex, 2u);
    EXPECT_EQ(e[3].prevEffectIndex, 1u);
    // A kind given as a number is stored as that number.
    EXPECT_EQ(e[5].type, 2);
    // A plug-in named twice is one name of the buffer.
    EXPECT_EQ(e[2].type, 1000);
    // Plug-in types start at 1000, above the range of 1 to 999 that a numeric kind may use, as the
    // refusals below show. Both echoes share the first number.
    EXPECT_EQ(e[4].type, 1000);
    EXPECT_STREQ(GetPluginEffectName(c, e[3].type), "Chorus");
    // Two names with their terminating zeros: "Echo" takes 5 bytes and "Chorus" 7. Storing the
    // repeated echo again would make it 17.
    EXPECT_EQ(c.pluginEffectNameBufferLength, 12u);
    // The ducking unit and the plug-in that listens to a side chain.
    EXPECT_EQ(c.numSideChainBuffers, 2u);

    ASSERT_EQ(c.snapshotCount, 2u);
    EXPECT_EQ(FindSnapshotByName(c, "Quiet"), 1);
    ASSERT_EQ(c.snapshots[1].transitionCount, 2u);
    // A transition names its parameter by the same value index the group or effect uses, so
    // "Music/volume" and "ToDuck/wet" can be compared with those fields directly.
    EXPECT_EQ(c.snapshots[1].transitionIndices[0], c.groups[1].volumeIndex);
    EXPECT_EQ(c.snapshots[1].transitionTypes[0], 1u);
    EXPECT_EQ(c.snapshots[1].transitionIndices[1], e[1].wetMixLevelIndex);
    EXPECT_EQ(c.snapshots[1].transitionTypes[1], 5u);
    EXPECT_EQ(c.snapshots[0].transitionCount, 0u);
    const int32_t exposed = FindExposedParameter(c, "MusicVolume");
    ASSERT_EQ(exposed, 0);
    // The exposed name has an index of its own, which leads to a value index. The two are
    // different numberings.
    EXPECT_EQ(c.exposedParameterIndices[exposed], c.groups[1].volumeIndex);

    // The assets carry the names and GUIDs of their records.
    AudioMixerGroup& voice = file.Read<AudioMixerGroup>(703);
    EXPECT_STREQ(voice.GetName(), "Voice");
    EXPECT_EQ(voice.GetGroupID(), (GUID{{1, 2, 3, 4}}));
    EXPECT_EQ(FindGroupIndexByGUID(c, voice.GetGroupID()), 2);
    EXPECT_TRUE(voice.GetChildren().empty());
    AudioMixerGroup& music = file.Read<AudioMixerGroup>(702);
    // Music is described without a GUID, yet its asset and its record in the constant agree on one
    // that finds the right group.
    EXPECT_EQ(FindGroupIndexByGUID(c, music.GetGroupID()), 1);
    EXPECT_EQ(music.GetChildren().size(), 1u);
    EXPECT_EQ(file.Read<AudioMixerGroup>(701).GetChildren().size(), 1u);
    AudioMixerSnapshot& quiet = file.Read<AudioMixerSnapshot>(711);
    EXPECT_STREQ(quiet.GetName(), "Quiet");
    // The snapshot's ID in its own asset has to equal the one in the mixer's constant, because
    // that is what ties the two together. The two snapshots need different ones.
    EXPECT_EQ(quiet.GetSnapshotID(), c.snapshotGUIDs[1]);
    EXPECT_NE(c.snapshotGUIDs[0], c.snapshotGUIDs[1]);
}

// Both rounds parse the text anew, so IDs the builder makes up for groups and snapshots have to
// follow from the description. A random or counted ID would make the second file differ.
TEST(AudioMixerBuilder, TheSameDescriptionWritesTheSameFile)
{
    dynamic_array<uint8_t> first(kMemSerialization);
    dynamic_array<uint8_t> second(kMemSerialization);
    for (dynamic_array<uint8_t>* bytes : {&first, &second})
    {
        DataDescription description;
        std::string error;
        ASSERT_TRUE(ParseDataDescription(Description(kMixerObjects), description, error)) << error;
        ASSERT_TRUE(WriteDataDescription(description, *bytes));
    }
    // The sizes are compared first and stop the test when they differ, since the comparison below
    // reads the first length from both arrays.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size()), 0);
}

TEST(AudioMixerBuilder, DescriptionsItCannotBuildAreRefusedWithTheReason)
{
    // A valid master and a valid snapshot list, put into the cases below so that each description
    // has as little wrong with it as its case needs.
    const std::string group = R"({"name": "Master", "localIdentifier": 1})";
    const std::string snapshot = R"("snapshots": [{"name": "S", "localIdentifier": 2}])";
    const struct
    {
        // Shown by the trace when a case fails. The reason is the part of the message that has to
        // appear.
        const char* what;
        std::string mixer;
        const char* reason;
    } cases[] = {
        {"no groups", R"({)" + snapshot + "}", "needs its \"groups\""},
        {"a master with a parent",
         R"({"groups": [{"name": "M", "localIdentifier": 1, "parent": "M"}], )" + snapshot + "}",
         "has no parent"},
        {"a parent listed later",
         R"({"groups": [)" + group + R"(, {"name": "A", "localIdentifier": 3, "parent": "B"},
             {"name": "B", "localIdentifier": 4, "parent": "Master"}], )" +
             snapshot + "}",
         "names no parent listed before it"},
        {"a group twice", R"({"groups": [)" + group + "," + group + "], " + snapshot + "}", "listed twice"},
        {"no snapshot", R"({"groups": [)" + group + "]}", "at least one of its \"snapshots\""},
        {"an effect of no group",
         R"({"groups": [)" + group + R"(], "effects": [{"group": "X", "kind": "receive"}], )" + snapshot +
             "}",
         "names no group"},
        {"an unknown kind",
         R"({"groups": [)" + group + R"(], "effects": [{"group": "Master", "kind": "reverb"}], )" + snapshot +
             "}",
         "unknown mixer effect kind"},
        {"a kit type of 0",
         R"({"groups": [)" + group + R"(], "effects": [{"group": "Master", "kind": 0}], )" + snapshot + "}",
         "between 1 and 999"},
        {"a send to nothing",
         R"({"groups": [)" + group +
             R"(], "effects": [{"group": "Master", "kind": "send", "sendTarget": "Y"}], )" + snapshot + "}",
         "names no effect"},
        {"a target on a receive",
         R"({"groups": [)" + group +
             R"(], "effects": [{"group": "Master", "kind": "receive", "sendTarget": "Y"}], )" + snapshot +
             "}",
         "only a send"},
        {"a value of no parameter",
         R"({"groups": [)" + group +
             R"(], "snapshots": [{"name": "S", "localIdentifier": 2, "values": {"Music/volume": 1}}]})",
         "no parameter \"Music/volume\""},
        {"a transition of no curve number",
         R"({"groups": [)" + group +
             R"(], "snapshots": [{"name": "S", "localIdentifier": 2, "transitions": {"Master/volume": -1}}]})",
         "curve number"},
        {"an exposed name of no parameter",
         R"({"groups": [)" + group + R"(], "exposed": [{"name": "V", "parameter": "Nope"}], )" + snapshot +
             "}",
         "no parameter \"Nope\""},
        {"an unknown start", R"({"groups": [)" + group + R"(], "startSnapshot": "T", )" + snapshot + "}",
         "\"startSnapshot\" names none"},
        {"a snapshot without its identifier",
         R"({"groups": [)" + group + R"(], "snapshots": [{"name": "S"}]})", "\"localIdentifier\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DataDescription description;
        std::string error;
        const std::string objects =
            R"({"localIdentifier": 9, "classID": 240, "className": "AudioMixer", "audioMixer": )" + c.mixer +
            "}";
        EXPECT_FALSE(ParseDataDescription(Description(objects), description, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // With position 0, rfind can match only at the start, so this checks that the message
        // begins with the identifier of the object at fault.
        EXPECT_EQ(error.rfind("object 9: ", 0), 0u) << error;
    }
}
