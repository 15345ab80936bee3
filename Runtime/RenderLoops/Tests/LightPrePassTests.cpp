#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/RenderLoops/PrePass/LightPrePassLoop.h"
#include "Runtime/RenderLoops/Tests/ForwardLoopTestScene.h"
#include "Runtime/RenderLoops/Tests/HiddenShaderMap.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// A device that reports GL ES 2.0, which cannot sample its depth buffer.
class ES2RecordingDevice : public DrawRecordingDevice
{
public:
    ES2RecordingDevice() { m_RendererId = kGfxRendererOpenGLES20; }
};

BuiltinShaderSettings s_LegacyLighting;
bool s_TierHDR = false;

BuiltinShaderSettings LegacyLightingSetting(int32_t index)
{
    return index == kBuiltinShaderLegacyDeferred ? s_LegacyLighting : BuiltinShaderSettings{};
}

bool TierHDR()
{
    return s_TierHDR;
}

// One object whose shader has pre-pass passes and one whose shader has only a forward pass, seen by a
// perspective camera drawing into a 64 x 32 target.
class LightPrePass : public ForwardLoopTestScene
{
protected:
    void SetUp() override
    {
        ForwardLoopTestScene::SetUp();
        Shader* prePass = MakeShader({SubShaderOfLightModes({"PrePassBase", "PrePassFinal"})});
        Shader* forwardOnly = MakeShader({SubShaderOfLightModes({"ForwardBase"})});
        AddNode({MakeMaterial(prePass)}, 5.0f);
        AddNode({MakeMaterial(forwardOnly)}, 6.0f);
        for (uint32_t node = 0; node < 2; ++node)
        {
            RenderListEntry entry;
            entry.shader = node == 0 ? prePass : forwardOnly;
            entry.nodeIndex = node;
            entry.cameraDepth = 5.0f + float(node);
            opaque.push_back(entry);
        }
        // The shaders are loaded first: the recording device's programs are not GL ES 2.0 ones.
        if (DeviceReportsES2())
        {
            DestroyGfxDevice();
            SetGfxDeviceFactory([](int) -> GfxDevice*
                                { return PLIMO_NEW(ES2RecordingDevice, kMemGfxDevice)(); });
            CreateGfxDevice(0);
        }
        if (GetTemporaryRenderTexturePool() == nullptr)
        {
            CreateTemporaryRenderTexturePool();
            m_OwnsPool = true;
        }
        GenerateBuiltinTextures();
        s_LegacyLighting = BuiltinShaderSettings{};
        s_TierHDR = false;
        LightingServices lighting;
        lighting.builtinShaderSettings = &LegacyLightingSetting;
        lighting.activeTierUseHDR = &TierHDR;
        SetLightingServices(lighting);

        m_Host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        AddComponent(*m_Host, Transform::GetClassTypeRecord());
        camera = static_cast<Camera*>(AddComponent(*m_Host, Camera::GetClassTypeRecord()));
        m_Host->Activate();
        m_Target = GetTemporaryRenderTexturePool()->GetTempBuffer(64, 32, 2, 0, 0, 1, 1);
        m_Target->Create();
        camera->SetCurrentTargetTexture(m_Target);
        state.camera = camera;
        state.worldToCamera.SetIdentity();
    }

    void TearDown() override
    {
        // The loop's lighting material goes with its shader.
        dynamic_array<Object*> materials(kMemTempAlloc);
        Object::FindObjectsOfType(Material::GetClassTypeRecord(), materials);
        for (Object* material : materials)
            if (m_Lighting != nullptr && static_cast<Material*>(material)->GetShader() == m_Lighting)
                Object::DestroyAndFree(material);
        camera->SetCurrentTargetTexture(nullptr);
        ReleaseTemporaryTexture(m_Target);
        DestroyObjectImmediateChecked(m_Host, true);
        CleanupBuiltinTextures();
        if (m_OwnsPool)
            DestroyTemporaryRenderTexturePool();
        ForwardLoopTestScene::TearDown();
    }

    virtual bool DeviceReportsES2() const { return false; }

    // A legacy lighting shader of two passes, LDR and HDR.
    void GiveLegacyLightingShader()
    {
        m_Lighting = MakeShader({SubShaderOfLightModes({"Always", "Always"})});
        s_LegacyLighting = BuiltinShaderSettings{1, m_Lighting->GetInstanceID()};
    }

    void Render()
    {
        RenderLightPrePass(state, opaque, forward, cullResults, depth, depthNormals, depthCopied);
    }

    // How often the node was drawn, alone or in a batch.
    static int Draws(uint32_t node)
    {
        const std::string n = std::to_string(node);
        return int(std::count_if(Log().begin(), Log().end(),
                                 [&](const std::string& entry)
                                 { return entry == "one:" + n || entry == "many:" + n; }));
    }

    static int32_t LightBufferID()
    {
        const ShaderPropertySheet& sheet = GetDefaultPassContext()->properties;
        const int offset = sheet.FindTextureValueOffset(FastPropertyName::IDFromString("_LightBuffer"));
        return offset >= 0 ? sheet.GetValueAt<ShaderPropertySheet::TexEnv>(offset)->textureID : -1;
    }

