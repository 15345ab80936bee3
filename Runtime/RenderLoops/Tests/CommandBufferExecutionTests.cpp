// Command buffers replayed on the recording device: texture references, temporaries, node slots, the
// device state a buffer leaves, damaged streams, the event lists and the events camera rendering runs.
#include "Runtime/Cameras/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/Cameras/Camera/CameraTargets.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Instancing/InstancingPropertyNames.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/RenderNodes/MeshRenderNodes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/RenderLoops/Tests/CommandBufferRecorder.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
// Ids in the order the replays fired them. It sits at file level because a plugin event is
// recorded as a plain function pointer, which cannot carry a fixture. SetUp empties it, so a test
// can compare the whole sequence.
std::vector<int> s_PluginEvents;
void RecordPluginEvent(int eventId)
{
    s_PluginEvents.push_back(eventId);
}

// The scene's recording device with render-texture surfaces and the bound targets kept, so that what a
// buffer binds and what its end restores can be read back.
class TargetKeepingDevice : public ClearRecordingDevice
{
public:
    // Reporting success without creating anything is enough: no pixels are produced, and the tests
    // compare bound textures and recorded draws.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, GraphicsFormat) override { return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, DepthBufferFormat) override { return true; }
    // The setup is copied whole instead of being bound anywhere. The three getters below answer
    // from this copy, so a binding made during a replay can still be read afterwards.
    void ApplyRenderTargets(const GfxRenderTargetSetup& setup) override { m_Bound = setup; }
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override
    {
        // Past the bound count an empty handle is returned, not whatever the array still holds:
        // with one colour target bound, index 1 gives a default RenderSurfaceHandle.
        return index < m_Bound.colorCount ? m_Bound.color[index] : RenderSurfaceHandle();
    }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_Bound.depth; }
    int GetActiveRenderTargetCount() override { return m_Bound.colorCount; }
    // Index and instance counts of an indirect draw live in its argument buffer, so the buffer's
    // id and the offset are what can be noted. They go to a list of their own and do not add to
    // the draws list.
    void DrawBuffersIndirect(GfxBuffer*, const VertexStreamSource*, int, VertexDeclaration*, GfxPrimitiveType,
                             ComputeBufferID arguments, uint32_t offset) override
    {
        indirectDraws.push_back({arguments, offset});
    }
    // Argument buffer and offset of each indirect draw.
    std::vector<std::pair<ComputeBufferID, uint32_t>> indirectDraws;

private:
    GfxRenderTargetSetup m_Bound;
};

