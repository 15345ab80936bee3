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
    const fs::path bundle = AudioBundle(
        "AudioDisabled", "\"name\": \"m_DisableAudio\",\n     \"type\": \"bool\",\n     \"value\": false",
        "\"name\": \"m_DisableAudio\",\n     \"type\": \"bool\",\n     \"value\": true");
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600 -audio-capture-file " + wav.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "QuitAtFrame: quit"), 1) << run.output;
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_FALSE(MentionsAnyOf(run.output, {"FMOD", "Error executing", "speaker mode", "output device"}))
        << run.output;
}

// A sample rate beyond the settings' range is brought to 96000 before the kit starts.
TEST(PlayerAudio, ASampleRateAboveTheRangeMixesAt96000)
{
    const fs::path bundle = AudioBundle(
        "AudioFastRate", "\"name\": \"m_SampleRate\",\n     \"type\": \"int\",\n     \"value\": 0",
        "\"name\": \"m_SampleRate\",\n     \"type\": \"int\",\n     \"value\": 200000");
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600 -audio-capture-file " + wav.string());
    ASSERT_EQ(run.status, 0) << run.output;
    const WavFormat format = ReadWav(wav);
    EXPECT_EQ(format.rate, 96000u);
    EXPECT_EQ(format.samples.size(), 50u * 1024u * 2u);
}

namespace
{
// The sample's scene with a speaker (game object 600, its source 602) holding the clip 610, whose tone
// the data writer appends to "level0.resS", and the TonePlayer that plays it at frame 10 and quits at 80.
fs::path ToneBundle(const std::string& name, const std::string& format, bool packed = false)
{
    std::string level = SampleLevelWithTestScript("TonePlayer", R"(,
    {"name": "source", "type": "PPtr<AudioSource>", "value": {"fileID": 0, "pathID": 602}},
    {"name": "playFrame", "type": "int", "value": 10},
    {"name": "quitFrame", "type": "int", "value": 80})");
    const std::string speaker = ScriptedGameObjectDescription(600, "Speaker") + R"(,
  {"localIdentifier": 602, "classID": 82, "className": "AudioSource", "version": 4, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 600}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_audioClip", "type": "PPtr<AudioClip>", "value": {"fileID": 0, "pathID": 610}},
    {"name": "m_PlayOnAwake", "type": "bool", "value": false, "align": true},
    {"name": "m_Pitch", "type": "float", "value": 1}]},
  {"localIdentifier": 610, "classID": 83, "className": "AudioClip", "version": 1,
   "sound": {"m_Name": "Tone", "m_LoadType": 0, "m_PreloadAudioData": true, "resource": "level0.resS",
             "tone": {"frequency": 440, "seconds": 1, "rate": 44100, "channels": 1, "format": ")" +
                                format + R"("}}})";
    level.insert(level.rfind(']'), speaker);
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", level);
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    return MakeBundle(name, files, packed);
}

struct ToneSpan
{
    size_t firstFrame = 0;
    size_t lastFrame = 0;
    double frequency = 0.0;
};

// Where the left channel sounds, and its pitch from the rising zero crossings in between.
ToneSpan FindTone(const WavFormat& wav)
{
    ToneSpan span;
    const size_t frames = wav.samples.size() / 2;
    size_t first = frames, last = 0;
    for (size_t f = 0; f < frames; ++f)
        if (std::fabs(wav.samples[f * 2]) > 1e-4f)
        {
            first = std::min(first, f);
            last = f;
        }
    if (first == frames)
        return span;
    span.firstFrame = first;
    span.lastFrame = last;
    size_t crossings = 0, firstCrossing = 0, lastCrossing = 0;
    for (size_t f = first + 1; f <= last; ++f)
        if (wav.samples[(f - 1) * 2] < 0.0f && wav.samples[f * 2] >= 0.0f)
        {
            if (crossings++ == 0)
                firstCrossing = f;
            lastCrossing = f;
        }
    if (crossings > 1)
        span.frequency = (crossings - 1) * static_cast<double>(wav.rate) /
                         static_cast<double>(lastCrossing - firstCrossing);
    return span;
}
} // namespace

