// The deferred loop on the recording device: which G-buffer targets each camera gets and how they are
// bound and cleared, where the camera events run, how the objects are shared among jobs, and the
// shadow-mask state of lighting mode 1.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/RenderLoops/Drawing/BuiltinKeywordIndices.h"
#include "Runtime/RenderLoops/Drawing/ProbeShaderValues.h"
#include "Runtime/RenderLoops/Tests/DeferredLoopTestScene.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Joined(const std::vector<std::string>& steps)
{
    std::string text;
    for (const std::string& step : steps)
        text += (text.empty() ? "" : " ") + step;
    return text;
}

bool HasGlobalTexture(const char* name)
{
    return GetDefaultPassContext()->properties.FindTextureValueOffset(FastPropertyName::IDFromString(name)) >= 0;
}
} // namespace

// Each camera's targets in order: the G-buffer bound and cleared (with the white shadow-mask target first
// in lighting mode 1, and the HDR camera's own target cleared by its clear flags before it), the events
// of the G-buffer, the lights and the combine at their points; an HDR camera lights its own target and
// has no combine, though events 8 and 9 still run.
TEST_F(DeferredLoopScene, TargetsClearsAndEventsOfEachCamera)
{
    struct Case
    {
        const char* name;
        bool hdr;
        uint32_t clearFlags;
        bool shadowMaskLights;
        const char* steps;
        int textures;
    };
    const Case cases[] = {
        {"LDR", false, Camera::kClearSolidColor, false,
         "bind:4 clear:7 event:4 jobs:1 event:5 event:6 bind:1 quad event:7 bind:1 clear:1 event:8 blit "
         "event:9 bind:1",
         4},
        {"HDR", true, Camera::kClearSolidColor, false,
         "bind:1 clear:7 bind:3 clear:7 bind:4 event:4 jobs:1 event:5 event:6 bind:1 quad event:7 event:8 "
         "event:9 bind:1",
         4},
        {"clear flags 4", false, Camera::kClearNothing, false,
         "bind:4 clear:1 event:4 jobs:1 event:5 event:6 bind:1 quad event:7 bind:1 event:8 blit event:9 "
         "bind:1",
         4},
        {"lighting mode 1", false, Camera::kClearSolidColor, true,
         "bind:1 clear:7:white bind:4 clear:7 bind:5 event:4 jobs:1 event:5 event:6 bind:1 quad event:7 "
         "bind:1 clear:1 event:8 blit event:9 bind:1",
         5},
    };
    RecordCameraEvents({4, 5, 6, 7, 8, 9});
    AddDeferredNode();
    AddLight(CulledLight::kDirectional);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TierHDR() = c.hdr;
        camera->SetAllowHDR(c.hdr);
        camera->SetClearFlags(c.clearFlags);
        cullResults.activeLights.localShadowMask = c.shadowMaskLights ? 1 : 0;
        Device()->steps.clear();
        Device()->binds.clear();
        Device()->drawnNodes.clear();
        GetDefaultPassContext()->properties.Clear(false);
        Render();
        EXPECT_EQ(Joined(Device()->steps), c.steps);
        EXPECT_EQ(Device()->drawnNodes, std::vector<int>{0});
        EXPECT_EQ(HasGlobalTexture("_CameraGBufferTexture3"), true);
        EXPECT_EQ(HasGlobalTexture("_CameraGBufferTexture4"), c.textures == 5);
        // Every G-buffer binding draws with the camera target's depth; in HDR its colour is the fourth.
        const std::vector<GfxRenderTargetSetup>& binds = Device()->binds;
        const size_t gbuffer = c.hdr ? 1 : (c.textures == 5 ? 1 : 0);
        for (size_t i = gbuffer; i < binds.size() && binds[i].colorCount >= 3; ++i)
            EXPECT_EQ(binds[i].depth.object, target->GetDepthSurface()) << i;
        if (c.hdr)
        {
            EXPECT_EQ(binds[0].color[0].object, target->GetColorSurface()) << "the camera's own clear";
            EXPECT_EQ(binds[2].color[3].object, target->GetColorSurface()) << "the light buffer";
            EXPECT_EQ(binds[3].color[0].object, target->GetColorSurface()) << "lights add into the target";
        }
    }
}

