// The sample level drawn by the player in this process on Mesa: its main camera culled, the render nodes
// of what it sees sorted and drawn through the batcher into the device's back buffer.
#include "Classes/Startup/PlayerServices.h"
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/Drawing/PerNodeShaderValues.h"
#include "Runtime/RenderLoops/Drawing/RenderNodeBatcher.h"
#include "Runtime/RenderLoops/Sorting/RenderObjectSorting.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/Base/Texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
GfxDeviceGLES* s_SceneDevice = nullptr;

// The fixture's device and its 64 x 64 back buffer are what the player's graphics start-up finds.
class PlayerSceneOnMesa : public DrawDeviceFixture
{
protected:
    void SetUp() override
    {
        UseMesa();
        DrawDeviceFixture::SetUp();
        s_SceneDevice = device;
    }
    void TearDown() override
    {
        // The engine lets its device go; the fixture then finds none of its own left.
        DestroyGfxDevice();
        device = nullptr;
        DrawDeviceFixture::TearDown();
    }
    static void StartPlayerWithGraphics(const char* bundle)
    {
        static const char* const kArguments[] = {"player"};
        PlatformPreInit(1, kArguments);
        InstallPlayerServices(bundle);
        SetGfxDeviceFactory([](int) -> GfxDevice* { return s_SceneDevice; });
        PlatformInitApplication(bundle);
        // As the application controller does once it made its OpenGL ES 3 context.
        SetSelectedRenderingAPI(3);
        PlatformInitGraphics(false);
    }
};

template <class T>
T* FindNamed(const char* name)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(T::GetClassTypeRecord(), ids);
    for (int32_t id : ids)
    {
        T* object = static_cast<T*>(Object::IDToPointer(id));
        if (object->IsAttached() && std::string(object->GetGameObject().GetName()) == name)
            return object;
    }
    return nullptr;
}

// The camera's opaque items: one first pass per (node, material slot) of queue 2500 or below.
struct OpaqueItems
{
    std::vector<RenderListEntry> objects;
    std::vector<ForwardPassEntry> passes;
};

OpaqueItems BuildOpaqueItems(const RenderNodeQueue& queue)
{
    OpaqueItems items;
    for (uint32_t n = 0; n < queue.nodes.size(); ++n)
    {
        const RenderNode& node = queue.nodes[n];
        for (int slot = 0; slot < node.materialCount; ++slot)
        {
            const SharedMaterialData* material = node.materials[slot].sharedMaterial;
            Shader* shader = material != nullptr ? material->m_ResolvedShader : nullptr;
            if (shader == nullptr || shader->GetShaderLabShader() == nullptr)
                continue;
            const int queueValue = node.materials[slot].customRenderQueue >= 0
                                       ? node.materials[slot].customRenderQueue
                                       : shader->GetShaderLabShader()->GetQueue();
            if (queueValue > 2500)
                continue;
            RenderListEntry entry;
            entry.shader = shader;
            entry.nodeIndex = n;
            entry.queue = int16_t(queueValue);
            entry.materialSlot = uint16_t(slot);
            entry.subMesh = uint16_t(node.staticBatchSubMeshStart + slot);
            entry.sortingKey = node.sortingOrderKey;
            entry.sortingGroup = node.sortingGroupKey;
            items.passes.push_back(ForwardPassEntry{uint32_t(items.objects.size()), ForwardPassEntry::kFirstPass});
            items.objects.push_back(entry);
        }
    }
    return items;
}
} // namespace

// The level's quad carries the shared assets' "Crate Planks", whose shader and texture the player
// resolved by itself; the main camera sees the quad, and its sorted opaque items drawn with the camera's
// matrices show the planks in the middle of the frame.
TEST_F(PlayerSceneOnMesa, TheMainCameraDrawsTheQuadWithItsMaterial)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerWithGraphics(PLIMO_SAMPLE_BUNDLE);
    ASSERT_EQ(&CurrentGfxDevice(), static_cast<GfxDevice*>(device)) << CurrentGfxDevice().GetRenderer();
    PlayerLoadFirstScene(false);

    MeshRenderer* quad = FindNamed<MeshRenderer>("Quad");
    ASSERT_NE(quad, nullptr);
    ASSERT_EQ(quad->GetMaterialCount(), 1);
    Material* material = quad->GetMaterialPointer(0);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Crate Planks");
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "Unlit/Texture");
    Object* texture = material->GetTexture(FastPropertyName::IDFromString("_MainTex"));
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "Crate Planks");

    Camera* camera = FindNamed<Camera>("Main Camera");
    ASSERT_NE(camera, nullptr);
    CullResults results;
    Cull(*camera, results);
    ASSERT_TRUE(results.cullingDone);
    RenderNodeQueue& queue = results.GetOrCreateSharedRenderData()->nodeQueue;
    OpaqueItems items = BuildOpaqueItems(queue);
    ASSERT_EQ(items.passes.size(), 1u) << "the quad, the one opaque renderer with a material in view";
    EXPECT_EQ(queue.nodes[items.objects[0].nodeIndex].renderer, static_cast<BaseRenderer*>(quad));
    RenderObjectSortContext sort;
    sort.objects = items.objects.data();
    sort.nodes = &queue;
    SortForwardOpaque(items.passes.data(), items.passes.data() + items.passes.size(), sort);

    // The view-projection value follows the view: the projection goes first.
    const CameraMatrices matrices = camera->GetMatrices();
    device->SetProjectionMatrix(matrices.projection);
    device->SetViewMatrix(matrices.worldToCamera);
    ClearTarget(0, 0, 0.25f, 1);
    ShaderPassContext& context = *GetDefaultPassContext();
    {
        RenderNodeBatcher batcher(queue, true, false);
        LodFadeSetter lodFade(batcher);
        LightmapSTSetter lightmaps(batcher);
        const SharedMaterialData* applied = nullptr;
        for (const ForwardPassEntry& pass : items.passes)
        {
            const RenderListEntry& entry = items.objects[pass.objectIndex];
            const RenderNode& node = queue.nodes[entry.nodeIndex];
            const SharedMaterialData& shared = *node.materials[entry.materialSlot].sharedMaterial;
            ShaderLab::Pass& shaderPass =
                *entry.shader->GetShaderLabShader()->GetActiveSubShader().GetPass(int(pass.passInfo & 0xFF));
            if (&shared != applied || batcher.NodeNeedsNewPass(node, node.batchKind))
            {
                batcher.Flush();
                batcher.ApplyPass(context, shared, entry.shader, shaderPass, 0, 0, false, nullptr);
                applied = &shared;
                EXPECT_GE(batcher.GetChannels(), 0) << "the material's pass applies";
            }
            lodFade.Set(node.lodFade);
            lightmaps.Set(node);
            batcher.AddNode(BatchItem{int32_t(entry.nodeIndex), entry.subMesh});
        }
        batcher.Flush();
    }
    std::vector<uint8_t> frame = ReadTarget();
    FlipRows(frame.data(), kSize, kSize);
    const uint8_t* centre = frame.data() + (size_t(kSize / 2) * kSize + kSize / 2) * 4;
    EXPECT_FALSE(centre[0] == 0 && centre[1] == 0 && centre[2] == 64) << "the quad covers the middle";
    EXPECT_TRUE(MatchesGoldenImage("PlayerSampleQuadDrawn", frame.data(), kSize, kSize));
    PlayerShutdown();
}
