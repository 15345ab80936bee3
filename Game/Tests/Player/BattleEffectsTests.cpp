#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Game/Tests/Player/GameTestScenes.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Tools/DataWriter/Generators/SoundGenerator.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

// A battle of the shipped game seen and heard in the real player: the title starts a run, the run's raider
// sees the warden and shoots at him with his pistol, whose pooled muzzle effect and trailed bolt come from
// the game's effect prefabs. The test scripts walk the warden, end his turns, fix the seed and write the
// frames of the encounter's modes and of every shot; the engine tests' frame pacer makes every frame last
// 0.02 s, and the captured sound has one block of 1024 sample frames per frame.

namespace
{
constexpr size_t kBlock = 1024;

std::vector<uint8_t> BattleEffectsManagers()
{
    const std::string assembly = "\"Marrowtide.dll\"";
    const std::string managers =
        Replaced(ReadText(GameDescriptionPath("globalgamemanagers.json")), assembly,
                 assembly + ", \"MarrowtideTests.dll\", \"PlimoPlayerTests.dll\"");
    EXPECT_NE(managers.find("\"value\": 0.3333333"), std::string::npos);
    return Serialize(Replaced(managers, "\"value\": 0.3333333", "\"value\": 0.02"));
}

// After the run scene's objects: the fight's driver, the shot watch, the seed and the frame pacer. The
// scene's player unit is 2341, its tap simulator 2050, its HUD camera 2028, its encounter manager 2321, its
// end-turn button 2394 and its raider's character 4648.
std::string BattleEffectsRig()
{
    const std::vector<std::string> records = {
        SceneScript(5200, "RunBattleScript", "MarrowtideTests.dll"),
        R"({"localIdentifier":5201,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneScript(5202, "ShotWatch", "MarrowtideTests.dll"),
        SceneScript(5203, "FixedSeed", "MarrowtideTests.dll"),
        SceneObject(5210, "Test rig", {5212, 5213, 5214, 5215}),
        SceneBehaviour(5212, 5210, 5201, R"(,{"name":"quitAtFrame","type":"int","value":0})"),
        SceneBehaviour(5213, 5210, 5200,
                       SceneReference("player", "PlayerUnit", 2341) + SceneReference("taps", "UiTapSimulator", 2050) +
                           SceneReference("hudCamera", "Camera", 2028) +
                           SceneReference("manager", "EncounterManager", 2321) +
                           SceneReference("endTurn", "UiButton", 2394) + SceneReference("raider", "NpcCharacter", 4648)),
        SceneBehaviour(5214, 5210, 5202, SceneReference("manager", "EncounterManager", 2321)),
        SceneBehaviour(5215, 5210, 5203, R"(,{"name":"seed","type":"int","value":5})"),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// The shipped scenes under the shipped managers, the run with the rig: from the title (driven to a new
// run, so that the music player it holds plays on in the run) or from the run itself.
fs::path BattleEffectsBundle(const char* name, bool fromTitle)
{
    BundleFiles files = SampleFiles();
    const std::string rig = BattleEffectsRig();
    if (fromTitle)
    {
        GameSceneFileInto(files, "level0", "Menu.json", kMenuDriverObjects);
        GameSceneFileInto(files, "level1", "Game.json", rig.c_str());
    }
    else
    {
        GameSceneFileInto(files, "level0", "Game.json", rig.c_str());
        GameSceneFileInto(files, "level1", "Menu.json", "[]");
    }
    GameSceneFileInto(files, "level2", "Tutorial.json", "[]");
    files["globalgamemanagers"] = BattleEffectsManagers();
    files["sharedassets0.assets"] = Serialize(ReadText(GameDescriptionPath("sharedassets0.assets.json")));
    return MakeBundle(name, files, false);
}

struct WatchedShot
{
    int frame;
    float from[3], to[3];
};

std::vector<WatchedShot> ShotsIn(const std::string& output)
{
    std::vector<WatchedShot> shots;
    const std::regex line("Shot at frame (\\d+) from (\\S+) (\\S+) (\\S+) to (\\S+) (\\S+) (\\S+)");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
    {
        WatchedShot shot{std::stoi((*it)[1]), {}, {}};
        for (int i = 0; i < 3; ++i)
        {
            shot.from[i] = std::stof((*it)[2 + i]);
            shot.to[i] = std::stof((*it)[5 + i]);
        }
        shots.push_back(shot);
    }
    return shots;
}

int FrameOf(const std::string& output, const std::string& marker)
{
    std::smatch found;
    return std::regex_search(output, found, std::regex(marker + " at frame (\\d+)")) ? std::stoi(found[1]) : -1;
}

// The captured WAV's 32-bit float samples mixed down to mono (its canonical 44-byte header checked).
std::vector<float> CapturedMono(const fs::path& path, int& rate)
{
    const std::string bytes = ReadText(path);
    std::vector<float> mono;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0)
        return mono;
    uint16_t channels = 0, bits = 0;
    uint32_t sampleRate = 0;
    std::memcpy(&channels, bytes.data() + 22, 2);
    std::memcpy(&sampleRate, bytes.data() + 24, 4);
    std::memcpy(&bits, bytes.data() + 34, 2);
    if (bits != 32 || channels == 0)
        return mono;
    rate = int(sampleRate);
    const size_t frames = (bytes.size() - 44) / 4 / channels;
    mono.resize(frames);
    for (size_t f = 0; f < frames; ++f)
    {
        float sum = 0;
        for (size_t c = 0; c < channels; ++c)
        {
            float v;
            std::memcpy(&v, bytes.data() + 44 + (f * channels + c) * 4, 4);
            sum += v;
        }
        mono[f] = sum / float(channels);
    }
    return mono;
}

// The energy of a block's sample-to-sample changes: a shot's crack stands out of the music in it.
double CrackOf(const std::vector<float>& mono, int block)
{
    double sum = 0;
    for (size_t i = size_t(block) * kBlock + 1; i < size_t(block + 1) * kBlock && i < mono.size(); ++i)
        sum += double(mono[i] - mono[i - 1]) * double(mono[i] - mono[i - 1]);
    return sum;
}

// Every fourth of the samples, each the mean of four: enough for the pitches a chord is told by.
std::vector<float> Quartered(const std::vector<float>& samples, size_t first, size_t last)
{
    std::vector<float> quarter;
    last = std::min(last, samples.size());
    for (size_t i = first; i + 4 <= last; i += 4)
        quarter.push_back((samples[i] + samples[i + 1] + samples[i + 2] + samples[i + 3]) * 0.25f);
    return quarter;
}

// The share of each of the twelve pitch classes in [first, last) of the samples, from the energies at
// the semitones of four and a half octaves (65 Hz to 1.5 kHz), as a unit vector.
std::vector<double> Chroma(const std::vector<float>& samples, size_t first, size_t last, int rate)
{
    std::vector<double> chroma(12, 0.0);
    last = std::min(last, samples.size());
    for (int note = 36; note < 91; ++note)
    {
        const double frequency = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        const double w = 2.0 * M_PI * frequency / rate, c = 2.0 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (size_t i = first; i < last; ++i)
        {
            const double s0 = samples[i] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        chroma[note % 12] += s1 * s1 + s2 * s2 - c * s1 * s2;
    }
    double norm = 0;
    for (double v : chroma)
        norm += v * v;
    for (double& v : chroma)
        v /= std::sqrt(std::max(norm, 1e-30));
    return chroma;
}

double Likeness(const std::vector<double>& a, const std::vector<double>& b)
{
    double dot = 0;
    for (size_t i = 0; i < a.size(); ++i)
        dot += a[i] * b[i];
    return dot;
}

// Each music clip of the title scene as the writer generates it, by name, quartered.
std::map<std::string, std::vector<float>> MusicClips(int& rate)
{
    rapidjson::Document menu;
    menu.Parse(ReadText(GameDescriptionPath("Menu.json")).c_str());
    std::map<std::string, std::vector<float>> clips;
    for (const rapidjson::Value& object : menu["objects"].GetArray())
    {
        if (!object.HasMember("sound") || !object["sound"].HasMember("synth") ||
            !object["sound"]["synth"].HasMember("music"))
            continue;
        GeneratedSound sound;
        std::string error;
        EXPECT_TRUE(GenerateSound(object["sound"]["synth"], "sound.synth", sound, error)) << error;
        std::vector<float> mono(sound.Frames());
        for (size_t f = 0; f < mono.size(); ++f)
            for (int c = 0; c < sound.channels; ++c)
                mono[f] += sound.samples[f * sound.channels + c] / float(sound.channels);
        rate = sound.rate;
        clips[object["sound"]["m_Name"].GetString()] = Quartered(mono, 0, mono.size());
    }
    return clips;
}

// The music clip that some stretch of the same length is most like the captured blocks [first, last),
// and how much more like it than the best stretch of any other clip.
std::string LikestClip(const std::map<std::string, std::vector<float>>& clips, int clipRate,
                       const std::vector<float>& mono, int first, int last, int rate, double& margin)
{
    EXPECT_EQ(clipRate, rate);
    const std::vector<float> captured = Quartered(mono, size_t(first) * kBlock, size_t(last) * kBlock);
    const std::vector<double> heard = Chroma(captured, 0, captured.size(), rate / 4);
    const size_t length = captured.size();
    std::string best;
    double bestLikeness = -1, second = -1;
    for (const auto& [name, clip] : clips)
    {
        double likeness = -1;
        for (size_t at = 0; at + length <= clip.size(); at += std::max<size_t>(length / 2, 1))
            likeness = std::max(likeness, Likeness(heard, Chroma(clip, at, at + length, rate / 4)));
        if (likeness > bestLikeness)
        {
            second = bestLikeness;
            bestLikeness = likeness;
            best = name;
        }
        else
            second = std::max(second, likeness);
    }
    margin = bestLikeness - second;
    return best;
}
// A saved frame's pixels (rows top-down), and the frame at half size, each pixel the mean of four, which
// evens out the rasteriser's edges.
struct SavedFrame
{
    std::string rgba;
    int width = 0, height = 0;
    const uint8_t* At(int x, int y) const
    {
        return reinterpret_cast<const uint8_t*>(rgba.data()) + (size_t(y) * width + x) * 4;
    }
};

std::vector<uint8_t> HalvedFrame(const SavedFrame& frame)
{
    const int width = frame.width / 2, height = frame.height / 2;
    std::vector<uint8_t> half(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                half[(size_t(y) * width + x) * 4 + c] = uint8_t(
                    (frame.At(2 * x, 2 * y)[c] + frame.At(2 * x + 1, 2 * y)[c] + frame.At(2 * x, 2 * y + 1)[c] +
                     frame.At(2 * x + 1, 2 * y + 1)[c] + 2) / 4);
    return half;
}
} // namespace

// The run's fight without the title, so without music: the raider's shots are the loudest thing heard.
// Each bolt leaves the muzzle with the pooled muzzle effect there in the same frame; a missed bolt flies on
// past the warden, a hit one stops at him; and each shot's sound begins within two blocks of its frame
// (block b of the sound is heard in frame b + 1, as the battle's cue shows).
TEST(GamePlayer, TheRunsRaiderShootsBoltsFromHisMuzzleAndEachShotIsHeardAtItsFrame)
{
    const fs::path bundle = BattleEffectsBundle("BattleEffectsShots", false);
    DataHome dataHome(bundle.parent_path() / "BattleEffectsShotsHome");
    const fs::path wav = bundle / "battle.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 6000 -audio-capture-file " + wav.string());
    ASSERT_EQ(0, run.status) << run.output;
    for (const char* unexpected : {"Exception", "rror", "arning"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
    const int battle = FrameOf(run.output, "Encounter mode 2");
    const std::vector<WatchedShot> shots = ShotsIn(run.output);
    ASSERT_GT(battle, 0) << run.output;
    ASSERT_GE(shots.size(), 3u) << run.output;
    ExpectInOrder(run.output, {"Encounter mode 2", "Turn of Raider", "Shot at frame", "The warden is down"});

    // Hits end at the warden's aim point, which every attack of the pistol aims at anew; misses fly on by
    // the shooter's forward and a quarter higher.
    const WatchedShot* hit = nullptr;
    int misses = 0;
    for (const WatchedShot& shot : shots)
    {
        SCOPED_TRACE("shot at frame " + std::to_string(shot.frame));
        EXPECT_NE(run.output.find("Muzzle effect at frame " + std::to_string(shot.frame) + " at "),
                  std::string::npos) << "its muzzle effect in the same frame";
        if (!hit || shot.to[1] < hit->to[1])
            hit = &shot;
    }
    for (const WatchedShot& shot : shots)
    {
        const float dx = shot.to[0] - shot.from[0], dz = shot.to[2] - shot.from[2];
        const float hx = hit->to[0] - hit->from[0], hz = hit->to[2] - hit->from[2];
        if (std::fabs(shot.to[1] - hit->to[1]) < 1e-3f)
            continue;
        ++misses;
        EXPECT_NEAR(shot.to[1] - hit->to[1], 0.25f, 1e-3f) << shot.frame;
        EXPECT_GT(std::sqrt(dx * dx + dz * dz) - std::sqrt(hx * hx + hz * hz), 0.25f)
            << "a miss flies on past the warden, shot at frame " << shot.frame;
    }
    EXPECT_GT(misses, 0) << "the seed gives the raider a miss";
    EXPECT_LT(misses, int(shots.size())) << "and a hit";

    int rate = 0;
    const std::vector<float> mono = CapturedMono(wav, rate);
    ASSERT_EQ(rate, 48000);
    ASSERT_GT(mono.size(), size_t(shots.back().frame + 20) * kBlock);
    for (const WatchedShot& shot : shots)
    {
        SCOPED_TRACE("shot at frame " + std::to_string(shot.frame));
        const int block = shot.frame - 1;
        double quiet = 0;
        for (int b = block - 8; b < block - 2; ++b)
            quiet = std::max(quiet, CrackOf(mono, b));
        int onset = -1;
        for (int b = block - 3; b <= block + 4 && onset < 0; ++b)
            if (CrackOf(mono, b) > 10.0 * quiet + 0.05)
                onset = b;
        ASSERT_GE(onset, 0) << "no shot heard near its frame";
        EXPECT_LE(std::abs(onset - block), 2) << "heard at block " << onset;
    }

    // Seen: the same fight drawn, its frames numbered as the sound's blocks. Just after the first shot the
    // bolt's trail leaves the muzzle, where the flash and its light brighten the ground, all of it near
    // the raider: against the frame before his shot only a small patch grew brighter. The first run saved
    // its defeat, so this one starts on fresh preferences.
    DataHome drawnHome(bundle.parent_path() / "BattleEffectsShotsDrawnHome");
    UseMesa();
    const int shot = shots.front().frame;
    const fs::path pngs = bundle / "shot%d.png";
    const PlayerRun drawn = RunPlayer(bundle, "-frames " + std::to_string(shot + 3) + " -capture-frames " +
                                                  std::to_string(shot - 3) + "," + std::to_string(shot + 1) +
                                                  " -capture-file '" + pngs.string() + "'");
    ASSERT_EQ(0, drawn.status) << drawn.output;
    ASSERT_NE(drawn.output.find("Shot at frame " + std::to_string(shot) + " "), std::string::npos)
        << "the drawn fight fires at the same frame\n" << drawn.output;
    SavedFrame before, after;
    std::string error;
    ASSERT_TRUE(EAGLReadPNG((bundle / ("shot" + std::to_string(shot - 3) + ".png")).c_str(), before.rgba,
                            before.width, before.height, error)) << error;
    ASSERT_TRUE(EAGLReadPNG((bundle / ("shot" + std::to_string(shot + 1) + ".png")).c_str(), after.rgba,
                            after.width, after.height, error)) << error;
    ASSERT_EQ(after.width, 1136);
    ASSERT_EQ(after.height, 640);
    int brighter = 0, left = after.width, right = 0, top = after.height, bottom = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x)
        {
            int rise = 0;
            for (int c = 0; c < 3; ++c)
                rise += int(after.At(x, y)[c]) - int(before.At(x, y)[c]);
            if (rise <= 45)
                continue;
            ++brighter;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_GT(brighter, 100) << "the flash, its light and the bolt";
    EXPECT_LT(right - left, 200) << left << " to " << right;
    EXPECT_LT(bottom - top, 150) << top << " to " << bottom;
    const std::vector<uint8_t> half = HalvedFrame(after);
    EXPECT_TRUE(MatchesGoldenImage("GameRunRaidersShot", half.data(), after.width / 2, after.height / 2, 24));
}

// Heard: the run plays the exploring playlist until the raider sees the warden; from the frame the
// encounter turns to battle a tension clip plays instead, each clip told apart from the others by its
// chords (the captured blocks against the clips the writer makes).
TEST(GamePlayer, TheRunsMusicTurnsFromThePlaylistToTensionWhenTheBattleStarts)
{
    const fs::path bundle = BattleEffectsBundle("BattleEffectsMusic", true);
    DataHome dataHome(bundle.parent_path() / "BattleEffectsMusicHome");
    // The first launch goes to the tutorial; the title shows from the next.
    ASSERT_EQ(0, RunPlayer(bundle, "-batchmode -frames 30").status);
    const fs::path wav = bundle / "battle.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 6000 -audio-capture-file " + wav.string());
    ASSERT_EQ(0, run.status) << run.output;
    for (const char* unexpected : {"Exception", "rror", "arning"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
    ExpectInOrder(run.output, {"Tapped New run", "Encounter mode 1", "Encounter mode 2", "Shot at frame"});
    const int battle = FrameOf(run.output, "Encounter mode 2");
    const std::vector<WatchedShot> shots = ShotsIn(run.output);
    ASSERT_GE(battle, 300) << run.output;
    ASSERT_FALSE(shots.empty()) << run.output;

    int rate = 0;
    const std::vector<float> mono = CapturedMono(wav, rate);
    ASSERT_EQ(rate, 48000);
    int clipRate = 0;
    const std::map<std::string, std::vector<float>> clips = MusicClips(clipRate);
    ASSERT_EQ(clips.size(), 4u);
    // The last second before the battle's frame; after it, the stretch between the turns' cues and the
    // raider's first shot.
    const int block = battle - 1;
    double margin = 0;
    const std::string exploring = LikestClip(clips, clipRate, mono, block - 50, block, rate, margin);
    EXPECT_TRUE(exploring == "Tide" || exploring == "Reef") << exploring;
    EXPECT_GT(margin, 0.05) << exploring;
    const int first = shots.front().frame - 30, last = shots.front().frame - 2;
    ASSERT_GT(first, block + 60) << "the raider shoots before the cues are over";
    EXPECT_EQ(LikestClip(clips, clipRate, mono, first, last, rate, margin), "Drums");
    EXPECT_GT(margin, 0.05);
}

namespace
{
// The volley scene's rig: the seed (under which both of the gunner's shots miss), the gunner's turn of eight points, the battle log, the shot watch and the
// frame pacer; the gunner's combat behaviour is swapped for the logging one, which ends the run when the
// attack is over.
const char kMissedVolleyObjects[] = R"([
{"localIdentifier":14,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"LoggedCombatBehaviour"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"LoggedCombatBehaviour"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":15,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FixedSeed"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FixedSeed"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":17,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"TurnStarter"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"TurnStarter"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":18,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"BattleLog"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"BattleLog"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":24,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"ShotWatch"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"ShotWatch"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":25,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":170,"classID":1,"className":"GameObject","version":5,"fields":[{"name":"m_Component","type":"vector","element":{"type":"ComponentPair","fields":[{"name":"component","type":"PPtr<Component>"}]},"value":[{"component":{"fileID":0,"pathID":171}},{"component":{"fileID":0,"pathID":172}},{"component":{"fileID":0,"pathID":174}},{"component":{"fileID":0,"pathID":177}},{"component":{"fileID":0,"pathID":178}},{"component":{"fileID":0,"pathID":179}}]},{"name":"m_Layer","type":"unsigned int","value":0},{"name":"m_Name","type":"string","value":"Test rig"},{"name":"m_Tag","type":"UInt16","value":0},{"name":"m_IsActive","type":"bool","align":true,"value":true}]},
{"localIdentifier":171,"classID":4,"className":"Transform","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":170}},{"name":"m_LocalRotation","type":"Quaternionf","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"},{"name":"w","type":"float"}],"value":{"x":0,"y":0,"z":0,"w":1}},{"name":"m_LocalPosition","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":0,"y":0,"z":0}},{"name":"m_LocalScale","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":1,"y":1,"z":1}},{"name":"m_Children","type":"vector","element":{"type":"PPtr<Transform>"},"value":[]},{"name":"m_Father","type":"PPtr<Transform>","value":{"fileID":0,"pathID":0}}]},
{"localIdentifier":172,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":170}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":15}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"seed","type":"int","value":4}]},
{"localIdentifier":174,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":170}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":17}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"agent","type":"PPtr<$CombatBehaviour>","value":{"fileID":0,"pathID":120}},{"name":"points","type":"int","value":8}]},
{"localIdentifier":177,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":170}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":24}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"manager","type":"PPtr<$EncounterManager>","value":{"fileID":0,"pathID":0}}]},
{"localIdentifier":178,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":170}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":18}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"walker","type":"PPtr<$NavMover>","value":{"fileID":0,"pathID":113}},{"name":"target","type":"PPtr<$Combatant>","value":{"fileID":0,"pathID":33}}]},
{"localIdentifier":179,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":170}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":25}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"quitAtFrame","type":"int","value":0}]}
])";
} // namespace

