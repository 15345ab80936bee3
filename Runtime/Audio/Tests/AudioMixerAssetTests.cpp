/*
 * Runs described mixers through the type tree reader and checks what the running audio manager
 * makes of them. Load turns a JSON description into stored bytes, reads these into an AudioMixer,
 * then creates the group and snapshot assets and ties them to the mixer by hand. The tests change
 * outputs, flags, snapshots or time and read back the channel group tree, the logged messages and
 * the transition progress. The fixture notes the instance ID of each object it makes, so one that
 * a test has destroyed is skipped at tear-down. Delta times come from two file-wide atomics, which
 * a test sets before it runs a frame.
 */
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Manager/AudioTimeSource.h"
#include "Runtime/Audio/Mixer/AudioMixerGroup.h"
#include "Runtime/Audio/Mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/Tests/SoundTestFixture.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"
#include "Tools/DataWriter/DataDescription.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

// Mixer assets on the running audio manager: mute and solo, output routing, scripts' calls, update modes,
// the group and snapshot assets' identities and the unloading of mixers that feed a destroyed one.

namespace
{
// Both deltas outlive a single test, so a test that raises one puts it back to 0 before it ends.
std::atomic<float> s_MixerScaledDelta{0.0f};
std::atomic<float> s_MixerUnscaledDelta{0.0f};

class MixerAssetTest : public soundtests::SoundKit
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first here and goes down last in TearDown, so the time source
        // is set and reset between the two.
        soundtests::SoundKit::SetUp();
        AudioTimeSource time;
        time.deltaTime = [] { return s_MixerScaledDelta.load(); };
        time.unscaledDeltaTime = [] { return s_MixerUnscaledDelta.load(); };
        SetAudioTimeSource(time);
    }
    void TearDown() override
    {
        // Newest first: Load makes a mixer before its groups and snapshots, so these go before the
        // mixer they point to. An ID that no longer resolves belongs to an object the test
        // destroyed itself.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object::IDToPointer(*it) != nullptr)
                DestroySingleObjectForTest(Object::IDToPointer(*it));
        m_Objects.clear();
        // A default source replaces the lambdas, so that later tests do not run on this file's
        // deltas.
        SetAudioTimeSource(AudioTimeSource());
        soundtests::SoundKit::TearDown();
    }
    // Destruction runs the object's OnWillDestroy.
    static void DestroySingleObjectForTest(Object* object) { Object::DestroyAndFree(object); }
    // Creates the object through T's own class record, which is what makes the static_cast valid.
    // The instance ID is noted instead of the pointer, because a test may destroy the object
    // before TearDown reaches it.
    template <typename T>
    T& Make(const char* name)
    {
        T* object = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
        object->SetName(name);
        m_Objects.push_back(object->GetInstanceID());
        return *object;
    }
    // The described mixer as loaded, with a group asset per group and a snapshot asset per snapshot.
    AudioMixer& Load(const std::string& name, const std::string& body)
    {
        // The body is spliced in after the name as further members of the audioMixer object, so it
        // must come without outer braces; the closing text ends the mixer, the object, the list
        // and the whole description.
        const std::string json =
            R"({"objects": [{"localIdentifier": 1, "classID": 240, "className": "AudioMixer",
                                      "audioMixer": {"name": ")" +
            name + "\", " + body + "}}]}";
        DataDescription description;
        std::string error;
        EXPECT_TRUE(ParseDataDescription(json, description, error)) << error;
        AudioMixer& mixer = Make<AudioMixer>(name.c_str());
        // A description that failed to parse has already failed the test above. The mixer is
        // returned without a constant, since the caller needs a reference either way.
        if (description.objects.empty())
            return mixer;
        const DescribedObject& object = description.objects[0];
        // The description builder gives the mixer's bytes together with the tree that describes
        // them, so the reader below gets a layout that matches its data.
        dynamic_array<uint8_t> bytes(kMemSerialization);
        bytes.assign(object.builtBytes.data(), object.builtBytes.data() + object.builtBytes.size());
        MemoryCacheReader cacher(bytes);
        TypeTreeReadTransfer transfer;
        transfer.Init(object.builtTree->Root(), cacher, 0, bytes.size(), 0, kMemDefault);
        TransferObjectData(mixer, transfer);
        transfer.EndReading();
        // The file's references are not resolved here: the assets are tied by hand.
        mixer.SetOutputGroup(PPtr<AudioMixerGroup>());
        const AudioMixerConstant* constant = mixer.GetMixerConstant();
        EXPECT_NE(constant, nullptr);
        MixerNameReader names(constant->groupNameBuffer.Get(), constant->groupNameBufferLength);
        for (uint32_t i = 0; constant != nullptr && i < constant->groupCount; ++i)
        {
            // The name reader advances one name per turn, in step with i, so group i gets the i-th
            // name and the i-th GUID of the constant. Skipping a turn would shift the names of the
            // groups after it.
            AudioMixerGroup& group = Make<AudioMixerGroup>(names.Next());
            group.SetAudioMixer(&mixer);
            group.SetGroupID(constant->groupGUIDs[i]);
            m_Groups[&mixer].push_back(&group);
        }
        MixerNameReader snapshots(constant->snapshotNameBuffer.Get(), constant->snapshotNameBufferLength);
        for (uint32_t i = 0; constant != nullptr && i < constant->snapshotCount; ++i)
        {
            AudioMixerSnapshot& snapshot = Make<AudioMixerSnapshot>(snapshots.Next());
            snapshot.SetAudioMixer(&mixer);
            // The first snapshot of the description becomes the start snapshot, so a test's
            // Snapshot(mixer, 0) is the one the mixer begins with.
            if (i == 0)
                mixer.SetStartSnapshot(&snapshot);
            m_Snapshots[&mixer].push_back(&snapshot);
        }
        // PostLoad comes last, when the output group is cleared and the start snapshot is set, as
        // it would find them after a load with resolved references.
        mixer.PostLoad(kPostLoadFromFile);
        return mixer;
    }
    AudioMixerGroup& Group(AudioMixer& mixer, size_t index) { return *m_Groups[&mixer][index]; }
    AudioMixerSnapshot& Snapshot(AudioMixer& mixer, size_t index) { return *m_Snapshots[&mixer][index]; }
    static audiokit::ChannelGroup* ParentOf(audiokit::ChannelGroup* group)
    {
        audiokit::ChannelGroup* parent = nullptr;
        group->getParentGroup(&parent);
        return parent;
    }

    std::vector<int32_t> m_Objects;
    // Both maps are filled by Load in the order of the constant, so an index into a vector is also
    // the group or snapshot index of the runtime. The pointers do not own the assets; m_Objects
    // decides when these are destroyed.
    std::map<AudioMixer*, std::vector<AudioMixerGroup*>> m_Groups;
    std::map<AudioMixer*, std::vector<AudioMixerSnapshot*>> m_Snapshots;
};