// Fixture that replays one buffer on a TargetKeepingDevice. The Make functions register what they
// create, and TearDown destroys it, so a test keeps plain pointers and frees nothing it got from
// them. Whatever SetUp changes globally (device, hooks, capabilities, the render-texture class)
// has to be matched in TearDown.
class CommandBufferScene : public CameraRenderingScene
{
protected:
    void SetUp() override
    {
        CameraRenderingScene::SetUp();
        // The base fixture's device is dropped and a new one created, so that the factory set in
        // between supplies the recording class declared above.
        DestroyGfxDevice();
        SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(TargetKeepingDevice, kMemGfxDevice)(); });
        CreateGfxDevice(0);
        // The inherited pointer would otherwise still refer to the destroyed device. Its static
        // type is the base recorder, so a test that wants indirectDraws has to cast it down.
        device = static_cast<ClearRecordingDevice*>(&CurrentGfxDevice());
        RenderTextureCameraHooks hooks = GetRenderTextureCameraHooks();
        // The untouched copy is kept for TearDown. In the installed copy just the pixel-size hook
        // differs, which lets negative texture sizes resolve against the current camera.
        m_SavedHooks = hooks;
        hooks.getCurrentCameraPixelSize = &GetCurrentCameraPixelSize;
        SetRenderTextureCameraHooks(hooks);
        // The recording device makes surfaces of any format up to this size.
        m_SavedCaps = GetGraphicsCaps();
        // This is a reference to the global capabilities, so the writes below reach all code that
        // asks for them. The copy in m_SavedCaps must therefore be taken first.
        GraphicsCaps& caps = GetGraphicsCaps();
        for (uint8_t& supported : caps.supportsRenderTextureFormat)
            supported = 1;
        caps.maxRenderTargetSize = 4096;
        caps.npotSupport = caps.npotRTSupport = 2;
        // Bound textures are found from their surfaces through the class's map.
        RenderTexture::InitializeClass();
        // Create leaves one reference with the fixture and the Add below takes another. TearDown
        // gives back both, through ClearAll and Release.
        buffer = RenderingCommandBuffer::Create(kMemRenderer, "Test Buffer");
        // Mask -1 has all bits set. The attachment also matters for clean-up, because
        // ReleaseCommandBufferTemporaries is given the lists and not the buffer.
        lists.Add(0, *buffer, -1);
        s_PluginEvents.clear();
        // The set of texts already logged outlives a single test. Left as it was, a message given
        // by an earlier test would be swallowed here and a count of 1 would fail.
        ClearLogMessageOnceSet();
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        // This must come before ClearAll: the temporaries are reached through the attached
        // buffers, and an emptied list leads to none.
        ReleaseCommandBufferTemporaries(lists);
        lists.ClearAll();
        buffer->Release();
        // Nodes can point at renderers and mesh data, so they are released while those objects
        // still exist.
        ReleaseRenderNodes(queue);
        for (RenderTexture* texture : m_Textures)
            Object::DestroyAndFree(texture);
        // Materials go before the shaders they were created from.
        for (Material* material : m_Materials)
            Object::DestroyAndFree(material);
        for (Mesh* mesh : m_Meshes)
            Object::DestroyAndFree(mesh);
        // m_Shaders and m_Runtimes run in parallel, so index i names a shader and its runtime in
        // both lists.
        for (size_t i = 0; i < m_Shaders.size(); ++i)
        {
            // The runtime is detached first, so that the Shader holds no pointer to freed memory
            // when it is destroyed in turn.
            m_Shaders[i]->SetShaderLabShader(nullptr);
            PLIMO_DELETE(m_Runtimes[i], kMemShader);
            Object::DestroyAndFree(m_Shaders[i]);
        }
        SetRenderTextureCameraHooks(m_SavedHooks);
        // Undoes InitializeClass from SetUp, once the fixture's textures have been destroyed.
        RenderTexture::CleanupClass();
        CameraRenderingScene::TearDown();
    }

    // Replays the buffer with the default pass context. Run itself releases neither nodes nor
    // temporaries, so they can be inspected afterwards; a test that repeats it and counts either
    // must release them in between. With a null external list the temporaries land in the buffer's
    // ownTemporaries.
    void Run(int32_t flags = 0, dynamic_array<TempRTPair>* external = nullptr)
    {
        ExecuteCommandBuffer(*buffer, *GetDefaultPassContext(), queue, flags, external);
    }

    RenderTexture* MakeTexture(int width = 64, int height = 32)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
        texture->SetColorFormat(kRTFormatARGB32);
        texture->SetWidth(width);
        texture->SetHeight(height);
        m_Textures.push_back(texture);
        return texture;
    }
    // A count of 1 gives one pass and any other value gives two. With two passes, index 2 is the
    // first one out of range, which the invalid-pass tests use.
    Material* MakeMaterial(int passes, bool instancing = false)
    {
        return MaterialOf(passes == 1 ? shaderlabtest::MakeSubShader({shaderlabtest::MakePass()})
                                      : shaderlabtest::MakeSubShader({shaderlabtest::MakePass(), shaderlabtest::MakePass()}),
                          instancing);
    }
    // One pass with an instanced variant whose vertex program reads a per-instance colour array.
    Material* MakeInstancedMaterial()
    {
        // The pass gets its instanced variant and parameters by hand, so no shader has to be
        // compiled for the test.
        ShaderLab::Pass* pass = shaderlabtest::MakePass();
        pass->instancingVariant = true;
        ShaderLab::SubProgram& vertex =
            *pass->GetState().GetProgram(ShaderLab::kProgramStageVertex)->GetSubProgram(0);
        vertex.SetChannelSourceMap(0x3);
        GpuProgramParameters* parameters = PLIMO_NEW(GpuProgramParameters, kMemGfxDevice)();
        auto& buffers = parameters->GetConstantBuffers();
        // The array must have its element before index 0 is written below.
        buffers.resize_initialized(1);
        buffers[0].name = Name("PlimoInstancing_Props");
        buffers[0].kind = ConstantBuffer::kInstancing;
        // The colour is added after the instancing buffer it is to be read from has been
        // described.
        parameters->AddValueParam("_Color", 0, 500, 0, 4, 0, nullptr);
        vertex.SetParameters(parameters);
        return MaterialOf(shaderlabtest::MakeSubShader({pass}), true);
    }
    // Wraps a sub-shader into a runtime shader, hangs that on a Shader object and makes a material
    // from it. PostLoad runs last of the runtime's steps, when the sub-shader is in place and the
    // shader knows its runtime.
    Material* MaterialOf(ShaderLab::SubShader* subShader, bool instancing)
    {
        ShaderLab::RuntimeShader* runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        runtime->AddSubShader(subShader);
        Shader* shader = Shader::CreateFromCode("Test/CommandBuffer");
        shader->SetShaderLabShader(runtime);
        runtime->PostLoad(shader);
        // The two lists are extended together here and nowhere else, which keeps the shared index
        // valid for TearDown.
        m_Shaders.push_back(shader);
        m_Runtimes.push_back(runtime);
        Material* material = Material::CreateMaterial(shader, 0);
        // The name is part of the expected text when an instanced draw is refused.
        material->SetName("Buffer Material");
        material->SetEnableInstancingVariants(instancing);
        // Loading sets the shared record's flag from the setting; a material made here sets it itself.
        SharedMaterialData* shared = material->AcquireSharedMaterialData();
        shared->SetFlag(SharedMaterialData::kEnableInstancing, instancing);
        // Gives back the reference that acquiring the shared record took.
        shared->Release();
        m_Materials.push_back(material);
        return material;
    }
    // A unit square of two triangles sharing the edge between vertices 1 and 2. Its 6 indices are
    // what the draw checks look for as indexCount.
    Mesh* MakeQuad()
    {
        Mesh* mesh = Mesh::CreateFromCode();
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(mesh->SetPositions(positions, 4));
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, true));
        m_Meshes.push_back(mesh);
        return mesh;
    }
    // A camera of the given pixel size made current, as the render list makes the camera it renders.
    Camera* CurrentCamera(int width, int height)
    {
        Camera* camera = AddCamera("Current");
        // The reference stays good when later cameras add surfaces, because a deque does not move
        // its elements when it grows at the end. In a vector the address handed to an earlier
        // camera could dangle.
        RenderSurfaceBase& surface = m_Surfaces.emplace_back();
        surface.width = width;
        surface.height = height;
        surface.colorSurface = 1;
        RenderSurfaceBase* color = &surface;
        // The call takes an array of colour surfaces; the address of the single pointer serves as
        // an array of one.
        camera->SetTargetBuffers(nullptr, 1, &color, nullptr, nullptr);
        // Sizes such as -2 are worked out from this camera, so it has to be current before a
        // buffer that takes temporaries is run.
        GetCameraRenderList().SetCurrentCamera(camera);
        return camera;
    }
    // One string gives one id, so a name written into the stream and the same name looked up later
    // agree.
    static int32_t Name(const char* name) { return FastPropertyName::IDFromString(name); }

    // Holds the fixture's own reference. A test may swap the buffer, provided it releases the old
    // one and attaches the new one to lists, since TearDown works on whatever is here.
    RenderingCommandBuffer* buffer = nullptr;
    CommandBufferEventLists lists{kMemRenderer, kCameraEventCount};
    // Shared by all the runs of a test; node counts therefore refer to what has gathered since the
    // last ReleaseRenderNodes.
    RenderNodeQueue queue;
    LogCapture log;

