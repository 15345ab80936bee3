#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kGraphPlayFrame = 10;
constexpr int kGraphSeekFrame = 40;
constexpr int kGraphQuitFrame = 80;
constexpr double kCaptureRate = 48000.0;

// The sample's scene paced at one 1024-frame block per frame, with a listener, a 2-D source without a
// clip (802), a looping 440 Hz clip (810) and a 660 Hz one (811), and PlayableMixerPlayer mixing the two
// through a playable graph into the source.
fs::path PlayableMixerBundle()
{
    std::string level = SampleLevelWithTestScript("PlayableMixerPlayer", R"(,
    {"name": "source", "type": "PPtr<AudioSource>", "value": {"fileID": 0, "pathID": 802}},
    {"name": "lowClip", "type": "PPtr<AudioClip>", "value": {"fileID": 0, "pathID": 810}},
    {"name": "highClip", "type": "PPtr<AudioClip>", "value": {"fileID": 0, "pathID": 811}},
    {"name": "playFrame", "type": "int", "value": )" + std::to_string(kGraphPlayFrame) + R"(},
    {"name": "seekFrame", "type": "int", "value": )" + std::to_string(kGraphSeekFrame) + R"(},
    {"name": "quitFrame", "type": "int", "value": )" + std::to_string(kGraphQuitFrame) + "}");
    auto clip = [](int id, const char* name, int frequency)
    {
        return ",\n  {\"localIdentifier\": " + std::to_string(id) +
               R"(, "classID": 83, "className": "AudioClip", "version": 1,
   "sound": {"m_Name": ")" + name +
               R"(", "m_LoadType": 0, "m_PreloadAudioData": true, "resource": "level0.resS",
             "tone": {"frequency": )" +
               std::to_string(frequency) + R"(, "seconds": 1, "rate": 48000, "channels": 1, "format": "wav"}}})";
    };
    std::string objects = ScriptedGameObjectDescription(820, "Ears") + R"(,
  {"localIdentifier": 822, "classID": 81, "className": "AudioListener", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 820}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true}]})" +
                          ScriptedGameObjectDescription(800, "Speaker") + R"(,
  {"localIdentifier": 802, "classID": 82, "className": "AudioSource", "audioSource": {
    "m_GameObject": {"fileID": 0, "pathID": 800}, "m_Enabled": 1, "m_PlayOnAwake": false,
    "panLevelCustomCurve": {"m_Curve": [{"time": 0, "value": 0, "inSlope": 0, "outSlope": 0}],
                            "m_PreInfinity": 2, "m_PostInfinity": 2}}})" +
                          clip(810, "Low", 440) + clip(811, "High", 660) +
                          MonoScriptDescription(850, "FramePacer", "PlimoPlayerTests",
                                                "PlimoPlayerTests.dll") +
                          ScriptedGameObjectDescription(860, "Pacer") +
                          ScriptComponentDescription(860, 850, R"(,
    {"name": "quitAtFrame", "type": "int", "value": 100000})");
    level.insert(level.rfind(']'), objects);
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", level);
    // Every frame steps the clock by one block of the kit: 1024 / 48000 s.
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.021333333"));
    return MakeBundle("AudioPlayableMixer", files, false);
}

// The left channel of the captured stereo float samples after the canonical 44-byte header.
std::vector<float> CapturedLeftChannel(const fs::path& wav)
{
    const std::string bytes = ReadText(wav);
    std::vector<float> left;
    for (size_t at = 44; at + 8 <= bytes.size(); at += 8)
    {
        float sample = 0.0f;
        std::memcpy(&sample, bytes.data() + at, 4);
        left.push_back(sample);
    }
    return left;
}

// The amplitude of the frequency over [first, first + count).
double ToneAmplitude(const std::vector<float>& samples, size_t first, size_t count, double frequency)
{
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < count && first + i < samples.size(); ++i)
    {
        const double phase = 2.0 * M_PI * frequency * static_cast<double>(i) / kCaptureRate;
        re += samples[first + i] * std::cos(phase);
        im += samples[first + i] * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(count);
}

// The first sample from which on the signal sounds, searching [from, to).
size_t FirstSound(const std::vector<float>& samples, size_t from, size_t to)
{
    for (size_t i = from; i < to && i < samples.size(); ++i)
        if (std::fabs(samples[i]) > 1e-4f)
            return i;
    return to;
}

// The first sample in [from, to) that begins at least length silent samples.
size_t FirstSilence(const std::vector<float>& samples, size_t from, size_t to, size_t length)
{
    size_t run = 0;
    for (size_t i = from; i < samples.size() && i < to + length; ++i)
    {
        run = std::fabs(samples[i]) > 1e-4f ? 0 : run + 1;
        if (run == length)
            return i + 1 - length;
    }
    return to;
}

uint64_t LoggedClock(const std::string& output, const std::string& what)
{
    const std::string key = "PlayableMixerPlayer: " + what + " ";
    const size_t at = output.find(key);
    if (at == std::string::npos)
        return 0;
    return std::strtoull(output.c_str() + at + key.size(), nullptr, 10);
}
} // namespace

// Two clips mixed by weight through a playable graph into a source: both tones start 2048 samples after
// the clock of the frame that played the graph, at amplitudes 1 : 3; setting their time to 0
// stops both channels and starts new ones 2048 samples after that frame's clock.
TEST(PlayerAudioPlayables, AMixerOfTwoClipsPlaysThemByWeightOnTheDSPClock)
{
    const fs::path bundle = PlayableMixerBundle();
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600 -audio-capture-file " + wav.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "PlayableMixerPlayer: quit"), 1) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"Error", "FMOD", "exception"})) << run.output;
    const uint64_t play = LoggedClock(run.output, "play");
    const uint64_t seek = LoggedClock(run.output, "seek");
    ASSERT_GT(play, 0u) << run.output;
    ASSERT_GT(seek, play) << run.output;
    const std::vector<float> left = CapturedLeftChannel(wav);
    ASSERT_GT(left.size(), seek + 20000) << run.output;

    const size_t onset = FirstSound(left, 0, left.size());
    EXPECT_GE(onset + 1024, play + 2048) << "play clock " << play;
    EXPECT_LE(onset, play + 2048 + 1024) << "play clock " << play;

    const size_t window = 9600; // whole periods of both tones
    const double low = ToneAmplitude(left, onset + 1024, window, 440.0);
    const double high = ToneAmplitude(left, onset + 1024, window, 660.0);
    ASSERT_GT(low, 0.01);
    EXPECT_NEAR(high / low, 3.0, 3.0 * 0.02) << low << " " << high;

    // The seek leaves a gap until the new channels start 2048 samples after its clock.
    const size_t quiet = FirstSilence(left, seek - 1024, seek + 2048, 256);
    ASSERT_LT(quiet, seek + 2048) << "no gap before the restart, seek clock " << seek;
    const size_t restart = FirstSound(left, quiet, seek + 8192);
    EXPECT_GE(restart + 1024, seek + 2048) << "seek clock " << seek;
    EXPECT_LE(restart, seek + 2048 + 1024) << "seek clock " << seek;
    EXPECT_NEAR(ToneAmplitude(left, restart + 1024, window, 660.0) /
                    ToneAmplitude(left, restart + 1024, window, 440.0),
                3.0, 3.0 * 0.02);
}
