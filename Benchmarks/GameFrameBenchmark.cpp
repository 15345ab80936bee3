#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GLFrameTrace.h"
#include "Classes/AppController/PlimoAppController.h"
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/Startup/PlayerServices.h"
#include "Classes/UI/ScreenManagerIPhone.h"
#include "Classes/UI/Sensors.h"
#include "Game/Characters/Creature.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/Firearm.h"
#include "Game/Effects/PooledEffect.h"
#include "Game/Effects/StraightProjectile.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/TurnToken.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Clock/PlatformClock.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/EAGL/EAGLDrawable.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/PropertyList.h"
#include "Platform/UIKit/RunLoop.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/PlayerLoop/Startup/EngineEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// A battle's frame of the game bundle through the whole player loop on the null device: the run scene
// (its lit tiles, the fog over them, the battle's HUD on the warden's turn) with eight raiders in two lines
// of four across the warden's room, each firing his pistol at the one facing him once a second of the
// game's time, staggered, every other shot a miss that flies past him to the wall or the floor. Every
// eighth of a second a muzzle effect comes from the pool and a round with its trail flies, landing as
// blood on a body, sparks on a wall or dust on the floor. Beside it the same frame with nobody firing,
// whose difference is the effects' share. The game runs at 30 frames a second: a frame has 33.3 ms.
// The same two frames drawn follow, in a second process of this program ("-drawn-battle"): the player
// started as plimo-player starts it without a display, on the OpenGL ES device over Mesa's llvmpipe with
// two rasteriser threads, each frame presented and never read back. Beside them the battle frame's
// baseline: its GL calls recorded once, with the data they carry, and issued again by plain GL calls on the
// same context, objects and drawable (checked once to draw the same pixels); the ratio says what the engine
// adds to the rasteriser's own cost. Then the title's and the demonstration's frames, each in a process of
// its own ("-drawn-title", "-drawn-demonstration") started on its scene as the player starts. Run it pinned
// to two cores (taskset -c a,b): the rasteriser's threads share them with the main thread, as on the
// machines the game is made for.
//
// Where the rasteriser's time goes in the drawn battle frame with effects: each draw and clear timed
// between two glFinish calls in a measuring build, summed over 177 frames and divided by them (two
// rasteriser threads on two cores of a busy machine; a draw timed alone also pays its own flush, so the
// sum, 99 ms, is above the pipelined frame's wall time):
//   target            program (what it draws)                            draws   ms a frame
//   screen, opaque    Marrowtide/Lit, base pass (tiles, walls, props)       41     46.6
//   screen, blended   Marrowtide/VertexColor (the fog overlay, one draw      1     17.5
//                     of 39,200 triangles over the whole view)
//   screen, opaque    Marrowtide/Lit, added lights (the lamps)              36     13.5
//   screen, opaque    the characters' skin                                  37      5.1
//   shadow 1024x1024  shadow caster                                         36      4.0
//   shadow 1024x1024  clear of colour and depth                              1      2.1
//   screen, blended   Plimo/Particle Texture (effects, the HUD's skin)       28      3.5
//   512x256 target    Unlit/Texture                                         40      3.4
//   screen            clears: colour, depth and stencil; then depth and      2      2.0
//                     stencil for the HUD's camera
//   screen            Marrowtide/Blob Shadow and the rest                   13      1.3
// The lit base pass sampled both reflection probes' cubes for every pixel although no material of the
// game reflects (llvmpipe runs a branch on a uniform for every pixel); without them it takes 26.5 ms.
// Pipelined, the drawn frame's wall time went from 56-57 ms to 48-55 ms with that (medians of five,
// runs taken in turn on the same two cores); the main thread's own share is about 9 ms of it.
// The fog overlay then drew only what its colours show (clear triangles left out, runs of one colour
// merged), and the map camera stopped drawing its 512x256 target while the map screen is closed: the
// frame with effects went from 31.5 / 31.9 ms to 26.9 / 27.6 ms, without them from 32.4 / 35.0 ms to
// 24.2 / 24.9 ms (min / median of three, the two builds run one after the other on cores 10 and 11).
// The drawn run prints the same profile from one replay of its recorded frame (programs by GL name, which
// change between runs; here named by their uniforms). Once, on cores 10 and 11 of a machine loaded far past
// its cores by other work, summed 49 ms:
//   target            program (what it draws)                            draws   ms a frame
//   screen, opaque    Marrowtide/Lit, base pass                             38     14.4
//   screen, blended   the fog overlay's vertex colours                       1     11.3
//   screen, opaque    the characters' skin                                  56      7.0
//   screen, blended   Marrowtide/Lit, added lights (with cube shadows)      40      6.7
//   screen, blended   one texture (the effects, the HUD's skin)             32      2.5
//   shadow 1024x1024  a lamp's shadow caster, and the map's clear        29, 1     2.3, 1.9
//   screen            the camera's clear, the HUD camera's clear          1, 1     1.5, 0.5
//   screen, blended   three more programs                                   18      1.0
// The engine's main thread held a fifth of the frame's CPU samples in a perf profile, the rasteriser's two
// threads the rest (56 % of all in compiled shader code): the replay's frame costs the rasteriser nearly
// what the engine's does. Three runs on cores 12 and 13 of that machine (its load 18 to 30 on 15 cores),
// min / median: the battle frame with effects on the null device 1.41 / 1.84 ms; drawn 37.7 / 56.7 ms,
// its raw-GL replay 34.0 / 45.4 ms, engine / raw 1.11 / 1.25 (taken in turn 1.10 / 1.17); the title
// 5.57 / 5.61 ms; the demonstration 34.6 / 34.7 ms. On such a machine the replay itself, the
// rasteriser's floor, is above the 33.3 ms a frame has.