private:
    GraphicsCaps m_SavedCaps;
    RenderTextureCameraHooks m_SavedHooks;
    std::vector<RenderTexture*> m_Textures;
    std::vector<Material*> m_Materials;
    std::vector<Mesh*> m_Meshes;
    std::vector<Shader*> m_Shaders;
    std::vector<ShaderLab::RuntimeShader*> m_Runtimes;
    std::deque<RenderSurfaceBase> m_Surfaces;
};

// Damaged records are reported with the same text as unknown ids. Just the start is compared,
// because the ids that follow differ from case to case.
const char* const kUnknownPrefix = "Unknown RenderingCommandBuffer command: ";
} // namespace

// An unknown id ends the replay, naming the command before it (36 for the first record); the same text
// is reported once however often the buffer runs.
TEST_F(CommandBufferScene, AnUnknownIdEndsTheReplayAndNamesThePreviousCommand)
{
    CommandBufferRecorder rec(*buffer);
    // Only the head of a record is written, with an id the executor does not know. The second run
    // repeats the identical text, which must not be logged again.
    rec.Begin(99);
    Run();
    Run();
    EXPECT_EQ(log.Count("Unknown RenderingCommandBuffer command: 99 (previous command: 36) in Test Buffer"), 1);

    // The once-only set is not cleared here. The next message still appears because its text
    // differs: 40 after 19 instead of 99 after 36.
    buffer->stream.clear();
    rec.SetGlobalFloat(Name("_AfterUnknown"), 1.0f);
    rec.Begin(40);
    // Had the replay skipped the unknown record and gone on, this event would have put 7 into
    // s_PluginEvents. The empty list at the end shows that it stopped.
    rec.PluginEvent(&RecordPluginEvent, 7);
    Run();
    EXPECT_TRUE(log.Contains("Unknown RenderingCommandBuffer command: 40 (previous command: 19) in Test Buffer"));
    EXPECT_TRUE(s_PluginEvents.empty());
}

// Built-in type 2 without a camera target is the back buffer and says nothing; type 3 without a depth
// texture warns and skips the command; type 0 with name -1 is the reference's own texture, or the back
// buffer without one.
TEST_F(CommandBufferScene, BuiltinTypesAndTheReferencesOwnTexture)
{
    CurrentCamera(200, 100);
    RenderTexture* own = MakeTexture();
    RenderTexture* other = MakeTexture();
    // A null expected texture stands for the back buffer, and a null warning means the log has to
    // stay empty.
    struct Case
    {
        int32_t instance;
        int32_t type;
        RenderTexture* expected;
        const char* warning;
    };
    // The type 3 row expects the texture bound beforehand, because a skipped command leaves the
    // binding alone. The other rows bind something themselves.
    const Case cases[] = {
        {0, 2, nullptr, nullptr},
        {0, 3, other, "CommandBuffer: built-in render texture type 3 not found while executing Test Buffer (SetRenderTarget)"},
        {own->GetInstanceID(), 0, own, nullptr},
        {0, 0, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        // Binding a third texture first tells the outcomes apart: after a skipped command it is
        // still active, after a bind to the back buffer the result is null.
        RenderTexture::SetActive(other, 0, -1, 0, 0);
        buffer->stream.clear();
        log.Clear();
        ClearLogMessageOnceSet();
        CommandBufferRecorder(*buffer).SetRenderTarget(c.instance, c.type, -1);
        // Without the flag the end of the replay would put the earlier target back, and each case
        // would read that texture whatever the command did.
        Run(kCommandBufferKeepDeviceState);
        EXPECT_EQ(RenderTexture::GetActive(0), c.expected) << "type " << c.type;
        // The message after the empty-log check reads the first entry, which is fine because
        // GoogleTest evaluates it only when the check fails.
        if (c.warning != nullptr)
            EXPECT_EQ(log.Count(c.warning), 1);
        else
            EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;
    }
    // Unbinds the last target before TearDown destroys the textures.
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
}

// Half the pixel size of the 1280 x 720 camera; with no camera nothing is taken and later references
// to the name warn. Releasing a name never taken is silent.
TEST_F(CommandBufferScene, TemporariesFollowTheCurrentCameraSize)
{
    const int32_t name = Name("_HalfSize");
    {
        CommandBufferRecorder rec(*buffer);
        // A negative size divides the camera's: -2 gives 1280 / 2 = 640 by 720 / 2 = 360.
        rec.AcquireTemporary(name, -2, -2);
        rec.SetRenderTarget(0, 0, name);
    }
    CurrentCamera(1280, 720);
    Run();
    ASSERT_EQ(buffer->ownTemporaries.size(), 1u);
    EXPECT_EQ(buffer->ownTemporaries[0].texture->GetDesc().width, 640);
    EXPECT_EQ(buffer->ownTemporaries[0].texture->GetDesc().height, 360);
    EXPECT_TRUE(log.Entries().empty());
    // Besides returning the textures to the pool, this empties the buffer's list, so the next run
    // starts without the 640 x 360 texture and must look for the camera again.
    ReleaseCommandBufferTemporaries(lists);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);

    // With no camera there is no size to halve. The acquisition leaves nothing behind, and the
    // following SetRenderTarget is the command that warns.
    GetCameraRenderList().SetCurrentCamera(nullptr);
    Run();
    EXPECT_TRUE(buffer->ownTemporaries.empty());
    EXPECT_TRUE(log.Contains(
        "CommandBuffer: temporary render texture _HalfSize not found while executing Test Buffer (SetRenderTarget)"));
    ReleaseCommandBufferTemporaries(lists);

    buffer->stream.clear();
    log.Clear();
    CommandBufferRecorder(*buffer).ReleaseTemporary(Name("_NeverTaken"));
    Run();
    EXPECT_TRUE(log.Entries().empty());
}