// A script plays the clip at frame 10: the kit opens the bank member from the resource file (loose, or
// inside the bundle's archive), and the
// mixed blocks (one per frame) hold silence for frames 1 to 9, then from the first sample of the tenth
// block one second of 440 Hz, then silence.
TEST(PlayerAudio, AClipFromTheBundlePlaysItsToneIntoTheCapturedWav)
{
    for (const auto& [format, packed] :
         {std::pair{"ogg", false}, std::pair{"wav", false}, std::pair{"ogg", true}})
    {
        SCOPED_TRACE(std::string(format) + (packed ? " packed" : " loose"));
        const fs::path bundle =
            ToneBundle(std::string("AudioTone-") + format + (packed ? "Packed" : ""), format, packed);
        const fs::path wav = bundle / "out.wav";
        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600 -audio-capture-file " + wav.string());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(CountOccurrences(run.output, "TonePlayer: playing 1"), 1) << run.output;
        // At frame 80 the second-long tone is over: the channel ended and the source stopped.
        EXPECT_EQ(CountOccurrences(run.output, "TonePlayer: quit 0 0.000"), 1) << run.output;
        EXPECT_FALSE(MentionsAnyOf(run.output, {"Error", "FMOD", "Ran out"})) << run.output;
        const WavFormat captured = ReadWav(wav);
        ASSERT_EQ(captured.channels, 2);
        const ToneSpan tone = FindTone(captured);
        EXPECT_GE(tone.firstFrame, 9u * 1024u);
        EXPECT_LE(tone.firstFrame, 9u * 1024u + 1u);
        const double seconds = static_cast<double>(tone.lastFrame + 1 - tone.firstFrame) / captured.rate;
        EXPECT_NEAR(seconds, 1.0, 0.01);
        EXPECT_NEAR(tone.frequency, 440.0, 4.4);
        EXPECT_LT(tone.lastFrame, 80u * 1024u);
    }
}

// The resource file ends before the clip's range: the kit refuses the sound when the scene loads and
// again when the script plays the clip (which tries to load it once more), each time named by its
// resource, and the run goes on silently to its quit.
TEST(PlayerAudio, AClipWhoseResourceRangeIsDamagedIsReportedAndTheRunGoesOn)
{
    const fs::path bundle = ToneBundle("AudioToneDamaged", "ogg");
    const fs::path resource = bundle / "Data" / "level0.resS";
    fs::resize_file(resource, fs::file_size(resource) / 2);
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600 -audio-capture-file " + wav.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(
        CountOccurrences(run.output, "Error: Cannot create FMOD::Sound instance for resource level0.resS, ("),
        2)
        << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "TonePlayer: quit 0"), 1) << run.output;
    const WavFormat captured = ReadWav(wav);
    EXPECT_EQ(FindTone(captured).frequency, 0.0);
}

namespace
{
// A game object (id, its transform id + 1) at (0, 0, z) holding one more component (id + 2).
std::string PlacedGameObject(int id, const std::string& name, float z)
{
    return Replaced(ScriptedGameObjectDescription(id, name), R"("value": {"x": 0, "y": 0, "z": 0}})",
                    R"("value": {"x": 0, "y": 0, "z": )" + std::to_string(z) + "}}");
}

// A source written by the data writer from its settings: the 440 Hz clip 610, logarithmic from
// MinDistance 1, the given spatial blend.
std::string SourceObject(int gameObjectID, float spatialBlend, bool playOnAwake)
{
    return R"(,
  {"localIdentifier": )" +
           std::to_string(gameObjectID + 2) + R"(, "classID": 82, "className": "AudioSource", "audioSource": {
    "m_GameObject": {"fileID": 0, "pathID": )" +
           std::to_string(gameObjectID) + R"(}, "m_Enabled": 1,
    "m_audioClip": {"fileID": 0, "pathID": 610}, "m_PlayOnAwake": )" +
           (playOnAwake ? "true" : "false") + R"(, "MinDistance": 1, "rolloffMode": 0,
    "panLevelCustomCurve": {"m_Curve": [{"time": 0, "value": )" +
           std::to_string(spatialBlend) + R"(, "inSlope": 0, "outSlope": 0}],
                            "m_PreInfinity": 2, "m_PostInfinity": 2}}})";
}

// The sample's scene with a listener (game object 620, its listener 622) at the origin, the sources
// given and the clip 610 of one second of 440 Hz; the level's test script as given.
fs::path ListenerBundle(const std::string& name, const std::string& script, const std::string& scriptFields,
                        const std::string& sources)
{
    std::string level = SampleLevelWithTestScript(script, scriptFields);
    const std::string objects = PlacedGameObject(620, "Ears", 0.0f) + R"(,
  {"localIdentifier": 622, "classID": 81, "className": "AudioListener", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 620}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true}]})" +
                                sources + R"(,
  {"localIdentifier": 610, "classID": 83, "className": "AudioClip", "version": 1,
   "sound": {"m_Name": "Tone", "m_LoadType": 0, "m_PreloadAudioData": true, "resource": "level0.resS",
             "tone": {"frequency": 440, "seconds": 1, "rate": 44100, "channels": 1, "format": "wav"}}})";
    level.insert(level.rfind(']'), objects);
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", level);
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    return MakeBundle(name, files, false);
}