namespace fs = std::filesystem;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using brenic::Ref;

namespace
{
constexpr int kShooters = 8;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr float kShotEvery = 1.0f / kShooters;
// The lines stand this far either side of the warden, their raiders this far apart.
constexpr float kLineOffset = 3.0f;
constexpr float kRaiderSpacing = 2.0f;

fs::path s_Bundle;
// Drawn, a frame is a turn of the application's run loop, whose display link runs the player loop and
// presents; on the null device the player loop is stepped directly.
bool s_Drawn = false;

void Step()
{
    if (s_Drawn)
        uikit::RunLoop::Main().RunOneTurn();
    else
        PlatformFrameStep(false);
}

// A built bundle, with the run as its first scene where asked, in a folder of this run's own that goes
// when the run ends: runs side by side do not share it.
std::string CopyBundle(const char* built, bool runFirst)
{
    const fs::path from = fs::path(built) / "Data";
    std::string folder = (fs::temp_directory_path() / "GameFrameBenchmark-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
    {
        std::perror("GameFrameBenchmark: mkdtemp");
        std::exit(1);
    }
    const fs::path bundle = folder;
    s_Bundle = bundle;
    std::atexit([] { fs::remove_all(s_Bundle); });
    fs::create_directories(bundle / "Data");
    for (const fs::directory_entry& entry : fs::directory_iterator(from))
        fs::copy_file(entry.path(), bundle / "Data" / entry.path().filename());
    if (runFirst)
        fs::copy_file(from / "level1", bundle / "Data" / "level0", fs::copy_options::overwrite_existing);
    return bundle.string();
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "GameFrameBenchmark: %s\n", what);
    std::exit(1);
}

struct Shooter
{
    Ref<M::NpcCharacter> raider;
    Ref<M::NpcCharacter> facing;
};

struct Battle
{
    Ref<M::PooledEffect> muzzle;
    Ref<M::StraightProjectile> round;
    std::vector<Shooter> shooters;
    // The rounds in flight, by strong handle, and when each lands: the game takes a round away then.
    struct Flying
    {
        uint32_t handle;
        float lands;
    };
    std::vector<Flying> flying;
    float nextShot = 0.0f;
    int nextShooter = 0;
    int shots = 0;
    bool firing = false;
};
Battle s_Battle;
bool s_Started = false;

// Each frame advances the game's clock by a 30th of a second, however long the machine took, as the
// game's frames do: at the largest time scale a frame's step is the largest one allowed, scaled.
void PaceAtThirtyFramesASecond()
{
    TimeManager& time = GetTimeManager();
    time.SetTimeScale(100.0f);
    time.SetMaximumDeltaTime(kFrameStep / 100.0f);
}

void Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Step();
}