// A body for Load. Tests count on the positions: group 0 is Master and 1 is Music, snapshot 0 is
// Normal and 1 is Quiet, and Quiet differs by the volume of Music.
const char* const kTwoSnapshots = R"("groups": [{"name": "Master", "localIdentifier": 2},
                                                 {"name": "Music", "parent": "Master", "localIdentifier": 3}],
    "snapshots": [{"name": "Normal", "localIdentifier": 4},
                  {"name": "Quiet", "localIdentifier": 5, "values": {"Music/volume": -20}}],
    "exposed": [{"name": "MusicVolume", "parameter": "Music/volume"}])";
} // namespace

// Master (0) with A (1) and B (2) below it, and A1 (3) below A.
TEST_F(MixerAssetTest, MuteFollowsTheTreeAndAnySoloMutesEverythingElse)
{
    // The muted column is in group order: Master, A, B, A1. A solo keeps its whole subtree audible
    // and beats any mute flag, so with A both soloed and muted, and A1 muted, the expected row is
    // still true, false, true, false. The ancestors of a soloed group count as muted too, as the
    // row for A1 shows.
    const struct
    {
        const char* flags;
        std::vector<bool> muted;
    } cases[] = {
        {"", {false, false, false, false}},
        {R"("A": {"mute": true})", {false, true, false, true}},
        {R"("Master": {"mute": true})", {true, true, true, true}},
        {R"("A1": {"solo": true})", {true, true, true, false}},
        {R"("A": {"solo": true}, "B": {"mute": true})", {true, false, true, false}},
        {R"("A": {"solo": true, "mute": true}, "A1": {"mute": true})", {true, false, true, false}},
        {R"("Master": {"solo": true}, "B": {"mute": true})", {false, false, false, false}},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // The flags of each group name, spliced into its description.
        const std::string flags = c.flags;
        // Returns what stands between the braces after the group's name, led by a comma: for A the
        // second row gives , "mute": true. The quotes in the search text keep A from matching A1.
        // The flags hold no nested braces, so the first closing brace ends them; a group without
        // flags adds nothing.
        auto flagsOf = [&flags](const std::string& name)
        {
            const size_t at = flags.find("\"" + name + "\": {");
            if (at == std::string::npos)
                return std::string();
            const size_t open = flags.find('{', at) + 1;
            return ", " + flags.substr(open, flags.find('}', open) - open);
        };
        const std::string body = R"("groups": [{"name": "Master", "localIdentifier": 2)" + flagsOf("Master") +
                                 R"(},
            {"name": "A", "parent": "Master", "localIdentifier": 3)" +
                                 flagsOf("A") + R"(},
            {"name": "B", "parent": "Master", "localIdentifier": 4)" +
                                 flagsOf("B") + R"(},
            {"name": "A1", "parent": "A", "localIdentifier": 5)" +
                                 flagsOf("A1") + R"(}],
            "snapshots": [{"name": "S", "localIdentifier": 6}])";
        // Mixers of earlier cases stay alive until TearDown, so each case takes a number for a
        // name of its own.
        AudioMixer& mixer = Load("Mix" + std::to_string(n++), body);
        ASSERT_TRUE(mixer.EnsureRuntime());
        const AudioMixerRuntime& runtime = *mixer.GetRuntime();
        for (size_t g = 0; g < 4; ++g)
        {
            // A muted group is not handed its own channel group: whoever asks by GUID gets the
            // runtime's shared mute group. The groupMuted flags must tell the same story.
            audiokit::ChannelGroup* given = mixer.GetGroupChannelGroup(Group(mixer, g).GetGroupID());
            EXPECT_EQ(given == runtime.muteGroup, c.muted[g]) << g;
            EXPECT_EQ(runtime.groupMuted[g] != 0, c.muted[g]) << g;
        }
        // A muted group still carries what its children play: its channel group stays in the tree.
        EXPECT_EQ(ParentOf(runtime.groupChannelGroups[3]), runtime.groupChannelGroups[1]);
    }
}