float PeakOfLeftChannel(const WavFormat& wav)
{
    float peak = 0.0f;
    for (size_t f = 0; f < wav.samples.size() / 2; ++f)
        peak = std::max(peak, std::fabs(wav.samples[f * 2]));
    return peak;
}
} // namespace

// Two runs of a play-on-awake source 2 units in front of the listener: 2-D it plays at full level, 3-D
// (blend 1, logarithmic from MinDistance 1) the source's own rolloff halves it, and the kit's pan keeps
// both channels alike for a source straight ahead.
TEST(PlayerAudio, A3DSourceTwoUnitsAwayPlaysAtHalfTheLevelOfA2DOne)
{
    float peaks[2] = {};
    for (int spatial = 0; spatial < 2; ++spatial)
    {
        SCOPED_TRACE(spatial != 0 ? "3-D" : "2-D");
        const fs::path bundle = ListenerBundle(
            spatial != 0 ? "AudioSource3D" : "AudioSource2D", "QuitAtFrame",
            R"(,
    {"name": "frames", "type": "int", "value": 60})",
            PlacedGameObject(600, "Speaker", 2.0f) + SourceObject(600, spatial != 0 ? 1.0f : 0.0f, true));
        const fs::path wav = bundle / "out.wav";
        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600 -audio-capture-file " + wav.string());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(CountOccurrences(run.output, "QuitAtFrame: quit"), 1) << run.output;
        const WavFormat captured = ReadWav(wav);
        const ToneSpan tone = FindTone(captured);
        EXPECT_NEAR(tone.frequency, 440.0, 4.4);
        EXPECT_LT(tone.firstFrame, 2u * 1024u);
        peaks[spatial] = PeakOfLeftChannel(captured);
        float right = 0.0f;
        for (size_t f = 0; f < captured.samples.size() / 2; ++f)
            right = std::max(right, std::fabs(captured.samples[f * 2 + 1]));
        EXPECT_NEAR(right, peaks[spatial], peaks[spatial] * 0.02f);
    }
    ASSERT_GT(peaks[0], 0.1f);
    EXPECT_NEAR(peaks[1] / peaks[0], 0.5f, 0.01f);
}

// A script's Play(44100) warns that the argument is old and starts the tone 48000 output samples (one
// second at 44100) after the update that scheduled it; Play on a source it switched off is refused.
TEST(PlayerAudio, AScriptsDelayedPlayStartsOneSecondAfterItsUpdate)
{
    const fs::path bundle =
        ListenerBundle("AudioDelayedPlay", "DelayedPlayer", R"(,
    {"name": "source", "type": "PPtr<AudioSource>", "value": {"fileID": 0, "pathID": 602}},
    {"name": "disabledSource", "type": "PPtr<AudioSource>", "value": {"fileID": 0, "pathID": 632}},
    {"name": "playFrame", "type": "int", "value": 10},
    {"name": "quitFrame", "type": "int", "value": 80},
    {"name": "delay", "type": "int", "value": 44100})",
                       PlacedGameObject(600, "Speaker", 0.0f) + SourceObject(600, 0.0f, false) +
                           PlacedGameObject(630, "Mute", 0.0f) + SourceObject(630, 0.0f, false));
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600 -audio-capture-file " + wav.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "DelayedPlayer: scheduled 10"), 1) << run.output;
    EXPECT_EQ(
        CountOccurrences(run.output,
                         "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed "
                         "instead!"),
        1)
        << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "Can not play a disabled audio source"), 1) << run.output;
    const ToneSpan tone = FindTone(ReadWav(wav));
    // Nine blocks were mixed before the update of frame 10.
    const double expected = 9.0 * 1024.0 + 48000.0;
    EXPECT_NEAR(static_cast<double>(tone.firstFrame), expected, 1024.0);
    EXPECT_NEAR(tone.frequency, 440.0, 4.4);
}

