// Cameras handed to a custom render pipeline through the bridge's hooks, here a recording stand-in.
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/RenderLoops/Camera/CameraRenderListRendering.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Pipeline/ScriptableRenderContext.h"
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <algorithm>
#include <vector>

namespace
{
struct PipelineCall
{
    Object* asset;
    std::vector<Camera*> cameras;
};
std::vector<PipelineCall> s_PipelineCalls;
int32_t s_PipelineAssetID = 0;
// What the stand-in for the managed pipeline leaves in each context.
bool s_LeaveResources = false;
int s_TakenDuringCall = 0;

void RecordPipelineCall(Object* asset, Camera* const* cameras, size_t count, ScriptableRenderContext& context)
{
    s_PipelineCalls.push_back({asset, std::vector<Camera*>(cameras, cameras + count)});
    if (!s_LeaveResources)
        return;
    RenderTextureDesc desc;
    desc.width = desc.height = 16;
    context.temporaries.push_back({7, GetTemporaryRenderTexturePool()->GetTemporary(desc)});
    context.cullResults.push_back(PLIMO_NEW(CullResults, kMemTempJobAlloc)());
    s_TakenDuringCall = GetTemporaryRenderTexturePool()->GetTakenCount();
}

class ScriptablePipeline : public CameraRenderingScene
{
protected:
    void SetUp() override
    {
        CameraRenderingScene::SetUp();
        s_PipelineCalls.clear();
        s_LeaveResources = false;
        s_PipelineAssetID = 0;
        LightingServices lighting;
        lighting.customRenderPipeline = [] { return s_PipelineAssetID; };
        SetLightingServices(lighting);
        ScriptableRenderPipelineHooks hooks;
        hooks.scriptingAvailable = [] { return true; };
        hooks.call = &RecordPipelineCall;
        SetScriptableRenderPipelineHooks(hooks);
        GraphicsCaps& caps = GetGraphicsCaps();
        for (uint8_t& supported : caps.supportsRenderTextureFormat)
            supported = 1;
        caps.maxRenderTargetSize = 4096;
    }
    void TearDown() override
    {
        SetScriptableRenderPipelineHooks(ScriptableRenderPipelineHooks());
        if (m_Asset != nullptr)
            Object::DestroyAndFree(m_Asset);
        CameraRenderingScene::TearDown();
    }
    // Any live object serves as the asset: the managed side decides what it is.
    void SetPipelineAsset()
    {
        m_Asset = Material::CreateMaterial(nullptr, 0);
        s_PipelineAssetID = m_Asset->GetInstanceID();
    }
    void RenderList() { RenderOnscreenCameras(GetCameraRenderList(), 0, nullptr); }

    Material* m_Asset = nullptr;
};
} // namespace

// Without a pipeline asset, or with one that no longer exists, or without the scripting runtime, the
// built-in loops draw the cameras and nothing reaches the pipeline.
TEST_F(ScriptablePipeline, WithoutAnAssetOrScriptingTheBuiltinLoopsRender)
{
    AddCamera("A");
    EXPECT_FALSE(IsScriptableRenderPipelineActive());
    RenderList();
    EXPECT_TRUE(s_PipelineCalls.empty());
    EXPECT_EQ(device->clears.size(), 1u);

    s_PipelineAssetID = 123456;
    EXPECT_FALSE(IsScriptableRenderPipelineActive()) << "an asset that does not resolve";
    SetPipelineAsset();
    ScriptableRenderPipelineHooks hooks;
    hooks.scriptingAvailable = [] { return false; };
    hooks.call = &RecordPipelineCall;
    SetScriptableRenderPipelineHooks(hooks);
    EXPECT_FALSE(IsScriptableRenderPipelineActive()) << "no scripting runtime";
    RenderList();
    EXPECT_TRUE(s_PipelineCalls.empty());
    EXPECT_EQ(device->clears.size(), 2u);
}

// With an asset the display's cameras go to the pipeline in one call and the loops draw nothing; an
// empty list still makes the call.
TEST_F(ScriptablePipeline, TheDisplaysCamerasGoToThePipelineInOneCall)
{
    SetPipelineAsset();
    Camera* a = AddCamera("A", 0);
    Camera* b = AddCamera("B", 1);
    Camera* elsewhere = AddCamera("Elsewhere", 2);
    elsewhere->SetTargetDisplay(1);
    ASSERT_TRUE(IsScriptableRenderPipelineActive());
    RenderList();
    ASSERT_EQ(s_PipelineCalls.size(), 1u);
    EXPECT_EQ(s_PipelineCalls[0].asset, m_Asset);
    std::vector<Camera*> handed = s_PipelineCalls[0].cameras;
    std::sort(handed.begin(), handed.end());
    std::vector<Camera*> expected = {a, b};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(handed, expected);
    EXPECT_TRUE(device->clears.empty());

    RenderCamerasWithPipeline(nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(s_PipelineCalls.size(), 2u);
    EXPECT_TRUE(s_PipelineCalls[1].cameras.empty());
}

// Temporaries and cull results the pipeline leaves in the context are released when the call returns.
TEST_F(ScriptablePipeline, WhatThePipelineLeavesIsReleased)
{
    SetPipelineAsset();
    Camera* camera = AddCamera("A");
    s_LeaveResources = true;
    Camera* cameras[1] = {camera};
    RenderCamerasWithPipeline(cameras, 1, nullptr, nullptr);
    ASSERT_EQ(s_PipelineCalls.size(), 1u);
    EXPECT_EQ(s_TakenDuringCall, 1);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);
}