// The run's raider, his pistol's effects taken for the shots, and seven copies of him: two lines facing
// each other across the warden, who then starts the battle with him and has the first turn.
void StartOnce()
{
    if (s_Started)
        return;
    s_Started = true;
    if (!s_Drawn)
    {
        const std::string bundle = CopyBundle(PLIMO_GAME_BUNDLE, true);
        InstallPlayerServices(bundle.c_str());
        PlatformInitApplication(bundle.c_str());
        PlatformInitGraphics(false);
        PlatformLoadFirstScene();
    }
    PaceAtThirtyFramesASecond();
    Frames(10);

    auto firearms = PE::Object::FindObjectsOfType<M::Firearm>();
    if (firearms->GetLength() != 1)
        Fail("the run does not hold the raider's one firearm");
    Ref<M::Firearm> pistol = (*firearms)[0];
    s_Battle.muzzle = pistol->muzzleEffectPrefab;
    s_Battle.round = pistol->projectilePrefab;
    Ref<M::NpcCharacter> raider = pistol->get_gameObject()->GetComponent<M::NpcCharacter>();
    auto units = PE::Object::FindObjectsOfType<M::PlayerUnit>();
    if (!PE::Object::op_Implicit(raider) || units->GetLength() != 1)
        Fail("the run has no raider or no warden");
    Ref<M::PlayerUnit> warden = (*units)[0];
    const PE::Vector3 centre = warden->get_Character()->get_transform()->get_position();

    std::vector<Ref<M::NpcCharacter>> raiders;
    for (int i = 0; i < kShooters; ++i)
    {
        const bool west = i < kShooters / 2;
        const int row = i % (kShooters / 2);
        const PE::Vector3 place = PE::Vector3::New(centre.x + (west ? -kLineOffset : kLineOffset), centre.y,
                                                   centre.z + kRaiderSpacing * (float(row) - 1.5f));
        const PE::Quaternion facing =
            PE::Quaternion::LookRotation(PE::Vector3::New(west ? 1.0f : -1.0f, 0, 0));
        Ref<M::NpcCharacter> one = raider;
        if (i > 0)
            one = brenic::As<PE::GameObject>(
                      PE::Object::Instantiate(Ref<PE::Object>(raider->get_gameObject()), place, facing))
                      ->GetComponent<M::NpcCharacter>();
        one->get_transform()->set_position(place);
        one->get_transform()->set_rotation(facing);
        raiders.push_back(one);
    }
    for (int i = 0; i < kShooters; ++i)
        s_Battle.shooters.push_back({raiders[size_t(i)], raiders[size_t((i + kShooters / 2) % kShooters)]});

    warden->StartBattleWith(raider);
    // The leader's turn begins a second after the battle's start, and waits for the player.
    Frames(45);
    Ref<M::EncounterManager> encounter = M::EncounterManager::get_Instance();
    if (encounter->get_Mode() != 2 || encounter->get_TurnToken()->get_Holder() != Ref<M::Unit>(warden))
        Fail("the battle did not start on the warden's turn");
}

