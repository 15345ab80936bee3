// The shipped sample's probe volume as the player loads it: listed with the volume manager on the mirror
// ball, and left unused on a device that cannot sample it, where the ball is lit from the blended probes.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Probes/ProbeVolumeManager.h"
#include "Runtime/Lighting/Settings/GraphicsSettings.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/ProbeLookups.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PlayerProbeVolume, TheSamplesMirrorBallHasAVolumeTheNullDeviceLeavesToTheBlendedProbes)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(PLIMO_SHOWCASE_BUNDLE);
    PlatformLoadFirstScene();
    ProbeVolumeManager* manager = GetProbeVolumeManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetVolumeCount(), 1);
    ProbeVolume& volume = *manager->GetVolumes()[0];
    ASSERT_NE(volume.gameObject, nullptr);
    EXPECT_STREQ(volume.gameObject->GetName(), "Mirror Ball");
    EXPECT_EQ(volume.customResolution[0], 4);
    Renderer* ball = volume.gameObject->QueryComponent<Renderer>();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetLightProbeUsage(), 2) << "the ball asks for a volume";

    // The sample's tiers allow volumes, but the device must sample float volume textures.
    EXPECT_TRUE(GetGraphicsSettings().GetActiveTierSettings().enableLPPV);
    ASSERT_EQ(CurrentGfxDevice().GetRenderer(), kGfxRendererNull);
    EXPECT_FALSE(ProbeVolumesSupported());
    UpdateProxyVolumesEnabled();
    EXPECT_FALSE(GetProbeLookupServices().volumesEnabled);
    EXPECT_EQ(ProxyVolumeIndexForRenderer(GetProbeLookupServices(), *ball), -1) << "lit by the blended probes";

    // The grid is still kept, four cells a side, but never filled here. Nothing is drawn in batch mode, so
    // no renderer is in view to size the box: it is the unit box about the ball's centre.
    const LightingServices& lighting = GetLightingServices();
    manager->Update(false, lighting.lightProbeData != nullptr ? lighting.lightProbeData() : nullptr);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(volume.resolution[axis], 4) << axis;
    EXPECT_EQ(volume.box.m_Extent, Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(volume.textures[0], nullptr);
    EXPECT_EQ(volume.textures[1], nullptr);
    ASSERT_EQ(manager->GetFrameRenderData().size(), 1u);
    EXPECT_TRUE(std::isinf(manager->GetFrameRenderData()[0].extent.x)) << "the record of no volume";
    EXPECT_TRUE(PlayerShutdown());
}