namespace
{
// The ChannelSilencer script asset (local identifier 599, below its components: objects load in identifier
// order) and its component (componentID) on the game object, which lists it as its third component after the
// one at gameObjectID + 2.
std::string SilencerOn(int gameObjectID, int componentID)
{
    return Replaced(
        ScriptComponentDescription(gameObjectID, 599, R"(, {"name": "channel", "type": "int", "value": 0})"),
        "\"localIdentifier\": " + std::to_string(gameObjectID + 2),
        "\"localIdentifier\": " + std::to_string(componentID));
}

std::string WithThirdComponent(const std::string& gameObject, int gameObjectID, int componentID)
{
    const std::string second =
        "{\"component\": {\"fileID\": 0, \"pathID\": " + std::to_string(gameObjectID + 2) + "}}";
    return Replaced(gameObject, second + "]",
                    second + ", {\"component\": {\"fileID\": 0, \"pathID\": " + std::to_string(componentID) +
                        "}}]");
}

const char* const kSilencerScript = R"(,
  {"localIdentifier": 599, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "ChannelSilencer", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "ChannelSilencer", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]})";

// A play-on-awake 2-D source's tone, its settings' extra fields given; "source" puts the silencer on
// the speaker's game object, "listener" on the listener's, with a second speaker beside the first.
fs::path SilencedToneBundle(const std::string& name, const std::string& silencerOn,
                            const std::string& sourceFields)
{
    std::string level = SampleLevelWithTestScript("QuitAtFrame", R"(,
    {"name": "frames", "type": "int", "value": 60})");
    std::string speaker = SourceObject(600, 0.0f, true);
    speaker.insert(speaker.find("\"m_PlayOnAwake\""), sourceFields);
    std::string objects = std::string(kSilencerScript) + PlacedGameObject(620, "Ears", 0.0f) + R"(,
  {"localIdentifier": 622, "classID": 81, "className": "AudioListener", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 620}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true}]})";
    if (silencerOn == "listener")
    {
        objects = WithThirdComponent(objects, 620, 623) + SilencerOn(620, 623) +
                  PlacedGameObject(600, "Speaker", 0.0f) + speaker + PlacedGameObject(630, "Second", 0.0f) +
                  SourceObject(630, 0.0f, true);
    }
    else
        objects += WithThirdComponent(PlacedGameObject(600, "Speaker", 0.0f), 600, 603) + speaker +
                   SilencerOn(600, 603);
    objects += R"(,
  {"localIdentifier": 610, "classID": 83, "className": "AudioClip", "version": 1,
   "sound": {"m_Name": "Tone", "m_LoadType": 0, "m_PreloadAudioData": true, "resource": "level0.resS",
             "tone": {"frequency": 440, "seconds": 1, "rate": 44100, "channels": 1, "format": "wav"}}})";
    level.insert(level.rfind(']'), objects);
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", level);
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    return MakeBundle(name, files, false);
}

float PeakOfChannel(const WavFormat& wav, size_t channel)
{
    float peak = 0.0f;
    for (size_t f = 0; f < wav.samples.size() / 2; ++f)
        peak = std::max(peak, std::fabs(wav.samples[f * 2 + channel]));
    return peak;
}
} // namespace

// A script filter silencing the left channel: on the speaker's game object it shapes that source unless
// the source bypasses its effects; on the listener's it shapes every source.
TEST(PlayerAudio, AScriptFilterSilencesTheLeftChannel)
{
    struct Case
    {
        const char* name;
        const char* silencerOn;
        const char* sourceFields;
        bool leftSilent;
    };
    const Case cases[] = {
        {"AudioFilterOnSource", "source", "", true},
        {"AudioFilterBypassed", "source", "\"BypassEffects\": true, ", false},
        {"AudioFilterOnListener", "listener", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path bundle = SilencedToneBundle(c.name, c.silencerOn, c.sourceFields);
        const fs::path wav = bundle / "out.wav";
        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600 -audio-capture-file " + wav.string());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(CountOccurrences(run.output, "QuitAtFrame: quit"), 1) << run.output;
        EXPECT_FALSE(MentionsAnyOf(run.output, {"Error", "FMOD", "exception"})) << run.output;
        const WavFormat captured = ReadWav(wav);
        ASSERT_EQ(captured.channels, 2);
        EXPECT_GT(PeakOfChannel(captured, 1), 0.1f);
        if (c.leftSilent)
            EXPECT_EQ(PeakOfChannel(captured, 0), 0.0f);
        else
            EXPECT_NEAR(PeakOfChannel(captured, 0), PeakOfChannel(captured, 1), 0.01f);
    }
}
