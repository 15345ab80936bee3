/*
 * Judges synthesised sounds mostly by their spectrum rather than by fixed samples. Synthesise
 * turns JSON into samples, PowerAt measures a single frequency in a window of frames, and
 * StrongestFrequency and MeanPower scan a range with it. Most spectral checks compare two powers
 * from the same sound, so they do not depend on its level. Repeatability is checked by exact
 * equality instead. The last test goes through the description parser and turns the WAV in the
 * bank back into a GeneratedSound, so that the same measurement serves there.
 */
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/Generators/SoundGenerator.h"
#include "Tools/DataWriter/SoundBuilder.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Failures are recorded but do not stop the caller, which then goes on with whatever sound was
// filled in, perhaps an empty one.
GeneratedSound Synthesise(const char* json)
{
    rapidjson::Document document;
    document.Parse(json);
    GeneratedSound sound;
    std::string error;
    EXPECT_FALSE(document.HasParseError()) << json;
    EXPECT_TRUE(GenerateSound(document, "synth", sound, error)) << error;
    return sound;
}

// The power of one frequency in frames [first, first + count) of the first channel (Goertzel).
double PowerAt(const GeneratedSound& sound, double frequency, size_t first, size_t count)
{
    // w is the phase the frequency advances per frame, for example 0.3456 radians for 440 Hz at a
    // rate of 8000.
    const double w = 2 * 3.14159265358979323846 * frequency / sound.rate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    // Frames past the end count as silence: the loop stops there, while the division below still
    // uses the full count.
    for (size_t i = first; i < first + count && i < sound.Frames(); ++i)
    {
        const double s = sound.samples[i * size_t(sound.channels)] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // Dividing by the square of the count makes windows of different lengths comparable: a sine of
    // amplitude A over whole cycles gives about A * A / 4, so 0.0625 for 0.5. The count must not
    // be 0.
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / double(count * count);
}

double StrongestFrequency(const GeneratedSound& sound, double low, double high, double step, size_t first,
                          size_t count)
{
    // Starting below any real power makes the first candidate win even in silence, where the
    // result is therefore low. Equal powers keep the lower frequency, and the answer is only as
    // fine as the step.
    double best = low, bestPower = -1;
    for (double f = low; f <= high; f += step)
    {
        const double power = PowerAt(sound, f, first, count);
        if (power > bestPower)
        {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

double MeanPower(const GeneratedSound& sound, double low, double high)
{
    double sum = 0;
    int n = 0;
    // Samples 41 evenly spaced frequencies, both ends included; n counts those really taken in
    // case rounding drops the last. high must be above low, as equal bounds make the step 0 and
    // the loop endless.
    for (double f = low; f <= high; f += (high - low) / 40, ++n)
        sum += PowerAt(sound, f, 0, sound.Frames());
    return sum / n;
}

// Looks at the samples of all channels together and gives 0 for an empty sound.
float Peak(const GeneratedSound& sound)
{
    float peak = 0;
    for (float sample : sound.samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}
} // namespace

// A 440 Hz tone peaks at 440 Hz, lasts its length and is normalised to its level.
TEST(SoundGenerator, ATonePeaksAtItsFrequencyForItsLength)
{
    const GeneratedSound tone = Synthesise(R"({"rate": 8000, "seconds": 1, "level": 0.5,
        "voices": [{"frequency": 440, "seconds": 1, "envelope": {"attack": 0.01, "release": 0.01}}]})");
    EXPECT_EQ(tone.Frames(), 8000u);
    EXPECT_NEAR(Peak(tone), 0.5f, 1e-6f);
    EXPECT_NEAR(StrongestFrequency(tone, 100, 2000, 1, 0, 8000), 440, 1);
    EXPECT_GT(PowerAt(tone, 440, 0, 8000), 1000 * PowerAt(tone, 660, 0, 8000));

    // A sweep starts high and ends low.
    const GeneratedSound sweep = Synthesise(R"({"rate": 8000, "voices": [{"wave": "square", "frequency": 880,
        "sweepTo": 220, "seconds": 1, "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0}}]})");
    // 400 frames are 50 ms, which separates frequencies only about 20 Hz apart, and the pitch
    // moves meanwhile; hence the wide tolerances. The flat envelope keeps both ends of the sweep
    // at full strength.
    EXPECT_NEAR(StrongestFrequency(sweep, 150, 1000, 2, 0, 400), 880, 30);
    // The square wave's third harmonic, 660 Hz, also lies in the searched range but has a third of
    // the fundamental's amplitude.
    EXPECT_NEAR(StrongestFrequency(sweep, 150, 1000, 2, 7600, 400), 220, 12);

    // Two voices mix: the second starts later, and the envelope lets the first fall silent.
    const GeneratedSound pair = Synthesise(R"({"rate": 8000, "seconds": 1, "voices": [
        {"frequency": 300, "seconds": 0.4, "envelope": {"release": 0.1}},
        {"frequency": 1200, "start": 0.5, "seconds": 0.5}]})");
    // Frames 800 to 2399 are 0.1 to 0.3 seconds, inside the first voice; 4800 to 6399 are 0.6 to
    // 0.8 seconds, inside the second.
    EXPECT_GT(PowerAt(pair, 300, 800, 1600), 100 * PowerAt(pair, 1200, 800, 1600));
    EXPECT_GT(PowerAt(pair, 1200, 4800, 1600), 100 * PowerAt(pair, 300, 4800, 1600));
    float quiet = 0;
    // 0.4125 to 0.4875 seconds, after the first voice ends at 0.4 and before the second starts at
    // 0.5. Silence must be exact, with no tail of the release.
    for (size_t i = 3300; i < 3900; ++i)
        quiet = std::max(quiet, std::fabs(pair.samples[i]));
    EXPECT_EQ(quiet, 0.0f);
}

// Noise keeps what its filter passes: a low pass leaves little above its cut-off, a high pass below.
TEST(SoundGenerator, FilteredNoiseKeepsItsSideOfTheCutOff)
{
    const GeneratedSound plain = Synthesise(R"({"rate": 16000, "voices": [{"wave": "noise", "seconds": 1}]})");
    const GeneratedSound low = Synthesise(R"({"rate": 16000, "voices": [{"wave": "noise", "seconds": 1, "lowPass": 400}]})");
    const GeneratedSound high = Synthesise(R"({"rate": 16000, "voices": [{"wave": "noise", "seconds": 1, "highPass": 4000}]})");
    // The control: unfiltered noise has similar power in both bands, so the ratios above 100 below
    // are the filters' doing. The wide limits allow for the randomness of a single noise.
    const double plainRatio = MeanPower(plain, 100, 300) / MeanPower(plain, 5000, 7000);
    EXPECT_GT(plainRatio, 0.2);
    EXPECT_LT(plainRatio, 5);
    EXPECT_GT(MeanPower(low, 100, 300) / MeanPower(low, 5000, 7000), 100);
    EXPECT_GT(MeanPower(high, 5000, 7000) / MeanPower(high, 100, 300), 100);
    // The seed makes the noise: the same seed the same samples, another seed others.
    EXPECT_EQ(Synthesise(R"({"seed": 4, "preset": "shot"})").samples, Synthesise(R"({"seed": 4, "preset": "shot"})").samples);
    EXPECT_NE(Synthesise(R"({"seed": 4, "preset": "shot"})").samples, Synthesise(R"({"seed": 5, "preset": "shot"})").samples);
}

TEST(SoundGenerator, PresetsAndMusicHaveTheirLengthsAndLoopWithoutASeam)
{
    for (const char* preset : {"shot", "impact", "explosion", "footstep", "click", "chime"})
    {
        SCOPED_TRACE(preset);
        const GeneratedSound sound = Synthesise((std::string(R"({"rate": 22050, "preset": ")") + preset + "\"}").c_str());
        EXPECT_GT(sound.Frames(), 500u);
        // These sounds give no level, so this also fixes the default peak of 0.9.
        EXPECT_NEAR(Peak(sound), 0.9f, 1e-6f);
    }
    // Four bars of four beats at 120: exactly 8 seconds, stereo.
    const GeneratedSound music = Synthesise(R"({"rate": 11025, "channels": 2, "music": {"tempo": 120, "bars": 4,
        "chords": ["Am", "F", "C", "G7"]}})");
    EXPECT_EQ(music.channels, 2);
    EXPECT_EQ(music.Frames(), 8u * 11025u);
    EXPECT_NEAR(Peak(music), 0.9f, 1e-6f);
    // The seam between the last frame and the first is no bigger a step than the music makes anywhere.
    float largest = 0;
    // Steps are taken in the first of the two interleaved channels, hence the factor 2.
    for (size_t i = 1; i < music.Frames(); ++i)
        largest = std::max(largest, std::fabs(music.samples[i * 2] - music.samples[(i - 1) * 2]));
    EXPECT_LE(std::fabs(music.samples[0] - music.samples[(music.Frames() - 1) * 2]), largest);
    // The bass plays the chord's root: A2 in the first bar (110 Hz) beats C3 there.
    EXPECT_GT(PowerAt(music, 110, 0, 11025), PowerAt(music, 130.8, 0, 11025));
}