// The rounds that have landed taken away, and one shot when its time has come.
void Fire()
{
    const float now = PE::Time::get_time();
    for (size_t i = 0; i < s_Battle.flying.size();)
    {
        if (s_Battle.flying[i].lands > now)
        {
            ++i;
            continue;
        }
        Ref<PE::Object> landed =
            Ref<PE::Object>::FromObject(brenic::GetHandleTarget(s_Battle.flying[i].handle));
        if (PE::Object::op_Implicit(landed))
            PE::Object::Destroy(landed);
        brenic::FreeHandle(s_Battle.flying[i].handle);
        s_Battle.flying[i] = s_Battle.flying.back();
        s_Battle.flying.pop_back();
    }
    if (!s_Battle.firing || now < s_Battle.nextShot)
        return;
    s_Battle.nextShot = now + kShotEvery;
    const Shooter& shooter = s_Battle.shooters[size_t(s_Battle.nextShooter)];
    s_Battle.nextShooter = (s_Battle.nextShooter + 1) % kShooters;
    const PE::Vector3 forward = shooter.raider->get_transform()->get_forward();
    const PE::Vector3 muzzle =
        PE::Vector3::op_Addition(shooter.raider->GetAimPoint(), PE::Vector3::op_Multiply(forward, 0.5f));
    PE::Vector3 aim = shooter.facing->GetAimPoint();
    // As a firearm's miss: past the target, a little high.
    if (s_Battle.shots++ % 2 == 1)
        aim = PE::Vector3::op_Addition(
            aim, PE::Vector3::op_Addition(forward, PE::Vector3::New(0.0f, 0.25f, 0.0f)));
    M::PooledEffect::Spawn(s_Battle.muzzle, muzzle, PE::Quaternion::LookRotation(forward));
    Ref<M::StraightProjectile> round = M::StraightProjectile::Launch(s_Battle.round, muzzle, aim);
    s_Battle.flying.push_back({brenic::NewStrongHandle(round->get_gameObject().GetObject()),
                               now + PE::Vector3::Distance(muzzle, aim) / round->speed});
}

// Fire or hold fire; a change runs two seconds of the game first, so that the effects of the one before
// have ended and those of the firing have reached their number.
void SetFiring(bool firing)
{
    if (s_Battle.firing == firing)
        return;
    s_Battle.firing = firing;
    for (int i = 0; i < int(2.0f / kFrameStep); ++i)
    {
        Fire();
        Step();
    }
}

void BM_BattleFrameWithEffects(benchmark::State& state)
{
    StartOnce();
    SetFiring(true);
    for (auto _ : state)
    {
        Fire();
        Step();
    }
}

void BM_BattleFrameWithoutEffects(benchmark::State& state)
{
    StartOnce();
    SetFiring(false);
    for (auto _ : state)
    {
        Fire();
        Step();
    }
}

// The drawn frame's pixels as the frame sink read them at their present, rows top-down.
std::vector<uint8_t> ReadNextPresent(void (*present)())
{
    const uint64_t wanted = EAGLFrameSinkPresentedCount() + 1;
    EAGLFrameSinkSetWantedFrame(wanted);
    present();
    EAGLFrameSinkSetWantedFrame(0);
    const EAGLFrame frame = EAGLGetLastFrame();
    if (frame.number != wanted || frame.rgba == nullptr)
        Fail("a drawn frame was not read back for the replay's check");
    return std::vector<uint8_t>(frame.rgba, frame.rgba + size_t(frame.width) * size_t(frame.height) * 4);
}

// The replay draws the same triangles with the same data on the same rasteriser, which draws them alike:
// a pixel may differ by a step of rounding, and a few pixels at most. Leaving out the frame's two
// glDrawArrays draws changes 16 of its 727,040 pixels.
constexpr int kChannelTolerance = 2;
constexpr double kDifferentShare = 0.000005;

GLFrameTrace* s_Trace = nullptr;

// Where the rasteriser's time goes in the recorded frame: each draw and clear of one replay timed alone,
// by target, program and blending, the costliest first. A draw timed alone also pays its own flush, so
// the sum is above the pipelined frame's wall time.
void PrintDrawCosts(GLFrameTrace& trace)
{
    std::vector<GLFrameTrace::DrawCost> costs = trace.ProfileDraws();
    std::sort(costs.begin(), costs.end(),
              [](const GLFrameTrace::DrawCost& a, const GLFrameTrace::DrawCost& b)
              { return a.milliseconds > b.milliseconds; });
    double total = 0.0;
    std::printf("%-12s %-11s %-8s %-8s %6s %9s\n", "framebuffer", "viewport", "program", "blended", "draws",
                "ms");
    for (const GLFrameTrace::DrawCost& cost : costs)
    {
        char viewport[32];
        std::snprintf(viewport, sizeof(viewport), "%dx%d", cost.width, cost.height);
        char program[16];
        std::snprintf(program, sizeof(program), "%u", cost.program);
        std::printf("%-12u %-11s %-8s %-8s %6d %9.2f\n", cost.framebuffer, viewport,
                    cost.clear ? "clear" : program, cost.blended ? "yes" : "no", cost.count,
                    cost.milliseconds);
        total += cost.milliseconds;
    }
    std::printf("%-12s %-11s %-8s %-8s %6s %9.2f\n", "", "", "", "", "", total);
}

