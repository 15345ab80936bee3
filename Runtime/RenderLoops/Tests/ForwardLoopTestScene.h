/*
 * Builds a small world around each test and takes it down again: a device that records, the shader
 * runtime, shared render data and a loop state pointing into it. A test makes a shader, then a
 * material over it, then nodes that use the material, and runs the code under test. The nodes'
 * callbacks write to one log, whose order is what the test compares. TearDown goes the other way,
 * from the nodes' references through materials and shaders to the device.
 */
#pragma once

// Render nodes with materials over shaders built in memory, a camera loop state over them and the
// recording device, for the list building and the forward loop. Node draws are logged as "one:<node>" and
// "many:<nodes>", callback nodes as "callback:<position>".
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabRuntime.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

class ForwardLoopTestScene : public ::testing::Test
{
public:
    // The draw callbacks are plain functions with no access to the fixture, so the log is static.
    // SetUp empties it, which keeps one test's lines out of the next.
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }

protected:
    void SetUp() override
    {
        // The factory and the hooks must be set before CreateGfxDevice, which builds the device
        // from them.
        SetGfxDeviceFactory([](int) -> GfxDevice*
                            { return PLIMO_NEW(DrawRecordingDevice, kMemGfxDevice)(); });
        SetSelectedRenderingAPI(3);
        // The present hooks are read, changed in one place and written back, so the others keep
        // their values.
        GfxDeviceNeighbourHooks hooks = GetGfxDeviceNeighbourHooks();
        hooks.destroySubProgram = &ShaderLab::SubProgram::Destroy;
        SetGfxDeviceNeighbourHooks(hooks);
        CreateGfxDevice(0);
        // Light-mode and tag values come from the registry, which other cases clean up.
        ShaderLab::InitializeRuntime();
        if (GetDefaultPassContext() == nullptr)
        {
            ShaderPassContext::Create();
            // Remembered so that TearDown destroys the context only if this fixture made it.
            m_OwnsPassContext = true;
        }
        Log().clear();
        data = PLIMO_NEW(SharedRenderData, kMemTempJobAlloc)(kMemTempJobAlloc);
        state.sharedRenderData = data;
        // Both queue pointers point into data and are valid only while it lives.
        state.nodeQueue = &data->nodeQueue;
        state.commandBufferQueue = &data->commandBufferQueue;
        state.transparencySortMode = CameraLoopState::kSortPerspective;
    }

    void TearDown() override
    {
        // The state drops the shared data, and with it the nodes' material references.
        state.sharedRenderData = nullptr;
        data->Release();
        // Gives back the reference that MakeMaterial took for each material, before the materials
        // themselves go.
        for (SharedMaterialData* shared : m_Shared)
            shared->Release();
        for (Material* material : m_Materials)
            Object::DestroyAndFree(material);
        for (size_t i = 0; i < m_Shaders.size(); ++i)
        {
            // The fixture owns the runtime shader, so it is detached first and the shader is left
            // with no pointer to deleted memory.
            m_Shaders[i]->SetShaderLabShader(nullptr);
            PLIMO_DELETE(m_Runtimes[i], kMemShader);
            Object::DestroyAndFree(m_Shaders[i]);
        }
        // Derived fixtures install their own functions here; the defaults put back keep them from
        // being called in later tests.
        SetLightingServices(LightingServices());
        if (m_OwnsPassContext)
            ShaderPassContext::Destroy();
        ShaderLab::CleanupRuntime();
        DestroyGfxDevice();
        SetGfxDeviceNeighbourHooks(GfxDeviceNeighbourHooks());
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
    }

    // Shader and runtime are stored at the same index of two lists, which TearDown walks together.
    Shader* MakeShader(std::initializer_list<ShaderLab::SubShader*> subShaders)
    {
        ShaderLab::RuntimeShader* runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        for (ShaderLab::SubShader* subShader : subShaders)
            runtime->AddSubShader(subShader);
        Shader* shader = Shader::CreateFromCode("Test/ForwardLoop");
        shader->SetShaderLabShader(runtime);
        runtime->PostLoad(shader);
        m_Shaders.push_back(shader);
        m_Runtimes.push_back(runtime);
        return shader;
    }

    // A sub-shader with one pass of each light mode, in order.
    static ShaderLab::SubShader* SubShaderOfLightModes(std::initializer_list<const char*> lightModes)
    {
        ShaderLab::SubShader* subShader = shaderlabtest::MakeSubShader({});
        for (const char* mode : lightModes)
        {
            ShaderLab::Pass* pass = shaderlabtest::LightModePass(mode);
            // The pass is built from tags in code, so its light mode is worked out here, before
            // the sub-shader takes it.
            pass->ComputeLightModeAndFlags();
            subShader->AddPass(pass);
        }
        return subShader;
    }

    // The returned pointer is borrowed: the fixture holds the acquired reference until TearDown,
    // and a node that uses the material adds its own.
    SharedMaterialData* MakeMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Materials.push_back(material);
        SharedMaterialData* shared = material->AcquireSharedMaterialData();
        m_Shared.push_back(shared);
        return shared;
    }

    static void DrawOne(const RenderNodeQueue&, int nodeIndex, uint32_t, int)
    {
        Log().push_back("one:" + std::to_string(nodeIndex));
    }
    // A batch of nodes 0, 1 and 2 gives the single line "many:0,1,2", so the log tells one batched
    // draw from three separate ones.
    static void DrawMany(RenderNodeQueue&, const BatchRun& batch, uint32_t)
    {
        std::string text = "many:";
        for (size_t i = 0; i < batch.count; ++i)
            text += (i != 0 ? "," : "") + std::to_string(batch.items[i].nodeIndex);
        Log().push_back(text);
    }
    static void DrawCallbackNode(const RenderNodeQueue& queue, int nodeIndex, ShaderPassContext&)
    {
        // A callback node keeps its queue position in layer, so the log shows 2000 and not the
        // node's index.
        Log().push_back("callback:" + std::to_string(queue.nodes[nodeIndex].layer));
    }

    // A renderer node at z = -distance in front of a camera at the origin, one slot per material, each with
    // the given custom queue (-1: the shader's).
    RenderNode& AddNode(std::initializer_list<SharedMaterialData*> materials, float distance = 5.0f,
                        int32_t customQueue = -1)
    {
        RenderNodeQueue& queue = data->nodeQueue;
        RenderNode& node = *queue.nodes.emplace_back();
        // At the default distance of 5 the box spans z from -5.5 to -4.5.
        node.worldBounds = AABB(Vector3f(0, 0, -distance), Vector3f(0.5f, 0.5f, 0.5f));
        node.drawCallback = &DrawOne;
        node.drawManyCallback = &DrawMany;
        // Nodes may be batched by default; a test that needs one draw per node sets this to 0.
        node.batchKind = kRenderNodeBatchable;
        node.materialCount = int32_t(materials.size());
        // The slots live in the queue's own payload memory, so they last as long as the queue's
        // data and are not freed one by one.
        node.materials = static_cast<RenderNodeMaterial*>(
            queue.payload.Allocate(sizeof(RenderNodeMaterial) * materials.size()));
        int slot = 0;
        for (SharedMaterialData* shared : materials)
        {
            // Each slot holds a reference, so a material used in two slots is counted twice;
            // releasing the nodes gives them back.
            shared->AddRef();
            node.materials[slot++] = RenderNodeMaterial{shared, customQueue};
        }
        // Renderer nodes fill the front of the array and this count marks where callback nodes
        // begin, so add every renderer node before the first callback node.
        queue.rendererNodeCount = uint32_t(queue.nodes.size()) - queue.callbackNodeCount;
        return node;
    }

    // Callback nodes go after every renderer node, in position order.
    void AddCallbackNode(uint32_t position)
    {
        RenderNodeQueue& queue = data->nodeQueue;
        RenderNode& node = *queue.nodes.emplace_back();
        node.nodeKind = 1;
        node.layer = position;
        node.queueDrawCallback = &DrawCallbackNode;
        // The renderer count stays as it is: after 400 renderer nodes the first callback node has
        // index 400.
        ++queue.callbackNodeCount;
    }

    SharedRenderData* data = nullptr;
    CameraLoopState state;
    CullResults cullResults;

private:
    bool m_OwnsPassContext = false;
    std::vector<Shader*> m_Shaders;
    // Runs parallel to m_Shaders: entry i is the runtime of shader i.
    std::vector<ShaderLab::RuntimeShader*> m_Runtimes;
    std::vector<Material*> m_Materials;
    std::vector<SharedMaterialData*> m_Shared;
};