TEST(SoundGenerator, BadSoundsNameTheObjectAndTheKey)
{
    RegisterDataWriterTestTypes();
    // Messages are fragments looked up anywhere in the error. Some cases have valid keys that
    // clash: a rate of 8000 lowers the frequency limit to half of it, 4000, and a preset excludes
    // voices even when their list is empty. A gain of 0 is refused for the silence it produces.
    const struct
    {
        const char* sound;
        const char* message;
    } cases[] = {
        {R"({"voices": [{"frequency": -440}]})", "\"sound.synth.voices[0].frequency\" must be above 0"},
        {R"({"rate": 8000, "voices": [{"frequency": 5000}]})", "\"sound.synth.voices[0].frequency\" must be above 0 and at most 4000"},
        {R"({"voices": [{"wave": "pulse"}]})", "\"sound.synth.voices[0].wave\" must be one of"},
        {R"({"voices": [{"envelope": {"sustain": 2}}]})", "\"sound.synth.voices[0].envelope.sustain\""},
        {R"({"voices": [{"frequency": 440, "volume": 1}]})", "\"sound.synth.voices[0].volume\" is not a key"},
        {R"({"preset": "laser"})", "\"sound.synth.preset\" must be one of"},
        {R"({"preset": "shot", "voices": []})", "\"sound.synth\" needs one of"},
        {R"({"music": {"chords": ["C", "H"]}})", "\"sound.synth.music.chords[1]\" is not a chord"},
        {R"({"music": {"chords": ["C"]}, "seconds": 3})", "\"sound.synth.seconds\" is the music's own"},
        {R"({"voices": [{"gain": 0}]})", "\"sound.synth\" makes only silence"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.sound);
        const std::string json = std::string(R"({"objects": [{"localIdentifier": 9, "classID": 83, "className": "AudioClip",
            "sound": {"m_Name": "Bad", "resource": "sounds.resS", "synth": )") +
                                 test.sound + "}}]}";
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(json, description, error));
        EXPECT_EQ(error.rfind("object 9: ", 0), 0u) << error;
        EXPECT_NE(error.find(test.message), std::string::npos) << error;
    }
}

