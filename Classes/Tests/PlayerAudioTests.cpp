#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// QuitAtFrame ends the run in its 50th Update; the managers' audio settings are edited as given.
fs::path AudioBundle(const std::string& name, const std::string& from = "", const std::string& to = "")
{
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(SampleLevelWithTestScript("QuitAtFrame", R"(,
    {"name": "frames", "type": "int", "value": 50})"));
    std::string managers = GlobalManagersWithAssembly("PlimoPlayerTests.dll");
    if (!from.empty())
        managers = Replaced(managers, from, to);
    files["globalgamemanagers"] = Serialize(managers);
    return MakeBundle(name, files, false);
}

struct WavFormat
{
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    std::vector<float> samples;
};

uint32_t U32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

uint16_t U16(const std::string& bytes, size_t at)
{
    uint16_t value = 0;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

// The canonical 44-byte header and its samples; a header that does not hold together fails the case.
WavFormat ReadWav(const fs::path& path)
{
    WavFormat wav;
    const std::string bytes = ReadText(path);
    EXPECT_GE(bytes.size(), 44u);
    if (bytes.size() < 44)
        return wav;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);
    const uint32_t dataBytes = U32(bytes, 40);
    EXPECT_EQ(dataBytes, bytes.size() - 44);
    wav.format = U16(bytes, 20);
    wav.channels = U16(bytes, 22);
    wav.rate = U32(bytes, 24);
    wav.bits = U16(bytes, 34);
    EXPECT_EQ(U32(bytes, 28), wav.rate * wav.channels * 4u);
    wav.samples.resize((bytes.size() - 44) / 4);
    std::memcpy(wav.samples.data(), bytes.data() + 44, wav.samples.size() * 4);
    return wav;
}
} // namespace

// With the sample's audio settings the kit starts on the WAV driver and mixes one block per frame: 50
// frames of silence, stereo, 48000 Hz, 32-bit float.
TEST(PlayerAudio, TheCapturedWavHoldsOneSilentBlockPerFrame)
{
    const fs::path bundle = AudioBundle("AudioCapture");
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600 -audio-capture-file " + wav.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "QuitAtFrame: quit"), 1) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "Error executing"), 0) << run.output;
    const WavFormat format = ReadWav(wav);
    EXPECT_EQ(format.format, 3);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.rate, 48000u);
    EXPECT_EQ(format.bits, 32);
    EXPECT_EQ(format.samples.size(), 50u * 1024u * 2u);
    size_t nonZero = 0;
    for (float sample : format.samples)
        nonZero += sample != 0.0f ? 1 : 0;
    EXPECT_EQ(nonZero, 0u);
}

// Audio switched off in the settings: the kit never starts, so nothing is written and nothing logged.
TEST(PlayerAudio, DisabledAudioWritesNoWavAndLogsNothing)
{
    const fs::path bundle = AudioBundle("AudioDisabled", "\"name\": \"m_DisableAudio\",\n     \"type\": \"bool\",\n     \"value\": false",
                                        "\"name\": \"m_DisableAudio\",\n     \"type\": \"bool\",\n     \"value\": true");
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600 -audio-capture-file " + wav.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "QuitAtFrame: quit"), 1) << run.output;
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_FALSE(MentionsAnyOf(run.output, {"FMOD", "Error executing", "speaker mode", "output device"})) << run.output;
}

// A sample rate beyond the settings' range is brought to 96000 before the kit starts.
TEST(PlayerAudio, ASampleRateAboveTheRangeMixesAt96000)
{
    const fs::path bundle = AudioBundle("AudioFastRate", "\"name\": \"m_SampleRate\",\n     \"type\": \"int\",\n     \"value\": 0",
                                        "\"name\": \"m_SampleRate\",\n     \"type\": \"int\",\n     \"value\": 200000");
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600 -audio-capture-file " + wav.string());
    ASSERT_EQ(run.status, 0) << run.output;
    const WavFormat format = ReadWav(wav);
    EXPECT_EQ(format.rate, 96000u);
    EXPECT_EQ(format.samples.size(), 50u * 1024u * 2u);
}