// Without the graphics settings' deferred shader nothing is drawn, no camera event runs and the
// out-parameters are left cleared, even for a camera asking for its depth textures.
TEST_F(DeferredLoopScene, WithoutTheDeferredMaterialNothingIsDrawn)
{
    services.builtinShaderSettings = [](int32_t) { return BuiltinShaderSettings{}; };
    SetLightingServices(services);
    RecordCameraEvents({4, 5, 6, 7, 8, 9});
    AddDeferredNode();
    AddLight(CulledLight::kDirectional);
    camera->SetDepthTextureMode(3);
    Device()->steps.clear();
    EXPECT_TRUE(Render().empty());
    EXPECT_EQ(Joined(Device()->steps), "");
    EXPECT_TRUE(Device()->drawnNodes.empty());
    EXPECT_EQ(depth, nullptr);
    EXPECT_EQ(depthNormals, nullptr);
    EXPECT_EQ(depthCopied, 0);
}

// A lightmapped object in lighting mode 2 (shadow-mask lights, at most four targets) is drawn forward: the
// G-buffer jobs skip it though its shader has a deferred pass, and the unlightmapped one is drawn.
TEST_F(DeferredLoopScene, ObjectsMarkedForwardAreNotDrawnIntoTheGBuffer)
{
    GetGraphicsCaps().maxMRTs = 4;
    AddDeferredNode(5.0f).lightmapIndex = 2;
    AddDeferredNode(6.0f).lightmapIndex = 0xFFFF;
    AddLight(CulledLight::kDirectional);
    cullResults.activeLights.localShadowMask = 1;
    const dynamic_array<RenderListEntry> forward = Render();
    ASSERT_EQ(forward.size(), 1u);
    EXPECT_EQ(forward[0].nodeIndex, 0u);
    EXPECT_EQ(Device()->drawnNodes, std::vector<int>{1});
}

// Fewer than 128 objects are one job whatever the workers; more are shared among the workers in jobs of at
// least 128, each object drawn once and in order.
TEST_F(DeferredLoopScene, ObjectsAreSharedAmongJobsOfAtLeast128)
{
    struct Case
    {
        int objects;
        bool jobified;
    };
    const unsigned workers = GetJobWorkerCount();
    for (const Case& c : {Case{127, true}, Case{300, false}, Case{300, true}, Case{1000, true}})
    {
        SCOPED_TRACE(std::to_string(c.objects) + (c.jobified ? " jobified" : ""));
        while (int(data->nodeQueue.nodes.size()) < c.objects)
            AddDeferredNode(5.0f + 0.01f * float(data->nodeQueue.nodes.size()));
        GetDefaultPassContext()->jobifiedRendering = c.jobified;
        Device()->steps.clear();
        Device()->drawnNodes.clear();
        Render();
        GetDefaultPassContext()->jobifiedRendering = false;

        std::vector<int> inOrder(size_t(c.objects));
        for (int i = 0; i < c.objects; ++i)
            inOrder[size_t(i)] = i;
        EXPECT_EQ(Device()->drawnNodes, inOrder);
        std::vector<int> perJob;
        for (const std::string& step : Device()->steps)
            if (step.rfind("jobs:", 0) == 0)
                for (size_t at = 5; at < step.size(); at = step.find(',', at) + 1)
                {
                    perJob.push_back(std::stoi(step.substr(at)));
                    if (step.find(',', at) == std::string::npos)
                        break;
                }
        ASSERT_FALSE(perJob.empty());
        if (c.objects < 128 || !c.jobified || workers < 2)
            EXPECT_EQ(perJob.size(), 1u);
        else
        {
            EXPECT_GT(perJob.size(), 1u);
            EXPECT_LE(perJob.size(), size_t(workers));
        }
        for (size_t j = 0; j + 1 < perJob.size(); ++j)
            EXPECT_GE(perJob[j], 128) << j;
    }
}