TEST_F(MixerAssetTest, AMixerPlaysIntoTheVolumeGroupOrIntoAnotherMixersGroup)
{
    AudioMixer& main = Load("Main", kTwoSnapshots);
    AudioMixer& feeder = Load("Feeder", kTwoSnapshots);
    ASSERT_TRUE(main.EnsureRuntime());
    ASSERT_TRUE(feeder.EnsureRuntime());
    EXPECT_EQ(ParentOf(main.GetRuntime()->groupChannelGroups[0]), m_Manager->GetChannelGroup_FX_UseVolume());
    EXPECT_EQ(ParentOf(feeder.GetRuntime()->groupChannelGroups[0]),
              m_Manager->GetChannelGroup_FX_UseVolume());

    // Setting the output does not by itself count as routed here; UpdateOutputRouting is called by
    // hand, and the feeder's master then hangs below Music of the other mixer, not below that
    // mixer's master.
    feeder.SetOutputGroup(&Group(main, 1));
    LogCapture capture;
    feeder.UpdateOutputRouting();
    EXPECT_TRUE(capture.Entries().empty());
    EXPECT_EQ(ParentOf(feeder.GetRuntime()->groupChannelGroups[0]), main.GetRuntime()->groupChannelGroups[1]);

    // A group whose GUID the other mixer does not know routes to the device, with an error.
    AudioMixerGroup& stranger = Make<AudioMixerGroup>("Stranger");
    stranger.SetAudioMixer(&main);
    stranger.SetGroupID(GUID{{7, 7, 7, 7}});
    feeder.SetOutputGroup(&stranger);
    feeder.UpdateOutputRouting();
    EXPECT_EQ(
        capture.Count("Invalid AudioMixerGroup output for mixer: Feeder, routing directly to device output."),
        1);
    EXPECT_EQ(ParentOf(feeder.GetRuntime()->groupChannelGroups[0]),
              m_Manager->GetChannelGroup_FX_UseVolume());

    // Two mixers that feed each other stop the walk: the second routes to the device instead.
    feeder.SetOutputGroup(&Group(main, 0));
    // The outputs now form a ring: Feeder plays into Main's Master and Main into Feeder's Music.
    // Following outputs from mixer to mixer would never reach the device, so one link must be
    // refused.
    main.SetOutputGroup(&Group(feeder, 1));
    capture.Clear();
    main.UpdateOutputRouting();
    // Waking the other mixer of the ring must not report Main a second time; the count below stays
    // at 1.
    feeder.WakeUp();
    EXPECT_EQ(
        capture.Count("Invalid AudioMixerGroup output for mixer: Main, routing directly to device output."),
        1);
    // A whole frame has to get through while the ring is still set. The output is cleared
    // afterwards, so tear-down does not start from a ring.
    Frame();
    main.SetOutputGroup(PPtr<AudioMixerGroup>());
}