// Two acquisitions under one name keep both; look-ups find the older, and releasing it moves the last
// pair into its place. Outside an execution a look-up is an error every time.
TEST_F(CommandBufferScene, TwoAcquisitionsOfOneNameKeepBothInOrder)
{
    CurrentCamera(200, 100);
    const int32_t twice = Name("_Twice");
    const int32_t third = Name("_Third");
    {
        CommandBufferRecorder rec(*buffer);
        // The three sizes differ so that each entry can be recognised: after the run the list
        // holds widths 16, 32 and 8 in that order.
        rec.AcquireTemporary(twice, 16, 16);
        rec.AcquireTemporary(twice, 32, 32);
        rec.AcquireTemporary(third, 8, 8);
    }
    Run();
    ASSERT_EQ(buffer->ownTemporaries.size(), 3u);
    RenderTexture* older = buffer->ownTemporaries[0].texture;
    RenderTexture* last = buffer->ownTemporaries[2].texture;
    // The list stays usable after the replay has ended, until the temporaries are released.
    EXPECT_EQ(FindTempRTPair(*buffer, twice)->texture, older);

    buffer->stream.clear();
    // The list goes from 16, 32, 8 to 8, 32: the first match leaves and the last pair fills its
    // place. The order of the remaining pairs is therefore not kept, and an index held across a
    // release may name another texture.
    CommandBufferRecorder(*buffer).ReleaseTemporary(twice);
    Run();
    ASSERT_EQ(buffer->ownTemporaries.size(), 2u);
    EXPECT_EQ(buffer->ownTemporaries[0].texture, last);
    EXPECT_EQ(buffer->ownTemporaries[0].nameID, third);
    EXPECT_EQ(buffer->ownTemporaries[1].texture->GetDesc().width, 32);

    // From here on the buffer has no active list, so a look-up by name has nothing to search and
    // gives null.
    ReleaseCommandBufferTemporaries(lists);
    const std::string outside = "CommandBuffer Test Buffer FindTempRTPair _Twice called while command buffer is not "
                                "setup for execution (m_ActiveTempRTs is NULL)";
    EXPECT_EQ(FindTempRTPair(*buffer, twice), nullptr);
    EXPECT_EQ(FindTempRTPair(*buffer, twice), nullptr);
    // Two look-ups give two messages, unlike the warnings of a replay, which are logged once for
    // each text.
    EXPECT_EQ(log.Count(outside), 2);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);
}

// A temporary taken into an external list stays out of the buffer's own one.
TEST_F(CommandBufferScene, AnExternalListReceivesTheTemporaries)
{
    CurrentCamera(200, 100);
    CommandBufferRecorder(*buffer).AcquireTemporary(Name("_External"), 4, 4);
    dynamic_array<TempRTPair> external(kMemTempAlloc);
    Run(0, &external);
    ASSERT_EQ(external.size(), 1u);
    EXPECT_TRUE(buffer->ownTemporaries.empty());
    // The caller owns what an external list received. Releasing by way of the event lists would
    // not reach this texture, so it goes back to the pool by hand.
    GetTemporaryRenderTexturePool()->ReleaseTempBuffer(external[0].texture);
}

// A refused instanced draw still takes its node slot, so a mesh draw after it fits a count of two and a
// stream claiming one node is refused at the second draw.
TEST_F(CommandBufferScene, ARefusedInstancedDrawStillTakesItsNode)
{
    Material* plain = MakeMaterial(1, false);
    Mesh* mesh = MakeQuad();
    // Created with a reference that belongs to the test, which has to release it.
    ShaderPropertySheet* block = PLIMO_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    Matrix4x4f identity;
    identity.SetIdentity();
    {
        CommandBufferRecorder rec(*buffer);
        const int index = rec.AddPropertyBlock(*block);
        rec.DrawMeshInstanced(mesh->GetInstanceID(), plain->GetInstanceID(), 0, 0, index);
        rec.DrawMesh(identity, mesh->GetInstanceID(), plain->GetInstanceID(), 0, 0);
    }
    // The test's reference is dropped before the replay, so the draws depend on what the buffer's
    // own property-block list holds.
    block->Release();
    // Recording a draw raises this count, and the replay uses it as the limit of node slots.
    ASSERT_EQ(buffer->nodeDrawCount, 2u);
    Run();
    EXPECT_EQ(log.Count("CommandBuffer: material 'Buffer Material' cannot be used with DrawMeshInstanced because it "
                        "doesn't enable instancing."),
              1);
    // One draw from two records: the instanced one was refused, yet both nodes exist in the queue.
    EXPECT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(queue.nodes.size(), 2u);

    // The count now claims one node while the stream still has two draws. The refused instanced
    // draw (command 4) uses up slot 0, and the mesh draw (command 1) finds none left. If a refusal
    // took no slot, the mesh draw would fit and be recorded.
    buffer->nodeDrawCount = 1;
    device->draws.clear();
    Run();
    EXPECT_TRUE(device->draws.empty());
    EXPECT_TRUE(log.Contains("Unknown RenderingCommandBuffer command: 1 (previous command: 4) in Test Buffer"));
}

