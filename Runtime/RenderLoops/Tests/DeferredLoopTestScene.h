/*
 * Turns a run of the deferred loop into short strings and lists that a test can compare whole. The
 * fixture replaces the device its base class made with the recording one and builds a camera, a
 * target and the shaders the loop asks for. A test then adds nodes, lights and event buffers and
 * calls Render, which passes them to RenderDeferredShading. Device overrides, node callbacks and
 * plugin events write into the same device, so the order of the steps is the order of the calls.
 * Nothing empties the record between renders: a test comparing several renders clears the vectors
 * it reads before each one.
 */
#pragma once

// A perspective camera rendering into its own 64 x 32 target through the deferred loop on a recording
// device that keeps, in order, every target binding ("bind:<colour count>"), clear ("clear:<flags>", with
// ":white" for a white colour), blit ("blit"), async job batch ("jobs:<objects per job>"), immediate quad ("quad") and
// camera command-buffer event ("event:<number>"), with the stencil state of each quad.
#include "Runtime/Cameras/Tests/RendererServicesScope.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Deferred/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/RenderLoops/Tests/CommandBufferRecorder.h"
#include "Runtime/RenderLoops/Tests/ForwardLoopTestScene.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <deque>
#include <string>
#include <vector>

// Keeps just enough state, the bound targets and the current stencil state, to answer the loop's
// queries and to describe each draw. Clear, copied properties and immediate drawing also go on to
// ClearRecordingDevice, so its own records stay filled.
class DeferredRecordingDevice : public ClearRecordingDevice
{
public:
    // The stencil state is stored by value at the moment a quad begins, so later state changes do
    // not alter earlier entries.
    struct StencilUse
    {
        GfxStencilState state;
        int reference;
    };

    // Reporting success without making anything lets render textures be created with no graphics
    // API behind them.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, GraphicsFormat) override { return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, DepthBufferFormat) override { return true; }
    void ApplyRenderTargets(const GfxRenderTargetSetup& setup) override
    {
        // Remembered as well as logged, because the three getters below answer from the last
        // setup. Code that reads the active targets in order to bind them again later gets back
        // what was really bound.
        m_Bound = setup;
        binds.push_back(setup);
        steps.push_back("bind:" + std::to_string(setup.colorCount));
    }
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override
    {
        // An index past the bound colours gives an empty handle instead of a leftover entry of the
        // array.
        return index < m_Bound.colorCount ? m_Bound.color[index] : RenderSurfaceHandle();
    }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_Bound.depth; }
    int GetActiveRenderTargetCount() override { return m_Bound.colorCount; }
    void Clear(uint32_t flags, const ColorRGBA& color, float depth, int stencil) override
    {
        ClearRecordingDevice::Clear(flags, color, depth, stencil);
        // All four channels must be exactly 1. Clearing with flags 7 to opaque white gives
        // "clear:7:white"; any other colour gives "clear:7".
        const bool white = color.r == 1 && color.g == 1 && color.b == 1 && color.a == 1;
        steps.push_back("clear:" + std::to_string(flags) + (white ? ":white" : ""));
    }
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        // The address of the stored copy serves as the opaque device handle. A deque keeps its
        // elements in place when it grows at the end, so handles given out earlier stay valid; a
        // vector could move them.
        m_Stencils.push_back(state);
        return reinterpret_cast<const DeviceStencilState*>(&m_Stencils.back());
    }
    void SetStencilState(const DeviceStencilState* state, int reference) override
    {
        // Accepts only handles from CreateStencilState, since the cast reads the state straight
        // back. Null selects a value-initialised state.
        m_Stencil = state != nullptr ? *reinterpret_cast<const GfxStencilState*>(state) : GfxStencilState{};
        m_StencilReference = reference;
    }
    // Outside the G-buffer jobs only a blit hands over a copied sheet before it draws.
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        // G-buffer jobs may hand over copied sheets too; without this check each would appear as a
        // blit in the steps.
        if (!m_InJobs)
            steps.push_back("blit");
        ClearRecordingDevice::SetShaderPropertiesCopied(properties);
    }
    void ImmediateBegin(GfxPrimitiveType topology, int channelMask) override
    {
        steps.push_back("quad");
        // Pairs the quad with the state and reference set last, so a state must be set before the
        // quad begins to be seen here.
        quadStencils.push_back({m_Stencil, m_StencilReference});
        ClearRecordingDevice::ImmediateBegin(topology, channelMask);
    }
    // Runs the jobs as the device does, noting how many objects each one drew.
    void ExecuteAsync(int count, GfxDeviceAsyncCommand::Func func, GfxDeviceAsyncCommand::Arg** args,
                      void* userData, const JobDoneFence& dependsOn) override
    {
        // The fence parameter is const, so the wait works on a copy.
        JobDoneFence dependency = dependsOn;
        if (!dependency.IsEmpty())
            WaitForJobFence(dependency);
        std::string step = "jobs:";
        for (int i = 0; i < count; ++i)
        {
            // A job's share is the growth of drawnNodes while it runs. Jobs run one after another
            // on this thread, which keeps the difference exact and the node order fixed: two jobs
            // drawing 128 and 172 nodes give "jobs:128,172".
            const size_t before = drawnNodes.size();
            args[i]->device = this;
            m_InJobs = true;
            func(args[i], userData);
            m_InJobs = false;
            args[i]->OnComplete();
            step += (i != 0 ? "," : "") + std::to_string(drawnNodes.size() - before);
        }
        // Added once the whole batch is done, so anything the jobs themselves log comes before it.
        steps.push_back(step);
    }

    std::vector<std::string> steps;
    std::vector<GfxRenderTargetSetup> binds;
    std::vector<StencilUse> quadStencils;
    // The nodes the G-buffer jobs drew, in order.
    std::vector<int> drawnNodes;