constexpr int kRecordAttempts = 10;

// The battle frame with effects recorded once, and issued again into the drawable its frame drew: both
// presents are read back, and a replay that does not draw the same picture ends the program. Each read
// fills the drawable with the marker colour after it, so a replay that drew nothing shows the marker.
GLFrameTrace& RecordedBattleFrame()
{
    if (s_Trace != nullptr)
        return *s_Trace;
    CallLayerGLES* layer = GetCurrentCallLayer();
    if (layer == nullptr || EAGLGetCurrentContext() == nullptr)
        Fail("the drawn frame has no OpenGL ES context on the main thread to record");
    // A frame whose buffer pool makes or frees a buffer cannot be replayed on the same names: the next
    // frame is recorded instead.
    std::vector<uint8_t> engine;
    for (int attempt = 0; attempt < kRecordAttempts; ++attempt)
    {
        delete s_Trace;
        s_Trace = new GLFrameTrace();
        engine = ReadNextPresent(
            []
            {
                s_Trace->Begin(GetCurrentCallLayer()->GL());
                // The frame starts from the device's reset state, which the trace sets first: every
                // replay then starts from the state the recorded frame started from.
                GetUncheckedGfxDevice()->InvalidateCachedState();
                Fire();
                Step();
                s_Trace->End();
            });
        if (s_Trace->Failure().empty())
            break;
    }
    if (!s_Trace->Failure().empty())
    {
        std::fprintf(stderr, "GameFrameBenchmark: the frame's GL calls cannot be replayed (%s)\n",
                     s_Trace->Failure().c_str());
        std::exit(1);
    }
    s_Trace->TakeErrors();
    const std::vector<uint8_t> replayed = ReadNextPresent(
        []
        {
            s_Trace->Replay();
            if (s_Trace->TakeErrors())
                Fail("the raw-GL replay raised GL errors");
            EAGLPresentRenderbuffer(EAGLGetCurrentContext());
        });
    // The device's state cache no longer says what GL holds.
    GetUncheckedGfxDevice()->InvalidateCachedState();
    if (engine.size() != replayed.size())
        Fail("the replay's frame is not the size of the engine's");
    size_t different = 0;
    for (size_t i = 0; i < engine.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(int(engine[i + c]) - int(replayed[i + c])) > kChannelTolerance)
            {
                ++different;
                break;
            }
    const size_t pixels = engine.size() / 4;
    std::printf("The battle frame recorded: %zu GL calls, %zu draws, %zu bytes of data; the replay's frame "
                "differs from the engine's in %zu of %zu pixels\n",
                s_Trace->CallCount(), s_Trace->DrawCount(), s_Trace->PayloadBytes(), different, pixels);
    std::fflush(stdout);
    if (double(different) > kDifferentShare * double(pixels))
        Fail("the raw-GL replay does not draw the engine's frame");
    PrintDrawCosts(*s_Trace);
    GetUncheckedGfxDevice()->InvalidateCachedState();
    return *s_Trace;
}

// The same draws with the same data as the battle frame with effects, by plain GL calls: the rasteriser's
// own cost of the frame. Each replay is flushed as the engine's frame is, and nothing waits for it.
void BM_BattleFrameRawReplay(benchmark::State& state)
{
    StartOnce();
    SetFiring(true);
    GLFrameTrace& trace = RecordedBattleFrame();
    trace.TakeErrors();
    for (auto _ : state)
        trace.Replay();
    if (trace.TakeErrors())
        state.SkipWithError("the raw-GL replay raised GL errors");
    GetUncheckedGfxDevice()->InvalidateCachedState();
}

// The two sides taken in turn, a block of frames each, so that both meet the same load of a shared
// machine: the ratio of their sums is steadier than the ratio of two benchmarks run minutes apart. Each
// iteration is one block of each; its time is both blocks'.
constexpr int kBlockFrames = 15;
double s_EngineSeconds = 0.0;
double s_RawSeconds = 0.0;
int s_BlockFrames = 0;

