#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/PlayerLoop/Startup/EngineEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/PlayerLoop/Tests/PlayerLoopTestSupport.h"

#include <gtest/gtest.h>

// The main display's sample count follows the level in force, at most the 4 the surfaces take.
TEST(EngineEntryPoints, AntiAliasingSamplesFollowTheLevelInForce)
{
    InitializeRuntimeEarly();
    EXPECT_EQ(EngineAntiAliasingSamples(), 0) << "without quality settings";
    ScopedManager<QualitySettings> quality{kQualitySettings};
    // The other levels hold a value of their own.
    for (int i = 0; i < quality->GetLevelCount(); ++i)
        quality->GetLevel(i).antiAliasing = 2;
    ASSERT_NE(quality->GetCurrentIndex(), 0);
    const struct
    {
        int32_t antiAliasing;
        int samples;
    } cases[] = {{0, 0}, {4, 4}, {8, 4}, {-2, 0}};
    for (const auto& c : cases)
    {
        quality->GetLevel(quality->GetCurrentIndex()).antiAliasing = c.antiAliasing;
        EXPECT_EQ(EngineAntiAliasingSamples(), c.samples) << c.antiAliasing;
    }
    SetGameManager(kQualitySettings, nullptr);
}