private:
    GfxRenderTargetSetup m_Bound;
    std::deque<GfxStencilState> m_Stencils;
    GfxStencilState m_Stencil{};
    int m_StencilReference = 0;
    bool m_InJobs = false;
};

// Fixture for one deferred camera. Members set in SetUp may be changed by a test before Render;
// after changing services, the tests call SetLightingServices again.
class DeferredLoopScene : public ForwardLoopTestScene
{
protected:
    // Static, like the two accessors below, because the callbacks that use it capture nothing and
    // so cannot reach the fixture object. It does not own the device.
    static DeferredRecordingDevice*& Device()
    {
        static DeferredRecordingDevice* device = nullptr;
        return device;
    }
    static int32_t& DeferredShaderID()
    {
        static int32_t id = 0;
        return id;
    }
    static bool& TierHDR()
    {
        static bool hdr = false;
        return hdr;
    }

    void SetUp() override
    {
        ForwardLoopTestScene::SetUp();
        DestroyGfxDevice();
        SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(DeferredRecordingDevice, kMemGfxDevice)(); });
        CreateGfxDevice(0);
        Device() = static_cast<DeferredRecordingDevice*>(&CurrentGfxDevice());
        // Saved after the new device exists and before the limits are changed; TearDown puts this
        // copy back so that limits set here or in a test do not leak into the next one.
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        for (uint8_t& supported : caps.supportsRenderTextureFormat)
            supported = 1;
        caps.maxRenderTargetSize = 4096;
        caps.npotSupport = caps.npotRTSupport = 2;
        // Leaves room for the five G-buffer targets of lighting mode 1; tests lower it to 4 to get
        // the forward fallback.
        caps.maxMRTs = 8;
        RenderTexture::InitializeClass();
        // A pool that already exists is used as it is, and m_OwnsPool stays false so that TearDown
        // leaves it alone.
        if (GetTemporaryRenderTexturePool() == nullptr)
        {
            CreateTemporaryRenderTexturePool();
            m_OwnsPool = true;
        }

        // The deferred material: pass 0 lights, pass 1 combines.
        deferredShader = MakeShader({shaderlabtest::MakeSubShader({shaderlabtest::MakePass(), shaderlabtest::MakePass()})});
        DeferredShaderID() = deferredShader->GetInstanceID();
        TierHDR() = false;
        services.builtinShaderSettings = [](int32_t index)
        {
            BuiltinShaderSettings setting;
            // Every other built-in shader gets ID 0, so deferred reflections stay off unless a
            // test replaces this callback.
            setting.shaderInstanceID = index == kBuiltinShaderDeferred ? DeferredShaderID() : 0;
            return setting;
        };
        services.activeTierUseHDR = [] { return TierHDR(); };
        SetLightingServices(services);

        ShaderLab::SubShader* gbuffer = shaderlabtest::MakeSubShader({shaderlabtest::LightModePass("Deferred")});
        gbuffer->GetPass(0)->ComputeLightModeAndFlags();
        litMaterial = MakeMaterial(MakeShader({gbuffer}));

        m_Host = static_cast<GameObject*>(Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        AddComponent(*m_Host, Transform::GetClassTypeRecord());
        camera = static_cast<Camera*>(AddComponent(*m_Host, Camera::GetClassTypeRecord()));
        camera->SetNearClipPlane(0.5f);
        camera->SetFarClipPlane(50);
        camera->SetClearFlags(Camera::kClearSolidColor);
        m_Host->Activate();
        target = static_cast<RenderTexture*>(
            Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
        target->SetColorFormat(kRTFormatARGB32);
        target->SetDepthFormat(2);
        target->SetWidth(64);
        target->SetHeight(32);
        target->Create();
        camera->SetCurrentTargetTexture(target);
        state.camera = camera;
        state.worldToCamera.SetIdentity();
    }

    void TearDown() override
    {
        for (RenderingCommandBuffer* buffer : m_Buffers)
            buffer->Release();
        cullResults.activeLights.Clear();
        // The target must no longer be active when it is destroyed below, and the camera that
        // refers to it goes first, with its host object.
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        DestroyObjectImmediateChecked(m_Host, true);
        Object::DestroyAndFree(target);
        if (m_OwnsPool)
            DestroyTemporaryRenderTexturePool();
        RenderTexture::CleanupClass();
        GetGraphicsCaps() = m_SavedCaps;
        Device() = nullptr;
        ForwardLoopTestScene::TearDown();
    }

    // Each command buffer reports its event in the device's steps.
    void RecordCameraEvents(std::initializer_list<int> cameraEvents)
    {
        for (int event : cameraEvents)
        {
            RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Event");
            // The plugin event carries the camera event's own number, so a buffer added at event 7
            // logs "event:7" when the loop runs it.
            CommandBufferRecorder(*buffer).PluginEvent(
                [](int id) { Device()->steps.push_back("event:" + std::to_string(id)); }, event);
            camera->GetCommandBuffers().Add(event, *buffer, -1);
            m_Buffers.push_back(buffer);
        }
    }

    // A node of the lit material drawn into the G-buffer, logging its index as the device's drawn node.
    RenderNode& AddDeferredNode(float distance = 5.0f)
    {
        RenderNode& node = AddNode({litMaterial}, distance);
        // Both callbacks log the same way, so drawnNodes lists every node once whether the
        // renderer draws it alone or as part of a batch.
        node.drawCallback = [](const RenderNodeQueue&, int nodeIndex, uint32_t, int)
        { Device()->drawnNodes.push_back(nodeIndex); };
        node.drawManyCallback = [](RenderNodeQueue&, const BatchRun& batch, uint32_t)
        {
            for (size_t i = 0; i < batch.count; ++i)
                Device()->drawnNodes.push_back(batch.items[i].nodeIndex);
        };
        return node;
    }

    // A light record of the type with its culled entry, placed in the active lights' group of its type
    // (add directional lights first, then spots, then points).
    CulledLight& AddLight(int32_t type, const Vector3f& position = Vector3f(0, 0, 5))
    {
        SharedLightData* data = SharedLightData::Create(kMemDefault);
        data->Reset();
        data->m_Type = type;
        data->m_Range = 4.0f;
        data->m_LocalToWorld.SetTranslate(position);
        data->m_WorldToLocal.SetTranslate(-position);
        // Comes after the type, range and matrices are set, as it derives values from them. A test
        // that changes the colour or intensity later calls it again.
        data->Precalc(false);
        CulledLight& light = cullResults.activeLights.Append();
        light.light = data;
        light.type = type;
        light.position = position;
        // Repeats the range of the light record. With the default position the light reaches from
        // z = 1 to z = 9.
        light.range = 4.0f;
        light.screenRect[3] = 0.5f;
        CulledLightList& lights = cullResults.activeLights;
        (type == CulledLight::kDirectional ? lights.directionalCount
                                           : (type == CulledLight::kSpot ? lights.spotCount : lights.pointCount))++;
        return light;
    }

    // The camera's opaque objects through the deferred loop; what comes back for the forward loop (the
    // out-parameters in depth, depthNormals and depthCopied).
    dynamic_array<RenderListEntry> Render()
    {
        // Rebuilt on each call, so nodes added between two renders are included and none is listed
        // twice.
        state.opaqueObjects.clear();
        for (uint32_t i = 0; i < uint32_t(data->nodeQueue.nodes.size()); ++i)
        {
            RenderListEntry entry;
            entry.nodeIndex = i;
            // The entry takes the shader of the node's first material, so each node needs at least
            // one.
            entry.shader = data->nodeQueue.nodes[i].materials[0].sharedMaterial->m_ResolvedShader;
            // Depth is the negated z of the bounds' centre: a centre at z = -5 gives 5.
            entry.cameraDepth = -data->nodeQueue.nodes[i].worldBounds.m_Center.z;
            state.opaqueObjects.push_back(entry);
        }
        dynamic_array<RenderListEntry> forward(kMemTempJobAlloc);
        // Stale values the loop must clear.
        depth = depthNormals = target;
        depthCopied = -1;
        RenderDeferredShading(state, state.opaqueObjects, forward, cullResults, depth, depthNormals, depthCopied);
        return forward;
    }

    LightingServices services;
    RendererServicesScope rendererServices;
    Shader* deferredShader = nullptr;
    SharedMaterialData* litMaterial = nullptr;
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    int32_t depthCopied = 0;

private:
    GraphicsCaps m_SavedCaps;
    bool m_OwnsPool = false;
    GameObject* m_Host = nullptr;
    std::vector<RenderingCommandBuffer*> m_Buffers;
};
