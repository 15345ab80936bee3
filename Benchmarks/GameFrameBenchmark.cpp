#include "Benchmarks/BenchmarkRatios.h"
#include "Classes/Startup/PlayerServices.h"
#include "Game/Combat/Firearm.h"
#include "Game/Effects/PooledEffect.h"
#include "Game/Effects/StraightProjectile.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/Handles.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A fight's frame of the game bundle through the whole player loop on the null device: the run scene
// (its lit tiles, the fog over them, the HUD) with eight of its raiders standing in a line, each firing his
// pistol once a second of the game's time, staggered, so that every eighth of a second a muzzle effect
// comes from the pool and a round with its trail flies six units; beside it the same frame with nobody
// firing, whose difference is the effects' share. The game runs at 30 frames a second: a frame has 33.3 ms.

namespace fs = std::filesystem;
namespace PE = PlimoEngine;
using brenic::Ref;

namespace
{
constexpr int kShooters = 8;
constexpr float kShotEvery = 1.0f / kShooters;
// Long enough for a round to land, so that as many fly as in the game.
constexpr float kRoundLife = 0.5f;

// The built game bundle with the run as its first scene, in a folder of its own.
std::string RunFirstBundle()
{
    const fs::path from = fs::path(PLIMO_GAME_BUNDLE) / "Data";
    const fs::path bundle = fs::temp_directory_path() / "GameFrameBenchmark";
    fs::remove_all(bundle);
    fs::create_directories(bundle / "Data");
    for (const fs::directory_entry& entry : fs::directory_iterator(from))
        fs::copy_file(entry.path(), bundle / "Data" / entry.path().filename());
    fs::copy_file(from / "level1", bundle / "Data" / "level0", fs::copy_options::overwrite_existing);
    return bundle.string();
}

struct Fight
{
    Ref<Marrowtide::PooledEffect> muzzle;
    Ref<Marrowtide::StraightProjectile> round;
    std::vector<PE::Vector3> muzzles;
    struct Flying
    {
        uint32_t handle;
        float until;
    };
    std::vector<Flying> flying;
    float nextShot = 0.0f;
    int nextShooter = 0;
    int shots = 0;
};
Fight s_Fight;
bool s_Started = false;

void StartOnce()
{
    if (s_Started)
        return;
    s_Started = true;
    const std::string bundle = RunFirstBundle();
    InstallPlayerServices(bundle.c_str());
    PlatformInitApplication(bundle.c_str());
    PlatformInitGraphics(false);
    PlatformLoadFirstScene();
    for (int i = 0; i < 10; ++i)
        PlatformFrameStep(false);
    auto firearms = PE::Object::FindObjectsOfType<Marrowtide::Firearm>();
    if (firearms->GetLength() != 1)
    {
        std::fprintf(stderr, "the run holds %d firearms, not the raider's one\n", int(firearms->GetLength()));
        std::exit(1);
    }
    Ref<Marrowtide::Firearm> pistol = (*firearms)[0];
    s_Fight.muzzle = pistol->muzzleEffectPrefab;
    s_Fight.round = pistol->projectilePrefab;
    Ref<PE::GameObject> raider = pistol->get_gameObject();
    const PE::Vector3 at = raider->get_transform()->get_position();
    // The raider and seven copies a unit and a half apart across the tile, each firing from his hand's
    // height.
    for (int i = 0; i < kShooters; ++i)
    {
        const PE::Vector3 place = PE::Vector3::New(at.x, at.y, at.z - 5.0f + 1.5f * float(i));
        if (i > 0)
            PE::Object::Instantiate(Ref<PE::Object>(raider), place, raider->get_transform()->get_rotation());
        s_Fight.muzzles.push_back(PE::Vector3::New(place.x - 0.4f, place.y + 0.75f, place.z));
    }
    for (int i = 0; i < 10; ++i)
        PlatformFrameStep(false);
}

// One shot when its time has come, and the rounds whose time is over taken away.
void Fire()
{
    const float now = PE::Time::get_time();
    for (size_t i = 0; i < s_Fight.flying.size();)
    {
        if (s_Fight.flying[i].until > now)
        {
            ++i;
            continue;
        }
        Ref<PE::Object> landed = Ref<PE::Object>::FromObject(brenic::GetHandleTarget(s_Fight.flying[i].handle));
        if (PE::Object::op_Implicit(landed))
            PE::Object::Destroy(landed);
        brenic::FreeHandle(s_Fight.flying[i].handle);
        s_Fight.flying[i] = s_Fight.flying.back();
        s_Fight.flying.pop_back();
    }
    if (now < s_Fight.nextShot)
        return;
    s_Fight.nextShot = now + kShotEvery;
    const PE::Vector3 from = s_Fight.muzzles[size_t(s_Fight.nextShooter)];
    s_Fight.nextShooter = (s_Fight.nextShooter + 1) % kShooters;
    ++s_Fight.shots;
    const PE::Vector3 to = PE::Vector3::New(from.x - 6.0f, from.y - 0.2f, from.z);
    Marrowtide::PooledEffect::Spawn(s_Fight.muzzle, from, PE::Quaternion::LookRotation(PE::Vector3::New(-1, 0, 0)));
    Ref<Marrowtide::StraightProjectile> round = Marrowtide::StraightProjectile::Launch(s_Fight.round, from, to);
    s_Fight.flying.push_back({brenic::NewStrongHandle(round->get_gameObject().GetObject()), now + kRoundLife});
}

void BM_FightFrameWithEffects(benchmark::State& state)
{
    StartOnce();
    for (auto _ : state)
    {
        Fire();
        PlatformFrameStep(false);
    }
}
BENCHMARK(BM_FightFrameWithEffects)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FightFrameWithoutEffects(benchmark::State& state)
{
    StartOnce();
    for (auto _ : state)
        PlatformFrameStep(false);
}
BENCHMARK(BM_FightFrameWithoutEffects)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace

int main(int argc, char** argv)
{
    ParseCommandLine(argc, argv);
    InitializeMemoryManager();
    const char* playerArguments[] = {"plimo-player", "-batchmode"};
    PlatformPreInit(2, playerArguments);
    benchmark::Initialize(&argc, argv);
    KeepOnCurrentProcessor();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double with = reporter.TimeOf("BM_FightFrameWithEffects/repeats:5");
    const double without = reporter.TimeOf("BM_FightFrameWithoutEffects/repeats:5");
    if (with > 0.0 && without > 0.0)
        std::printf("\nA fight's frame: %.2f ms of the 33.3 ms a frame has at 30 frames a second (%.0f%%); "
                    "the effects take %.2f ms of it (%.0f%%)\n",
                    with, 100.0 * with / 33.3, with - without, 100.0 * (with - without) / with);
    std::printf("%d shooters fired %d shots; %d raiders in the scene\n", kShooters, s_Fight.shots,
                int(PE::Object::FindObjectsOfType<Marrowtide::Firearm>()->GetLength()));
    benchmark::Shutdown();
    return 0;
}