// Misses of one volley drift: the gunner's carbine fires both its rounds at the warden behind the crate and,
// under the seed, misses with both; the second bolt goes on from where the first went, a unit further along
// the shooter's forward and a quarter higher again.
TEST(GamePlayer, EachMissOfAVolleyDriftsFurtherThanTheOneBefore)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneWith(kMissedVolleyObjects, {{120, 14}});
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("MissedVolley", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 100000");
    ASSERT_EQ(0, run.status) << run.output;
    for (const char* unexpected : {"Exception", "rror", "missing"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
    ExpectInOrder(run.output, {"Shot at frame", "Shot at frame", "OnAttackResolved 0", "OnAttackResolved 0",
                               "OnAttackFinished"});
    const std::vector<WatchedShot> shots = ShotsIn(run.output);
    ASSERT_EQ(shots.size(), 2u) << run.output;
    float step[3], second[3];
    for (int i = 0; i < 3; ++i)
        step[i] = shots[1].to[i] - shots[0].to[i];
    EXPECT_NEAR(step[1], 0.25f, 1e-4f);
    EXPECT_NEAR(std::sqrt(step[0] * step[0] + step[2] * step[2]), 1.0f, 1e-3f) << "a unit along the forward";
    for (int i = 0; i < 3; ++i)
        second[i] = shots[1].to[i] - shots[1].from[i];
    const float firstReach = std::hypot(shots[0].to[0] - shots[0].from[0], shots[0].to[2] - shots[0].from[2]);
    EXPECT_GT(std::hypot(second[0], second[2]), firstReach + 0.5f) << "the second goes further";
}