TEST_F(MixerAssetTest, ScriptsCallsReportWhatTheConstantLacks)
{
    AudioMixer& mixer = Load("Mix", kTwoSnapshots);
    // Clearing the overrides of a mixer never used builds nothing.
    mixer.ClearAllFloats();
    EXPECT_EQ(mixer.GetRuntime(), nullptr);
    LogCapture capture;
    // Unlike ClearAllFloats above, a call that fails on an unknown name has already built the
    // runtime, which the check after the log entry shows.
    EXPECT_FALSE(mixer.SetFloat("Nope", 1.0f));
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "Exposed name does not exist: Nope");
    EXPECT_EQ(capture.Entries()[0].mode, kLogModeWarning);
    EXPECT_EQ(capture.Entries()[0].instanceID, mixer.GetInstanceID());
    EXPECT_NE(mixer.GetRuntime(), nullptr);
    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -30.0f));
    // Exposed names match by exact case, so the override set one line above is still there for the
    // correctly spelt call to clear.
    EXPECT_FALSE(mixer.ClearFloat("musicvolume"));
    EXPECT_TRUE(mixer.ClearFloat("MusicVolume"));

    // A snapshot renamed away from its record transitions to the first one, with an error.
    AudioMixerSnapshot& quiet = Snapshot(mixer, 1);
    mixer.TransitionToSnapshot(&quiet, 1.0f);
    EXPECT_EQ(mixer.GetTargetSnapshot(), 1);
    // The rename touches the asset and not the constant, whose record is still called Quiet. The
    // transition looks the record up by the asset's current name and so misses it.
    quiet.SetName("Silent");
    capture.Clear();
    mixer.TransitionToSnapshot(&quiet, 1.0f);
    EXPECT_EQ(capture.Count("Snapshot name does not exist: Silent"), 1);
    EXPECT_EQ(mixer.GetTargetSnapshot(), 0);

    // A mixer without a constant says so on use.
    AudioMixer& empty = Make<AudioMixer>("Empty");
    capture.Clear();
    EXPECT_FALSE(empty.SetFloat("MusicVolume", 1.0f));
    // The snapshot belongs to another mixer, but the lack of a constant is what gets reported,
    // giving one message for each of the two calls.
    empty.TransitionToSnapshot(&quiet, 1.0f);
    EXPECT_EQ(capture.Count("Mixer is not initialized"), 2);

    // With audio disabled nothing happens and nothing is said.
    m_Manager->SetDisableAudio(true);
    capture.Clear();
    // The same call logged a message just before, so the empty log proves that the check for
    // disabled audio comes ahead of the check for a constant.
    EXPECT_FALSE(empty.SetFloat("MusicVolume", 1.0f));
    empty.Update(0.1f);
    EXPECT_TRUE(capture.Entries().empty());
    m_Manager->SetDisableAudio(false);
}