// In lighting mode 1 the G-buffer pass writes each node's shadow mask into the fifth target: the node's
// lightmap state is set with the shadow-mask keyword on. Other modes leave the keyword alone.
TEST_F(DeferredLoopScene, LightingModeOneDrawsTheNodesShadowMask)
{
    static std::vector<bool> s_ShadowMaskOn;
    s_ShadowMaskOn.clear();
    services.setLightmapState = [](uint16_t, uint16_t, ShaderPassContext& context)
    { s_ShadowMaskOn.push_back(context.keywords.IsEnabled(BuiltinKeywordIndices::kShadowsShadowmask)); };
    SetLightingServices(services);
    AddDeferredNode().lightmapIndex = 0;
    AddLight(CulledLight::kDirectional);
    struct Case
    {
        uint8_t shadowMask;
        int maxTargets;
        bool keyword;
        size_t drawn;
    };
    // With four targets lighting mode 2 draws the lightmapped node forward instead.
    for (const Case& c : {Case{0, 8, false, 1}, Case{1, 8, true, 1}, Case{1, 4, false, 0}})
    {
        SCOPED_TRACE(int(c.shadowMask) * 10 + c.maxTargets);
        GetGraphicsCaps().maxMRTs = c.maxTargets;
        cullResults.activeLights.directionalShadowMask = c.shadowMask;
        GetDefaultPassContext()->keywords.Disable(BuiltinKeywordIndices::kShadowsShadowmask);
        s_ShadowMaskOn.clear();
        Device()->drawnNodes.clear();
        const dynamic_array<RenderListEntry> forward = Render();
        EXPECT_EQ(Device()->drawnNodes.size(), c.drawn);
        EXPECT_EQ(forward.size(), 1 - c.drawn);
        if (c.drawn != 0)
            EXPECT_EQ(s_ShadowMaskOn, std::vector<bool>{c.keyword});
        EXPECT_FALSE(GetDefaultPassContext()->keywords.IsEnabled(BuiltinKeywordIndices::kShadowsShadowmask))
            << "the loop's own keywords are put back";
    }
}

// Each object's probe slots while its G-buffer pass draws: its own probes from the lighting services, or
// with deferred reflections on, which light the objects later, the black cube in both slots for all.
TEST_F(DeferredLoopScene, DeferredReflectionsPutTheBlackCubeInEveryObjectsProbeSlots)
{
    static std::vector<std::pair<TextureID, TextureID>> s_Slots;
    static bool s_Reflections = false;
    services.setLightmapState = [](uint16_t, uint16_t, ShaderPassContext&)
    {
        const GfxDevice& device = CurrentGfxDevice();
        s_Slots.emplace_back(device.GetBuiltinTexture(20).textureID, device.GetBuiltinTexture(21).textureID);
    };
    services.nodeReflectionProbePair = [](const SharedRenderData&, const RenderNode& node, ReflectionProbePairValues& out)
    {
        out.probes[0].texture = 700 + uint32_t(node.lightmapIndex);
        out.probes[1].texture = 800;
    };
    services.builtinShaderSettings = [](int32_t index)
    {
        BuiltinShaderSettings setting;
        const bool used = index == kBuiltinShaderDeferred || (s_Reflections && index == kBuiltinShaderDeferredReflections);
        setting.shaderInstanceID = used ? DeferredShaderID() : 0;
        return setting;
    };
    SetLightingServices(services);
    GenerateBuiltinTextures();
    const TextureID black = GetBlackCubeTextureID();
    ASSERT_NE(black, 0u);
    AddDeferredNode(5.0f).lightmapIndex = 0xFFFF;
    AddDeferredNode(6.0f).lightmapIndex = 0xFFFE;
    AddLight(CulledLight::kDirectional);
    for (bool reflections : {false, true})
    {
        SCOPED_TRACE(reflections ? "deferred reflections" : "per-object probes");
        s_Reflections = reflections;
        s_Slots.clear();
        Render();
        using Slots = std::vector<std::pair<TextureID, TextureID>>;
        if (reflections)
            EXPECT_EQ(s_Slots, (Slots{{black, black}, {black, black}}));
        else
            EXPECT_EQ(s_Slots, (Slots{{700 + 0xFFFF, 800}, {700 + 0xFFFE, 800}}));
    }
    s_Reflections = false;
    CleanupBuiltinTextures();
}