    Camera* camera = nullptr;
    dynamic_array<RenderListEntry> opaque{kMemTempJobAlloc};
    dynamic_array<RenderListEntry> forward{kMemTempJobAlloc};
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    int32_t depthCopied = -1;

private:
    GameObject* m_Host = nullptr;
    Shader* m_Lighting = nullptr;
    RenderTexture* m_Target = nullptr;
    bool m_OwnsPool = false;
};

class LightPrePassOnES2 : public LightPrePass
{
protected:
    bool DeviceReportsES2() const override { return true; }
};
} // namespace

// The object without a pre-pass sub-shader goes to the forward list and is drawn by neither the normals
// nor the final pass; the other is drawn by both. With no lights the final pass reads the fake light
// buffer, and the normals texture stands for the depth.
TEST_F(LightPrePass, WithoutLightsTheFinalPassReadsTheFakeLightBuffer)
{
    GiveLegacyLightingShader();
    Render();
    ASSERT_EQ(forward.size(), 1u);
    EXPECT_EQ(forward[0].nodeIndex, 1u);
    EXPECT_EQ(Draws(0), 2);
    EXPECT_EQ(Draws(1), 0);
    ASSERT_NE(depth, nullptr);
    EXPECT_STREQ(depth->GetName(), "Deferred NormalsSpec");
    EXPECT_EQ(depthCopied, 0);
    EXPECT_EQ(depthNormals, nullptr);
    // The loop gave the light buffer back: the pool lends the same texture again.
    RenderTexture* fake = GetTemporaryRenderTexturePool()->GetTempBuffer(16, 16, 0, 0, 0, 1, 1);
    ASSERT_NE(fake, nullptr);
    EXPECT_STREQ(fake->GetName(), "Fake Light Buffer");
    EXPECT_EQ(LightBufferID(), int32_t(fake->GetTextureID()));
    ReleaseTemporaryTexture(fake);
    ReleaseTemporaryTexture(depth);
}

// Without the legacy lighting material no light buffer is made: LDR reads white, HDR black.
TEST_F(LightPrePass, WithoutTheLightingMaterialTheFinalPassReadsWhiteOrBlack)
{
    for (bool hdr : {false, true})
    {
        s_TierHDR = hdr;
        camera->SetAllowHDR(hdr);
        Log().clear();
        forward.clear();
        Render();
        EXPECT_EQ(Draws(0), 2) << hdr;
        const Texture2D* expected = hdr ? GetBlackTexture() : GetWhiteTexture();
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(LightBufferID(), int32_t(expected->GetTextureID())) << hdr;
        ReleaseTemporaryTexture(depth);
    }
}

// A device that cannot sample its depth buffer gets the objects' depth drawn into a texture of its own,
// which stands for the depth; no depth copy is made.
TEST_F(LightPrePassOnES2, TheBasePassDepthStandsForTheDepth)
{
    Render();
    ASSERT_NE(depth, nullptr);
    EXPECT_STREQ(depth->GetName(), "Deferred BasePassDepth");
    EXPECT_EQ(depthCopied, 1);
    ReleaseTemporaryTexture(depth);
}

// The base-pass depth draws each object with a pre-pass sub-shader by itself, whatever sub-shader the
// object names, and skips the others.
TEST_F(LightPrePass, TheBasePassDepthDrawsEachPrePassObjectByItself)
{
    opaque[0].subShader = 3;
    LightPrePassRecord record;
    record.context = &state;
    record.objects = &opaque;
    record.order.push_back(0);
    record.order.push_back(1);
    RenderTexture* texture = RenderBasePassDepth(record);
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "Deferred BasePassDepth");
    EXPECT_EQ(Log(), std::vector<std::string>{"one:0"});
    ReleaseTemporaryTexture(texture);
}

// A camera asking for depth-normals gets the combined "Camera DepthNormals" texture of its size after the
// final pass; without the combining shader it gets none.
TEST_F(LightPrePass, TheDepthNormalsTextureIsCombinedAfterTheFinalPass)
{
    GiveLegacyLightingShader();
    camera->SetDepthTextureMode(2);
    GetCameraRenderList().SetCurrentCamera(camera);
    for (bool combineShader : {true, false})
    {
        SCOPED_TRACE(combineShader ? "with the combining shader" : "without it");
        HiddenShaderMap shaders;
        if (combineShader)
            shaders.Add("Hidden/Internal-CombineDepthNormals");
        Render();
        EXPECT_EQ(depthNormals != nullptr, combineShader);
        if (depthNormals != nullptr)
        {
            EXPECT_STREQ(depthNormals->GetName(), "Camera DepthNormals");
            EXPECT_EQ(depthNormals->GetDesc().width, 64);
            EXPECT_EQ(depthNormals->GetDesc().height, 32);
        }
        ReleaseTemporaryTexture(depthNormals);
        ReleaseTemporaryTexture(depth);
    }
    GetCameraRenderList().SetCurrentCamera(nullptr);
}