// A renderer's draw fills the node it takes from the renderer (its world matrix and mesh) and draws it with
// the buffer's material; a missing renderer or material leaves the node empty, and a pass outside the
// shader's is reported and draws nothing.
TEST_F(CommandBufferScene, ARendererDrawFillsItsNodeFromTheRenderer)
{
    // The callback table is global, so the entry is saved here and put back at the end of the
    // test.
    const RenderNodeCallbacks saved = GetRenderNodeCallbacks(Renderer::kRendererMesh);
    // Just the main-thread fill function is given; the job and prepare callbacks stay null.
    RegisterRenderNodeCallbacks(Renderer::kRendererMesh, &BuildMeshRendererNodes, nullptr, nullptr, nullptr);
    Material* material = MakeMaterial(2);
    Mesh* mesh = MakeQuad();
    GameObject* host = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
    // The 2 on the x axis is found again in element 12 of the world matrix, which shows that the
    // node took its matrix from this renderer.
    transform->SetPosition(Vector3f(2, 0, 0));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
    renderer->AssignCachedMesh(mesh->GetInstanceID());
    const int32_t materialID = material->GetInstanceID();
    renderer->SetMaterialInstanceIDs(&materialID, 1);
    host->Activate();
    const int32_t rendererID = renderer->GetInstanceID();

    // The filled field says whether the node received a renderer and mesh data. It is separate
    // from the draw count, because an invalid pass fills the node and still draws nothing.
    struct Case
    {
        int32_t renderer;
        int32_t material;
        int16_t pass;
        size_t draws;
        bool filled;
    };
    // The shader has two passes: -1 gives 2 draws, 1 gives 1 and 2 gives 0. The last two rows
    // leave out the renderer or the material, and their node must stay empty.
    for (const Case& c : {Case{rendererID, materialID, -1, 2, true}, Case{rendererID, materialID, 1, 1, true},
                          Case{rendererID, materialID, 2, 0, true}, Case{0, materialID, -1, 0, false},
                          Case{rendererID, 0, -1, 0, false}})
    {
        // Nodes of the previous case would add to the size checked below, which must be 1 even
        // where nothing is drawn.
        ReleaseRenderNodes(queue);
        buffer->stream.clear();
        // Clearing the stream does not touch this count, and recording adds to it, so both are
        // reset together.
        buffer->nodeDrawCount = 0;
        device->draws.clear();
        device->worldMatrices.clear();
        CommandBufferRecorder(*buffer).DrawRenderer(c.renderer, c.material, 0, c.pass);
        Run();
        const std::string label = "renderer " + std::to_string(c.renderer) + " material " +
                                  std::to_string(c.material) + " pass " + std::to_string(c.pass);
        EXPECT_EQ(device->draws.size(), c.draws) << label;
        ASSERT_EQ(queue.nodes.size(), 1u) << label;
        EXPECT_EQ(queue.nodes[0].renderer, c.filled ? renderer : nullptr) << label;
        EXPECT_EQ(queue.nodes[0].meshData != nullptr, c.filled) << label;
        if (c.draws != 0)
        {
            ASSERT_FALSE(device->worldMatrices.empty());
            EXPECT_EQ(device->worldMatrices.back().m_Data[12], 2.0f) << label;
            EXPECT_EQ(device->draws[0].ranges[0].indexCount, 6u) << label;
        }
    }
    // The log is not cleared inside the loop, so this counts over all five cases.
    EXPECT_EQ(log.Count("RenderingCommandBuffer: invalid pass index 2 in DrawRenderer"), 1);
    // The nodes point at the renderer and must go before its game object is destroyed.
    ReleaseRenderNodes(queue);
    DestroyObjectImmediateChecked(host, true);
    RegisterRenderNodeCallbacks(Renderer::kRendererMesh, saved.fillOnMainThread, saved.fillInJob,
                                saved.beginPrepare, saved.endPrepare);
}

// An instanced draw with a material that enables instancing draws the mesh once per matrix of its block,
// with the instanced variants on for its own passes only; the indirect form draws from its argument buffer.
TEST_F(CommandBufferScene, InstancedDrawsDrawTheMeshPerInstance)
{
    Material* material = MakeInstancedMaterial();
    Mesh* mesh = MakeQuad();
    ShaderPropertySheet* block = PLIMO_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    Matrix4x4f matrices[3];
    for (int i = 0; i < 3; ++i)
        matrices[i].SetTranslate(Vector3f(float(i), 0, 0));
    // The length of the object-to-world array decides the number of instances: three matrices give
    // an instanceCount of 3.
    block->SetArray(GetInstancingPropertyNames().builtins[kInstancingObjectToWorld].index, ShaderPropertySheet::kMatrix,
                    matrices, 3);
    {
        CommandBufferRecorder rec(*buffer);
        const int index = rec.AddPropertyBlock(*block);
        rec.DrawMeshInstanced(mesh->GetInstanceID(), material->GetInstanceID(), 0, -1, index);
        // The 7 and 16 are the argument buffer and offset, and come back unchanged as the pair in
        // indirectDraws.
        rec.DrawMeshInstancedIndirect(mesh->GetInstanceID(), material->GetInstanceID(), 0, 0, 7, 16, -1);
    }
    block->Release();
    Run();
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(device->draws[0].ranges[0].instanceCount, 3u);
    EXPECT_EQ(device->draws[0].ranges[0].indexCount, 6u);
    // The cast holds because the factory set in SetUp makes this class.
    EXPECT_EQ(static_cast<TargetKeepingDevice*>(device)->indirectDraws, (std::vector<std::pair<ComputeBufferID, uint32_t>>{{7u, 16u}}));
    ASSERT_EQ(queue.nodes.size(), 2u);
    EXPECT_NE(queue.nodes[0].meshData, nullptr);
    EXPECT_NE(queue.nodes[1].meshData, nullptr);
    // Read after the replay: if the instancing keywords stayed on, later draws with the same
    // context would select instanced variants too.
    const ShaderKeywordSet& keywords = GetDefaultPassContext()->keywords;
    EXPECT_FALSE(keywords.IsEnabled(25)) << "INSTANCING_ON";
    EXPECT_FALSE(keywords.IsEnabled(26)) << "PROCEDURAL_INSTANCING_ON";
}