TEST_F(MixerAssetTest, TheUpdateModeChoosesScaledOrUnscaledTime)
{
    AudioMixer& scaled = Load("Scaled", kTwoSnapshots);
    AudioMixer& unscaled = Load("Unscaled", kTwoSnapshots);
    // Mode 1 puts this mixer on unscaled time; the other keeps the mode it was loaded with.
    unscaled.SetUpdateMode(1);
    for (AudioMixer* mixer : {&scaled, &unscaled})
        mixer->TransitionToSnapshot(&Snapshot(*mixer, 1), 1.0f);
    // The game's time stands still (time scale 0) while real time goes on.
    s_MixerScaledDelta.store(0.0f);
    s_MixerUnscaledDelta.store(0.25f);
    Frame();
    // The transition takes 1.0, so a delta of 0.25 moves progress to 0.25 after one frame, and a
    // delta of 0 leaves it at 0. Both values are exact in binary, which allows the comparison
    // without a tolerance.
    EXPECT_EQ(scaled.GetRuntime()->transitionProgress, 0.0f);
    EXPECT_EQ(unscaled.GetRuntime()->transitionProgress, 0.25f);
    s_MixerUnscaledDelta.store(0.0f);
}

TEST_F(MixerAssetTest, LoadedAssetsKeepTheirGUIDsAndRunTimeOnesGetNewOnes)
{
    const GUID stored{{1, 2, 3, 4}};
    AudioMixerGroup& group = Make<AudioMixerGroup>("G");
    AudioMixerSnapshot& snapshot = Make<AudioMixerSnapshot>("S");
    group.SetGroupID(stored);
    snapshot.SetSnapshotID(stored);
    group.PostLoad(kPostLoadFromFile);
    snapshot.PostLoad(kPostLoadFromFile);
    EXPECT_EQ(group.GetGroupID(), stored);
    EXPECT_EQ(snapshot.GetSnapshotID(), stored);
    // A clone that kept the stored GUID would share it with its source, so lookups by GUID could
    // not tell the two apart. Group and snapshot started from the same GUID, and the last check
    // shows that they do not end up with a common new one either.
    group.PostLoad(kPostLoadCloned);
    snapshot.PostLoad(kPostLoadCloned);
    EXPECT_NE(group.GetGroupID(), stored);
    EXPECT_NE(snapshot.GetSnapshotID(), stored);
    EXPECT_NE(group.GetGroupID(), snapshot.GetSnapshotID());
}

TEST_F(MixerAssetTest, DestroyingAMixerUnloadsTheMixersThatFeedIt)
{
    AudioMixer& main = Load("Main", kTwoSnapshots);
    AudioMixer& feeder = Load("Feeder", kTwoSnapshots);
    AudioMixer& second = Load("Second", kTwoSnapshots);
    // This makes a chain, Second into Feeder into Main, so Second depends on Main only through
    // Feeder.
    feeder.SetOutputGroup(&Group(main, 1));
    second.SetOutputGroup(&Group(feeder, 0));
    // No call on the mixers asks for a runtime here; the frame is what brings the feeder's up.
    Frame();
    ASSERT_NE(feeder.GetRuntime(), nullptr);
    EXPECT_EQ(m_Manager->GetMixers().Size(), 3u);
    // The most recently loaded mixer is first in the manager's list.
    EXPECT_EQ(m_Manager->GetMixers().First()->GetOwner(), &second);

    // Both remaining mixers, the indirect one included, lose constant and runtime but stay alive
    // as objects and stay in the manager's list, hence a size of 2. TearDown later finds Main's ID
    // unresolved and passes over it.
    DestroySingleObjectForTest(&main);
    EXPECT_EQ(m_Manager->GetMixers().Size(), 2u);
    for (AudioMixer* mixer : {&feeder, &second})
    {
        EXPECT_EQ(mixer->GetMixerConstant(), nullptr);
        EXPECT_EQ(mixer->GetRuntime(), nullptr);
    }
    LogCapture capture;
    EXPECT_FALSE(feeder.SetFloat("MusicVolume", 0.0f));
    EXPECT_EQ(capture.Count("Mixer is not initialized"), 1);
    // Main's group assets are still alive although their mixer is gone, so the outputs that lead
    // to them are dropped before tear-down.
    feeder.SetOutputGroup(PPtr<AudioMixerGroup>());
    second.SetOutputGroup(PPtr<AudioMixerGroup>());
}