void BM_BattleFrameEngineBesideRaw(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    StartOnce();
    SetFiring(true);
    GLFrameTrace& trace = RecordedBattleFrame();
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kBlockFrames; ++i)
        {
            Fire();
            Step();
        }
        trace.TakeErrors();
        const Clock::time_point engineEnd = Clock::now();
        for (int i = 0; i < kBlockFrames; ++i)
            trace.Replay();
        const Clock::time_point rawEnd = Clock::now();
        if (trace.TakeErrors())
        {
            state.SkipWithError("the raw-GL replay raised GL errors");
            break;
        }
        GetUncheckedGfxDevice()->InvalidateCachedState();
        s_EngineSeconds += std::chrono::duration<double>(engineEnd - start).count();
        s_RawSeconds += std::chrono::duration<double>(rawEnd - engineEnd).count();
        s_BlockFrames += kBlockFrames;
    }
}

// A scene that the player starts on as its first: frames as they come.
void BM_FirstSceneFrame(benchmark::State& state)
{
    if (!s_Started)
    {
        s_Started = true;
        PaceAtThirtyFramesASecond();
        Frames(30);
    }
    for (auto _ : state)
        Step();
}

// What a drawn child process draws.
enum class Drawn
{
    kNone,
    kBattle,
    kTitle,
    kDemonstration,
};
Drawn s_Scene = Drawn::kNone;

const char* kBattleWith = "BM_BattleFrameWithEffects/repeats:5";
const char* kBattleWithout = "BM_BattleFrameWithoutEffects/repeats:5";
const char* kBattleRaw = "BM_BattleFrameRawReplay/repeats:5";