// Pass -1 draws every pass; a pass outside the shader's is reported once and draws nothing.
TEST_F(CommandBufferScene, DrawMeshSelectsPasses)
{
    Material* material = MakeMaterial(2);
    Mesh* mesh = MakeQuad();
    Matrix4x4f at;
    at.SetIdentity();
    at.m_Data[12] = 3.0f;
    struct Case
    {
        int16_t pass;
        size_t draws;
        bool error;
    };
    // With two passes, -1 draws both, 1 draws the second, and 2 is one past the end.
    for (const Case& c : {Case{-1, 2, false}, Case{1, 1, false}, Case{2, 0, true}})
    {
        buffer->stream.clear();
        buffer->nodeDrawCount = 0;
        device->draws.clear();
        log.Clear();
        CommandBufferRecorder(*buffer).DrawMesh(at, mesh->GetInstanceID(), material->GetInstanceID(), 0, c.pass);
        Run();
        EXPECT_EQ(device->draws.size(), c.draws) << "pass " << c.pass;
        // A single check covers both directions: the message must be there for pass 2 and absent
        // for the valid passes. That is why the log is cleared for each case.
        EXPECT_EQ(log.Contains("RenderingCommandBuffer: invalid pass index 2 in DrawMesh"), c.error);
    }
    ASSERT_FALSE(device->worldMatrices.empty());
}

// Without flags bit 0 the depth bias, matrices, target and the passes' own stencil flag are put back
// after the replay; with it they stay as the buffer left them.
TEST_F(CommandBufferScene, FlagBitZeroKeepsTheStateTheBufferLeft)
{
    RenderTexture* target = MakeTexture();
    Matrix4x4f view;
    view.SetIdentity();
    // Element 13 is the y translation, so one number tells the buffer's view matrix from the
    // identity.
    view.m_Data[13] = 5.0f;
    {
        CommandBufferRecorder rec(*buffer);
        rec.SetGlobalDepthBias(2.0f, 3.0f);
        rec.SetViewMatrix(view);
        rec.SetRenderTarget(target->GetInstanceID(), 0, -1);
    }
    // The same stream is run twice, first with the state restored and then with it kept.
    for (const int32_t flags : {0, int32_t(kCommandBufferKeepDeviceState)})
    {
        // Known values are set before each run, so that a result is either the value from here or
        // the one the buffer wrote.
        device->SetGlobalDepthBias(0.0f, 0.0f);
        Matrix4x4f before;
        before.SetIdentity();
        device->SetViewMatrix(before);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        // The replay turns this on. It has to start as false, or a restored flag could not be told
        // from one that was left on.
        GetDefaultPassContext()->applyStencilState = false;
        Run(flags);
        float bias = 0, slope = 0;
        device->GetGlobalDepthBias(bias, slope);
        const bool kept = flags != 0;
        EXPECT_EQ(bias, kept ? 2.0f : 0.0f);
        EXPECT_EQ(slope, kept ? 3.0f : 0.0f);
        EXPECT_EQ(device->GetViewMatrix().m_Data[13], kept ? 5.0f : 0.0f);
        EXPECT_EQ(RenderTexture::GetActive(0), kept ? target : nullptr);
        EXPECT_EQ(GetDefaultPassContext()->applyStencilState, kept) << "the replay lets passes set stencil";
    }
    // The default pass context outlives the test, so the flag is set back by hand, and the target
    // is unbound before it is destroyed.
    GetDefaultPassContext()->applyStencilState = true;
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
}

// Messages a buffer would give every frame are logged once per distinct text, errors and warnings as
// such, however often the buffer runs.
TEST_F(CommandBufferScene, RepeatedMessagesAreLoggedOnceEach)
{
    CurrentCamera(200, 100);
    Material* twoPasses = MakeMaterial(2);
    Material* instanced = MakeMaterial(1, true);
    Material* plain = MakeMaterial(1, false);
    Mesh* mesh = MakeQuad();
    ShaderPropertySheet* block = PLIMO_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    Matrix4x4f identity;
    identity.SetIdentity();
    struct Case
    {
        // A std::function is needed because several of the lambdas capture the mesh, the materials
        // and the property block.
        std::function<void(CommandBufferRecorder&)> write;
        std::string message;
        int mode;
    };
    const int32_t meshID = mesh->GetInstanceID();
    // All six texts differ, so no case can be silenced by an earlier one and the once-only set
    // need not be cleared between them.
    const Case cases[] = {
        {[&](CommandBufferRecorder& r) { r.DrawMesh(identity, meshID, twoPasses->GetInstanceID(), 0, 2); },
         "RenderingCommandBuffer: invalid pass index 2 in DrawMesh", kLogModeError},
        {[&](CommandBufferRecorder& r)
         { r.DrawMeshInstanced(meshID, instanced->GetInstanceID(), 0, 3, r.AddPropertyBlock(*block)); },
         "RenderingCommandBuffer: invalid pass index 3 in DrawMeshInstanced", kLogModeError},
        {[&](CommandBufferRecorder& r)
         { r.DrawMeshInstanced(meshID, plain->GetInstanceID(), 0, 0, r.AddPropertyBlock(*block)); },
         "CommandBuffer: material 'Buffer Material' cannot be used with DrawMeshInstanced because it doesn't "
         "enable instancing.",
         kLogModeError},
        {[](CommandBufferRecorder& r) { r.SetRenderTarget(0, 3, -1); },
         "CommandBuffer: built-in render texture type 3 not found while executing Test Buffer (SetRenderTarget)",
         kLogModeWarning},
        {[](CommandBufferRecorder& r) { r.SetRenderTarget(0, 0, Name("_NeverAcquired")); },
         "CommandBuffer: temporary render texture _NeverAcquired not found while executing Test Buffer "
         "(SetRenderTarget)",
         kLogModeWarning},
        {[](CommandBufferRecorder& r) { r.Begin(77); },
         "Unknown RenderingCommandBuffer command: 77 (previous command: 36) in Test Buffer", kLogModeError},
    };
    for (const Case& c : cases)
    {
        // Each case gets a new buffer, which also drops property blocks and node counts of the one
        // before. The attachment's reference goes first, then the fixture's. The new buffer has
        // the same name, since the name is part of several messages.
        lists.ClearAll();
        buffer->Release();
        buffer = RenderingCommandBuffer::Create(kMemRenderer, "Test Buffer");
        lists.Add(0, *buffer, -1);
        {
            CommandBufferRecorder rec(*buffer);
            c.write(rec);
        }
        log.Clear();
        // Three runs and one expected entry: a message logged at each run would count 3.
        for (int run = 0; run < 3; ++run)
        {
            Run();
            // Keeps the nodes of one run from piling up in the next.
            ReleaseRenderNodes(queue);
        }
        EXPECT_EQ(log.Count(c.message), 1) << c.message;
        EXPECT_TRUE(log.Contains(c.message, c.mode)) << c.message;
    }
    // Kept until the loop is over, because the lambdas add the block to a new buffer in their
    // cases.
    block->Release();
}

