// Noise-driven particles in the player, looked at in process: no script reads particles.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerParticleDescriptions.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The emitted count, the count checks and the comparison loop all use this one value, so they stay
// in step when it changes.
constexpr size_t kNoisyParticles = 600;

// A system of 600 particles at rest, spread over the default cone's disc, pushed by two-octave 3-D noise
// (two jobs of particles), with the given positionAmount.
std::string NoisySystemDescriptions(int gameObjectID, const std::string& name,
                                    const std::string& positionAmount)
{
    // Zero start speed and zero gravity leave the noise as the only configured push, and a
    // lifetime of 100 outlasts the few frames the case runs, so the count can stay at 600.
    // positionAmount is pasted in unquoted as the scalar, so it must be the text of a number, such
    // as "0".
    return EmittingSystemDescriptions(gameObjectID, name, 1.0f,
                                      R"(
    "InitialModule": {"startSpeed": {"minMaxState": 0, "scalar": 0},
                      "startLifetime": {"minMaxState": 0, "scalar": 100},
                      "gravityModifier": {"minMaxState": 0, "scalar": 0}},
    "NoiseModule": {"enabled": true, "strength": {"minMaxState": 0, "scalar": 2}, "frequency": 0.8,
                    "octaves": 2, "quality": 2, "scrollSpeed": {"minMaxState": 0, "scalar": 0.5},
                    "positionAmount": {"minMaxState": 0, "scalar": )" +
                                          positionAmount + "}}",
                                      int(kNoisyParticles));
}

// The sample paced at 0.02 s a frame, with "Noisy" and "Still" (the same with positionAmount 0).
BundleFiles NoisyFiles()
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    // Frame 1000 lies far beyond the eleven frames the case steps, so the script does not quit in
    // the middle of it.
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": 1000})");
    // The text goes in just before the level's last closing bracket, which keeps the new objects
    // inside its list. Each system takes several identifiers counting up from the one given, so
    // the two starting numbers need a gap between them.
    level.insert(level.rfind(']'), ParticleEmitterScriptDescription() +
                                       NoisySystemDescriptions(3650, "Noisy", "1") +
                                       NoisySystemDescriptions(3670, "Still", "0") + "\n");
    files["level0"] = Serialize(level);
    return files;
}

std::vector<float> Positions(const ParticleBuffer& b)
{
    // Three floats per particle, so particle 2 fills entries 6, 7 and 8. Being a copy, the result
    // keeps this moment's positions while later frames move the particles on.
    std::vector<float> out;
    for (size_t i = 0; i < b.GetParticleCount(); ++i)
        out.insert(out.end(), {b.position.x[i], b.position.y[i], b.position.z[i]});
    return out;
}

bool AllFinite(const ParticleBuffer& b)
{
    // An empty buffer passes, so the caller has to check the count first.
    for (size_t i = 0; i < b.GetParticleCount(); ++i)
        for (const ParticleVectorArrays* v : {&b.position, &b.velocity, &b.moduleVelocity})
            if (!std::isfinite(v->x[i]) || !std::isfinite(v->y[i]) || !std::isfinite(v->z[i]))
                return false;
    return true;
}
} // namespace

// Ten paced frames after the emitting one: noise has moved every particle of the noisy system and left
// every value finite; with positionAmount 0 the same field moves none.
TEST(PlayerParticleNoise, NoiseMovesEveryParticleAndPositionAmountZeroNone)
{
    // A true result ends the case here, before a player is started in this process.
    if (RunCaseInOwnProcess())
        return;
    const fs::path bundle = MakeBundle("NoisyParticles", NoisyFiles(), false);
    StartPlayerInProcess(bundle.c_str());
    PlatformLoadFirstScene();
    ParticleSystem* noisy = FindParticleSystemNamed("Noisy");
    ParticleSystem* still = FindParticleSystemNamed("Still");
    ASSERT_NE(noisy, nullptr);
    ASSERT_NE(still, nullptr);
    // The script emits in this frame, so the starting positions can only be taken after it. Both
    // systems are synced before their counts and buffers are read, because their particles are
    // updated in jobs.
    PlatformFrame();
    ParticleSystem::SyncJobs(*noisy, false);
    ParticleSystem::SyncJobs(*still, false);
    ASSERT_EQ(noisy->GetParticleCount(), kNoisyParticles);
    ASSERT_EQ(still->GetParticleCount(), kNoisyParticles);
    const std::vector<float> noisyStart = Positions(noisy->GetBuffer());
    const std::vector<float> stillStart = Positions(still->GetBuffer());
    for (int frame = 0; frame < 10; ++frame)
        PlatformFrame();
    ParticleSystem::SyncJobs(*noisy, false);
    ParticleSystem::SyncJobs(*still, false);
    ASSERT_EQ(noisy->GetParticleCount(), kNoisyParticles);
    ASSERT_EQ(still->GetParticleCount(), kNoisyParticles);
    // A NaN compares unequal to everything and would count as movement below, so finiteness is
    // checked separately.
    EXPECT_TRUE(AllFinite(noisy->GetBuffer()));
    EXPECT_TRUE(AllFinite(still->GetBuffer()));
    const std::vector<float> noisyEnd = Positions(noisy->GetBuffer());
    const std::vector<float> stillEnd = Positions(still->GetBuffer());
    size_t moved = 0;
    // One changed coordinate is enough for a particle to count as moved, and it counts once
    // however many changed.
    for (size_t i = 0; i < kNoisyParticles; ++i)
        moved += noisyEnd[3 * i] != noisyStart[3 * i] || noisyEnd[3 * i + 1] != noisyStart[3 * i + 1] ||
                         noisyEnd[3 * i + 2] != noisyStart[3 * i + 2]
                     ? 1
                     : 0;
    EXPECT_EQ(moved, kNoisyParticles) << "every noisy particle moved";
    // The comparison is exact over all 1800 floats, so even a tiny drift in one coordinate fails
    // it.
    EXPECT_EQ(stillEnd, stillStart) << "positionAmount 0 moves nothing";
    EXPECT_TRUE(PlayerShutdown());
}