void Register(const char* name, void (*function)(benchmark::State&))
{
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

void RegisterBenchmarks()
{
    if (s_Scene == Drawn::kTitle)
        Register("BM_TitleFrame", &BM_FirstSceneFrame);
    else if (s_Scene == Drawn::kDemonstration)
        Register("BM_DemonstrationFrame", &BM_FirstSceneFrame);
    else
    {
        Register("BM_BattleFrameWithEffects", &BM_BattleFrameWithEffects);
        if (s_Drawn)
        {
            Register("BM_BattleFrameRawReplay", &BM_BattleFrameRawReplay);
            Register("BM_BattleFrameEngineBesideRaw", &BM_BattleFrameEngineBesideRaw);
        }
        Register("BM_BattleFrameWithoutEffects", &BM_BattleFrameWithoutEffects);
    }
}

void PrintSummary(RatioReporter& reporter)
{
    if (s_Scene == Drawn::kTitle || s_Scene == Drawn::kDemonstration)
    {
        const bool title = s_Scene == Drawn::kTitle;
        const double frame =
            reporter.TimeOf(title ? "BM_TitleFrame/repeats:5" : "BM_DemonstrationFrame/repeats:5");
        if (frame > 0.0)
            std::printf("\nThe %s's frame drawn on llvmpipe (wall time): %.2f ms of the 33.3 ms a frame has "
                        "(%.0f%%)\n",
                        title ? "title" : "demonstration", frame, 100.0 * frame / 33.3);
        return;
    }
    const double with = reporter.TimeOf(kBattleWith);
    const double without = reporter.TimeOf(kBattleWithout);
    if (with > 0.0 && without > 0.0)
        std::printf("\nA battle's frame %s: %.2f ms of the 33.3 ms a frame has at 30 frames a second "
                    "(%.0f%%); the effects take %.2f ms of it (%.0f%%)\n",
                    s_Drawn ? "drawn on llvmpipe (wall time)" : "on the null device, main thread", with,
                    100.0 * with / 33.3, with - without, 100.0 * (with - without) / with);
    const double raw = reporter.TimeOf(kBattleRaw);
    if (with > 0.0 && raw > 0.0)
        std::printf("Its draws replayed by raw GL calls: %.2f ms; engine / raw %.2f\n", raw, with / raw);
    if (s_BlockFrames > 0 && s_RawSeconds > 0.0)
        std::printf(
            "Taken in turn, %d frames a side: engine %.2f ms, raw %.2f ms a frame; engine / raw %.2f\n",
            kBlockFrames, 1000.0 * s_EngineSeconds / s_BlockFrames, 1000.0 * s_RawSeconds / s_BlockFrames,
            s_EngineSeconds / s_RawSeconds);
    if (s_Started)
        std::printf("%d raiders fired %d shots, %d units in the battle, %d rounds in flight at the end\n",
                    kShooters, s_Battle.shots,
                    int(M::EncounterManager::get_Instance()->get_Members()->get_Count()),
                    int(s_Battle.flying.size()));
}

// Drawn, the benchmarks run inside the application's run loop once the first scene is up, at the end of a
// turn; each of their frames is a turn of its own.
void BenchmarkInTheRunLoop(void*)
{
    static bool ran = false;
    if (ran || uikit::RunLoop::Main().GetTickCount() < 10)
        return;
    ran = true;
    // The battle frame is recorded at the same point of the battle whatever the benchmarks' times: how many
    // frames they ran before it must not change what the replay is checked against.
    if (s_Scene == Drawn::kBattle)
    {
        StartOnce();
        SetFiring(true);
        RecordedBattleFrame();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    // The replay's check reads back two presents of its own.
    std::printf("%llu frames presented, %llu read back\n",
                static_cast<unsigned long long>(EAGLFrameSinkPresentedCount()),
                static_cast<unsigned long long>(EAGLFrameSinkReadBackCount()));
    uikit::Application::Shared().RequestTermination();
}

int RunDrawn()
{
    s_Drawn = true;
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    const char* playerArguments[] = {"plimo-player"};
    StartPlatformClock(GetPlatformTicks());
    InitPlatformLayer();
    EngineInitRuntime(1, playerArguments);
    const std::string bundle = s_Scene == Drawn::kDemonstration
                                   ? CopyBundle(PLIMO_DEMO_BUNDLE, false)
                                   : CopyBundle(PLIMO_GAME_BUNDLE, s_Scene == Drawn::kBattle);
    uikit::SetMainBundlePath(bundle.c_str());
    InstallPlayerServices(bundle.c_str());
    InstallScreenManagerIPhone();
    RegisterPlatformFeatures();
    RegisterPlimoAppController();
    // As the player: no frame read back.
    EAGLFrameSinkSetKeepEveryFrame(false);
    uikit::RunLoop::Main().AddTurnObserver(&BenchmarkInTheRunLoop, nullptr);
    char* applicationArguments[] = {const_cast<char*>("plimo-player"), nullptr};
    return uikit::ApplicationMain(1, applicationArguments, nullptr, "PlimoAppController");
}

const char* const kDrawnOptions[] = {"-drawn-battle", "-drawn-title", "-drawn-demonstration"};

// Each drawn scene in a process of its own, with the benchmark options this one was given.
void RunDrawnBeside(const std::vector<char*>& arguments)
{
    for (const char* option : kDrawnOptions)
    {
        std::vector<char*> child = arguments;
        child.insert(child.begin() + 1, const_cast<char*>(option));
        child.push_back(nullptr);
        std::fflush(stdout);
        pid_t pid = 0;
        if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, child.data(), environ) != 0)
        {
            std::perror("GameFrameBenchmark: posix_spawn");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            std::fprintf(stderr, "GameFrameBenchmark: the drawn run %s failed (%d)\n", option, status);
            std::exit(1);
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<char*> arguments(argv, argv + argc);
    for (size_t i = 0; argc > 1 && i < std::size(kDrawnOptions); ++i)
        if (std::strcmp(argv[1], kDrawnOptions[i]) == 0)
            s_Scene = Drawn(i + 1);
    if (s_Scene != Drawn::kNone)
    {
        s_Drawn = true;
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    benchmark::Initialize(&argc, argv);
    RegisterBenchmarks();
    if (s_Drawn)
        return RunDrawn();
    ParseCommandLine(argc, argv);
    InitializeMemoryManager();
    const char* playerArguments[] = {"plimo-player", "-batchmode"};
    PlatformPreInit(2, playerArguments);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    benchmark::Shutdown();
    RunDrawnBeside(arguments);
    return 0;
}