// Every record cut short at every byte, and every field whose value the executor would index or count
// with, is refused as a damaged record before anything reads past the stream or outside its tables.
TEST_F(CommandBufferScene, DamagedRecordsAreRefused)
{
    struct Case
    {
        const char* what;
        // None of these lambdas captures anything, so a plain function pointer is enough.
        void (*write)(CommandBufferRecorder&);
    };
    const Case cases[] = {
        {"keyword 256",
         [](CommandBufferRecorder& r) { r.SetShaderKeyword(256, true); }},
        {"keyword -1",
         [](CommandBufferRecorder& r) { r.SetShaderKeyword(-1, true); }},
        {"nine targets",
         [](CommandBufferRecorder& r) {
             r.Begin(kRenderCommandSetRenderTargetMulti);
             // The record is otherwise filled with 30 integers, so it is the count that is out of
             // range and not a stream that ends early.
             r.Int32(9);
             for (int i = 0; i < 24 + 6; ++i)
                 r.Int32(0);
         }},
        {"no targets",
         [](CommandBufferRecorder& r) {
             r.Begin(kRenderCommandSetRenderTargetMulti);
             // A signed count of -1 slips past a check made only against the upper limit; the
             // lower one is needed as well.
             r.Int32(-1);
             for (int i = 0; i < 24 + 6; ++i)
                 r.Int32(0);
         }},
        {"parameter bytes past the end",
         [](CommandBufferRecorder& r) {
             r.Begin(kRenderCommandSetComputeParamBytes);
             r.Int32(0);
             r.Int32(0);
             // Claims 1000 bytes while a single integer follows.
             r.Int32(1000);
             r.Int32(0);
         }},
        {"negative parameter bytes",
         [](CommandBufferRecorder& r) {
             r.Begin(kRenderCommandSetComputeParamBytes);
             r.Int32(0);
             r.Int32(0);
             // Converted to an unsigned size, -4 would become a huge length, so the sign has to be
             // tested before the value is used.
             r.Int32(-4);
         }},
        {"float array past the end",
         [](CommandBufferRecorder& r) {
             r.Begin(kRenderCommandSetGlobalFloatArray);
             r.Int32(1);
             // Three floats are announced, which is 12 bytes, but 8 follow.
             r.Int32(3);
             r.Float(1);
             r.Float(2);
         }},
        {"vector array larger than the stream",
         [](CommandBufferRecorder& r) {
             r.Begin(kRenderCommandSetGlobalVectorArray);
             r.Int32(1);
             // At 16 bytes a vector this is 2^30 x 16 = 2^34 bytes, which wraps to 0 in 32-bit
             // arithmetic. A size check that multiplies in 32 bits would let it through.
             r.Int32(0x40000000);
         }},
        {"matrix array with a negative count",
         [](CommandBufferRecorder& r) {
             r.Begin(kRenderCommandSetGlobalMatrixArray);
             r.Int32(1);
             r.Int32(-1);
         }},
        {"property block outside the list",
         [](CommandBufferRecorder& r) {
             Matrix4x4f identity;
             identity.SetIdentity();
             // The last argument is a property-block index. This test adds no block to the buffer,
             // so index 3 points outside the list.
             r.DrawMesh(identity, 0, 0, 0, 0, 3);
         }},
    };
    for (const Case& c : cases)
    {
        buffer->stream.clear();
        buffer->nodeDrawCount = 0;
        log.Clear();
        // Cases can yield the same text: both keyword cases damage the same command as the first
        // record. Without this the second would log nothing and seem to be accepted.
        ClearLogMessageOnceSet();
        CommandBufferRecorder rec(*buffer);
        c.write(rec);
        Run();
        bool refused = false;
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        for (const LogCapture::Entry& entry : log.Entries())
            refused |= entry.message.rfind(kUnknownPrefix, 0) == 0;
        EXPECT_TRUE(refused) << c.what;
    }

    // One of each well-formed record, then the stream cut at every length.
    Material* material = MakeMaterial(1);
    Mesh* mesh = MakeQuad();
    buffer->stream.clear();
    buffer->nodeDrawCount = 0;
    {
        CommandBufferRecorder rec(*buffer);
        Matrix4x4f identity;
        identity.SetIdentity();
        rec.SetGlobalFloat(Name("_Cut"), 1.0f);
        rec.DrawMesh(identity, mesh->GetInstanceID(), material->GetInstanceID(), 0, 0);
        rec.SetShaderKeyword(3, true);
        rec.ClearTargets(1, 0, 0, 0, 1);
        rec.Begin(kRenderCommandSetGlobalVectorArray);
        rec.Int32(Name("_CutArray"));
        rec.Int32(2);
        // Two vectors of four floats each, matching the count of 2 written above.
        for (int i = 0; i < 8; ++i)
            rec.Float(float(i));
        rec.SetViewMatrix(identity);
        rec.PluginEvent(&RecordPluginEvent, 1);
        rec.Begin(kRenderCommandPluginEventWithData);
        // The first pointer is null, and the full run below must get past this record with event 1
        // as the sole one reported.
        rec.Pointer(nullptr);
        rec.Int32(2);
        rec.Pointer(nullptr);
    }
    // A copy is needed, not a reference, because the loop below overwrites the buffer's stream on
    // each turn.
    const dynamic_array<uint8_t, 64> full = buffer->stream;
    const uint32_t nodes = buffer->nodeDrawCount;
    // The uncut stream runs first, which shows that the records are well formed before they are
    // cut.
    Run();
    EXPECT_EQ(s_PluginEvents, std::vector<int>{1});
    // Stops one byte short of the full size, as the whole stream has just been run.
    for (size_t length = 1; length < full.size(); ++length)
    {
        buffer->stream.assign(full.begin(), full.begin() + length);
        // The count keeps its full value, so that a cut draw is stopped by the missing bytes and
        // not by a lack of node slots.
        buffer->nodeDrawCount = nodes;
        // No message is expected here, because a cut can fall exactly between two records and
        // leave a valid shorter stream. The test is that each replay returns without reading past
        // the end.
        Run();
    }
}

