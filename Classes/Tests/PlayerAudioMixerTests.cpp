#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A mixer (700) with its master (701) at 0 dB and "Music" (702) at -6 dB, snapshots "Normal" (710) and
// "Quiet" (711, "Music" at -20 dB), and a snapshot asset "Missing" (712) of the mixer that its constant
// does not name.
const char* const kMixerAssets = R"(,
  {"localIdentifier": 700, "classID": 240, "className": "AudioMixer", "audioMixer": {
    "name": "Mix",
    "groups": [{"name": "Master", "localIdentifier": 701},
               {"name": "Music", "parent": "Master", "localIdentifier": 702, "volume": -6}],
    "snapshots": [{"name": "Normal", "localIdentifier": 710},
                  {"name": "Quiet", "localIdentifier": 711, "values": {"Music/volume": -20}}]}},
  {"localIdentifier": 712, "classID": 272, "className": "AudioMixerSnapshot", "version": 1, "fields": [
    {"name": "m_Name", "type": "string", "value": "Missing", "align": true},
    {"name": "m_AudioMixer", "type": "PPtr<AudioMixer>", "value": {"fileID": 0, "pathID": 700}},
    {"name": "m_SnapshotID", "type": "GUID", "fields": [{"name": "data[0]", "type": "unsigned int"},
      {"name": "data[1]", "type": "unsigned int"}, {"name": "data[2]", "type": "unsigned int"},
      {"name": "data[3]", "type": "unsigned int"}], "value": {"data[0]": 9, "data[1]": 9, "data[2]": 9, "data[3]": 9}}]})";

constexpr int kTransitionFrame = 30;
// The transition takes 1 s of 1024-sample frames at 48000 Hz: 47 frames; the run ends 20 frames later.
constexpr int kQuitFrame = kTransitionFrame + 47 + 20;

// The sample's scene paced at one 1024-frame block per frame, with a listener, a looping 2-D 440 Hz
// source (routed to "Music" when asked) and SnapshotTransitioner moving the mixer to the snapshot given.
fs::path MixerToneBundle(const std::string& name, bool routed, int snapshot)
{
    std::string level =
        SampleLevelWithTestScript("SnapshotTransitioner", R"(,
    {"name": "snapshot", "type": "PPtr<AudioMixerSnapshot>", "value": {"fileID": 0, "pathID": )" +
                                                              std::to_string(snapshot) + R"(}},
    {"name": "transitionFrame", "type": "int", "value": )" + std::to_string(kTransitionFrame) +
                                                              R"(},
    {"name": "transitionTime", "type": "float", "value": 1},
    {"name": "quitFrame", "type": "int", "value": )" + std::to_string(kQuitFrame) +
                                                              "}");
    const std::string output = routed ? R"("OutputAudioMixerGroup": {"fileID": 0, "pathID": 702}, )" : "";
    std::string objects = std::string(kMixerAssets) + ScriptedGameObjectDescription(620, "Ears") + R"(,
  {"localIdentifier": 622, "classID": 81, "className": "AudioListener", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 620}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true}]})" +
                          ScriptedGameObjectDescription(600, "Speaker") + R"(,
  {"localIdentifier": 602, "classID": 82, "className": "AudioSource", "audioSource": {
    "m_GameObject": {"fileID": 0, "pathID": 600}, "m_Enabled": 1, )" +
                          output + R"("m_audioClip": {"fileID": 0, "pathID": 610}, "m_PlayOnAwake": true,
    "Loop": true, "panLevelCustomCurve": {"m_Curve": [{"time": 0, "value": 0, "inSlope": 0, "outSlope": 0}],
                                          "m_PreInfinity": 2, "m_PostInfinity": 2}}},
  {"localIdentifier": 610, "classID": 83, "className": "AudioClip", "version": 1,
   "sound": {"m_Name": "Tone", "m_LoadType": 0, "m_PreloadAudioData": true, "resource": "level0.resS",
             "tone": {"frequency": 440, "seconds": 1, "rate": 48000, "channels": 1, "format": "wav"}}},
  {"localIdentifier": 650, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "FramePacer", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "FramePacer", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]})" +
                          ScriptedGameObjectDescription(660, "Pacer") +
                          ScriptComponentDescription(660, 650, R"(,
    {"name": "quitAtFrame", "type": "int", "value": 100000})");
    level.insert(level.rfind(']'), objects);
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", level);
    // Every frame steps the clock by one block of the kit: 1024 / 48000 s.
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.021333333"));
    return MakeBundle(name, files, false);
}

// The captured stereo float samples after the canonical 44-byte header.
std::vector<float> CapturedSamples(const fs::path& wav)
{
    const std::string bytes = ReadText(wav);
    std::vector<float> samples(bytes.size() > 44 ? (bytes.size() - 44) / 4 : 0);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 4);
    return samples;
}

// The left channel's peak over the blocks [first, last) of 1024 frames; a negative bound counts back from
// the end.
float BlockPeak(const std::vector<float>& samples, int first, int last)
{
    const int blocks = static_cast<int>(samples.size() / 2048);
    if (first < 0)
        first += blocks;
    if (last < 0)
        last += blocks;
    float peak = 0.0f;
    for (size_t i = static_cast<size_t>(std::max(first, 0)) * 2048;
         i < static_cast<size_t>(std::max(last, 0)) * 2048 && i < samples.size(); i += 2)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

struct MixerRun
{
    std::string output;
    std::vector<float> samples;
};

MixerRun RunMixerBundle(const std::string& name, bool routed, int snapshot)
{
    const fs::path bundle = MixerToneBundle(name, routed, snapshot);
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600 -audio-capture-file " + wav.string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "SnapshotTransitioner: quit"), 1) << run.output;
    return {run.output, CapturedSamples(wav)};
}
} // namespace

// A source routed to "Music" is heard at -6 dB of the mixer's curve; the transition to "Quiet" brings it to
// -20 dB; a snapshot the constant does not name leaves the mixer in its first snapshot with an error.
TEST(PlayerAudioMixer, ARoutedSourceFollowsItsGroupsVolumeThroughTheSnapshotTransition)
{
    const MixerRun plain = RunMixerBundle("MixerUnrouted", false, 711);
    const MixerRun routed = RunMixerBundle("MixerRouted", true, 711);
    const MixerRun missing = RunMixerBundle("MixerMissingSnapshot", true, 712);
    ASSERT_GT(plain.samples.size(), static_cast<size_t>(kQuitFrame - 5) * 2048) << plain.output;
    ASSERT_EQ(routed.samples.size(), plain.samples.size()) << routed.output;
    for (const MixerRun* run : {&plain, &routed})
        EXPECT_FALSE(MentionsAnyOf(run->output, {"Error", "FMOD", "exception", "not initialized"}))
            << run->output;

    const float before = BlockPeak(plain.samples, 10, kTransitionFrame - 5);
    const float after = BlockPeak(plain.samples, -15, -2);
    ASSERT_GT(before, 0.1f);
    ASSERT_NEAR(after, before, before * 0.01f);
    EXPECT_NEAR(BlockPeak(routed.samples, 10, kTransitionFrame - 5) / before, 0.50106f, 0.50106f * 0.01f);
    EXPECT_NEAR(BlockPeak(routed.samples, -15, -2) / after, 0.10047f, 0.10047f * 0.01f);

    EXPECT_EQ(CountOccurrences(missing.output, "Snapshot name does not exist: Missing"), 1) << missing.output;
    EXPECT_NEAR(BlockPeak(missing.samples, -15, -2) / after, 0.50106f, 0.50106f * 0.01f);
}