// Through the writer: the clip's samples sit in the resource file's bank as the generator made them,
// the same bytes each time.
TEST(SoundGenerator, SynthesisedClipsAreWrittenIntoTheResourceFile)
{
    RegisterDataWriterTestTypes();
    const char* const json = R"({"objects": [{"localIdentifier": 9, "classID": 83, "className": "AudioClip",
        "sound": {"m_Name": "Beep", "resource": "sounds.resS", "format": "wav",
                  "synth": {"rate": 8000, "voices": [{"frequency": 440, "seconds": 0.5}]}}}]})";
    // Two separate descriptions from the same text, so that nothing carried over from the first
    // parse can make them agree.
    DataDescription first, second;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(json, first, error)) << error;
    ASSERT_TRUE(ParseDataDescription(json, second, error)) << error;
    EXPECT_EQ(first.objects[0].builtBytes, second.objects[0].builtBytes);
    // Checked before the lookups below, since operator[] on a map would add an empty entry for a
    // missing name.
    ASSERT_EQ(first.resources.count("sounds.resS"), 1u);
    EXPECT_EQ(first.resources["sounds.resS"], second.resources["sounds.resS"]);
    const std::vector<uint8_t>& bank = first.resources["sounds.resS"];
    ASSERT_GT(bank.size(), 64u);
    EXPECT_EQ(std::memcmp(bank.data(), "PLSB", 4), 0);
    uint32_t offset = 0, size = 0;
    std::memcpy(&offset, bank.data() + 12, 4);
    std::memcpy(&size, bank.data() + 16, 4);
    // Stops the test if the member does not end with the bank, because the reads below rely on
    // offset and size.
    ASSERT_EQ(offset + size, bank.size());
    EXPECT_EQ(std::memcmp(bank.data() + offset, "RIFF", 4), 0);
    // 16-bit samples after the 44-byte header: a half second at 8000 Hz, peaking at 440 Hz.
    ASSERT_EQ(size, 44u + 4000u * 2u);
    GeneratedSound decoded;
    // PowerAt needs the rate to turn hertz into phase per frame, and it is not taken from the WAV
    // header here.
    decoded.rate = 8000;
    for (uint32_t i = 0; i < 4000; ++i)
    {
        int16_t value = 0;
        std::memcpy(&value, bank.data() + offset + 44 + i * 2, 2);
        decoded.samples.push_back(value / 32767.0f);
    }
    // Half a second separates frequencies about 2 Hz apart, which sets the tolerance.
    EXPECT_NEAR(StrongestFrequency(decoded, 100, 2000, 1, 0, 4000), 440, 2);

    // The README's example.
    std::ifstream example(std::string(PLIMO_DATAWRITER_EXAMPLES) + "/generated-sounds.json");
    std::stringstream text;
    text << example.rdbuf();
    DataDescription described;
    ASSERT_TRUE(ParseDataDescription(text.str(), described, error)) << error;
    // The example's four objects share a single resource file.
    EXPECT_EQ(described.objects.size(), 4u);
    EXPECT_EQ(described.resources.size(), 1u);
}