// The lists hold one reference per attachment; a copy clones each buffer; clearing drops the references.
// A buffer runs for an event only when its mask shares a bit with the caller's.
TEST_F(CommandBufferScene, EventListsCopyClearAndMasks)
{
    RenderingCommandBuffer* second = RenderingCommandBuffer::Create(kMemRenderer, "Second");
    CommandBufferRecorder(*second).PluginEvent(&RecordPluginEvent, 2);
    CommandBufferRecorder(*buffer).PluginEvent(&RecordPluginEvent, 1);
    CommandBufferEventLists own(kMemRenderer, kLightEventCount);
    own.Add(4, *buffer, 64);
    own.Add(4, *second, 0);
    own.Add(5, *second, -1);
    EXPECT_EQ(own.Count(), 3);
    // One reference from Create and one for each of its two attachments, at events 4 and 5.
    EXPECT_EQ(second->GetRefCount(), 3);

    // 64 << 1 is 128, which shares no bit with 64 or with 0, so neither buffer runs.
    RunCommandBufferEvent(own, 4, 64 << 1, *GetDefaultPassContext(), queue);
    EXPECT_TRUE(s_PluginEvents.empty());
    // The caller's -1 has all bits set and so matches 64, but 0 & -1 is still 0: a buffer attached
    // with mask 0 does not run even now.
    RunCommandBufferEvent(own, 4, -1, *GetDefaultPassContext(), queue);
    EXPECT_EQ(s_PluginEvents, std::vector<int>{1});

    {
        CommandBufferEventLists copy(own);
        EXPECT_EQ(copy.Count(), 3);
        // The copy holds a clone, which must still carry the recorded stream; running event 5 from
        // the copy gives 2.
        EXPECT_NE(copy.GetBuffers(5)[0], second);
        EXPECT_EQ(copy.GetMasks(4)[0], 64);
        s_PluginEvents.clear();
        RunCommandBufferEvent(copy, 5, -1, *GetDefaultPassContext(), queue);
        EXPECT_EQ(s_PluginEvents, std::vector<int>{2});
    }
    // Still 3 after the copy is gone, because the copy referred to its clones and added nothing to
    // the originals.
    EXPECT_EQ(second->GetRefCount(), 3);
    // Event 4 held both buffers, so the total drops from 3 to 1 and the second buffer loses one of
    // its two attachments.
    own.ClearEvent(4);
    EXPECT_EQ(own.Count(), 1);
    EXPECT_EQ(second->GetRefCount(), 2);
    own.ClearAll();
    EXPECT_EQ(second->GetRefCount(), 1);
    // Gives up the last reference, the one from Create.
    second->Release();
}

// Rendering a camera runs its events in the order of the frame, each buffer with its own event number:
// forward opaque, the after-opaque filters, forward transparent, the final filters and the end.
TEST_F(CommandBufferScene, CameraRenderingRunsTheEventsInFrameOrder)
{
    Camera* camera = AddCamera("Events");
    // Keeps the pointers, so that the references from Create can be released after rendering; the
    // camera's lists hold their own.
    std::vector<RenderingCommandBuffer*> made;
    struct Attachment
    {
        int event;
        int32_t mask;
        int id;
    };
    // The second buffer at event 10 has mask 0 and never runs.
    for (const Attachment& a : {Attachment{20, -1, 20}, Attachment{19, -1, 19}, Attachment{18, -1, 18},
                                Attachment{17, -1, 17}, Attachment{16, -1, 16}, Attachment{13, -1, 13},
                                Attachment{12, -1, 12}, Attachment{11, -1, 11}, Attachment{10, -1, 10},
                                Attachment{10, 0, 99}, Attachment{24, -1, 24}, Attachment{23, -1, 23}})
    {
        // The attachments are not made in frame order, so the expected sequence can come only from
        // the rendering. Each id equals its event number, apart from 99, which would show up if
        // mask 0 were ignored.
        RenderingCommandBuffer* b = RenderingCommandBuffer::Create(kMemRenderer, "Event");
        CommandBufferRecorder(*b).PluginEvent(&RecordPluginEvent, a.id);
        camera->GetCommandBuffers().Add(a.event, *b, a.mask);
        made.push_back(b);
    }
    CullResults results;
    Cull(*camera, results);
    RenderWithCullResults(*camera, results, *GetDefaultPassContext(), nullptr, kCameraRenderSetViewport, nullptr,
                          nullptr);
    // The order is that of the frame and not of the numbers: 23 and 24 come between 17 and 18.
    EXPECT_EQ(s_PluginEvents, (std::vector<int>{10, 11, 12, 13, 16, 17, 23, 24, 18, 19, 20}));
    for (RenderingCommandBuffer* b : made)
        b->Release();
}
