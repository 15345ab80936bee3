#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Lighting/Probes/ProbeVolumeManager.h"

#include <gtest/gtest.h>

// Probe volumes: the frame's list without volumes, and the grid size of automatic volumes.
TEST(ProbeVolumeManager, WithoutVolumesTheFramesListStaysAsTheLoopsLeftIt)
{
    const bool owned = GetProbeVolumeManager() == nullptr;
    InitializeProbeVolumeManager();
    ProbeVolumeManager* manager = GetProbeVolumeManager();
    ASSERT_NE(manager, nullptr);
    ProbeVolumeValues left;
    left.texture = 42;
    manager->GetFrameRenderData().push_back(left);
    manager->Update(true);
    ASSERT_EQ(manager->GetFrameRenderData().size(), 1u);
    EXPECT_EQ(manager->GetFrameRenderData()[0].texture, 42u);
    // A light-probe change with no volume to mark is harmless.
    EngineCallbackHub::Get().lightProbesChanged.Invoke();
    manager->GetFrameRenderData().clear();
    if (owned)
        CleanupProbeVolumeManager();
}

TEST(ProbeVolumeManager, AutomaticResolutionsAreNearPowersOfTwo)
{
    const struct
    {
        float size, density;
        int32_t cells;
    } cases[] = {
        {0.3f, 1.0f, 1}, {5.2f, 1.0f, 4}, {6.0f, 1.0f, 8}, {3.0f, 1.0f, 4}, {40.0f, 1.0f, 32}, {1000.0f, 1.0f, 32},
        // A density of 5 counts as 1, one of 0.001 as 0.01.
        {6.0f, 5.0f, 8}, {600.0f, 0.001f, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProbeVolumeAutomaticResolution(c.size, c.density), c.cells) << c.size << " at " << c.density;
}
