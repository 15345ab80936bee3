// One frame of 500 small quads of the sample's mesh, four materials of the sample's unlit shader over
// one-colour textures, under one orthographic camera: culled by the culling jobs, made into render nodes,
// sorted into the opaque list and drawn by the forward loop on the OpenGL ES device on Mesa, against the
// GL calls the device issues for that frame made raw, in the same order, into a target of the same size.
// Both sides clear the target first and end with glFinish, so each frame's drawing is inside its time.
// A third row, the engine's stages before the loop followed by the raw calls, is the floor the engine's
// frame could reach with a forward loop that cost nothing beyond its GL calls.
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"

#include "Platform/EAGL/EAGLDrawable.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Culling/CullingJobs.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/CreateGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/Loops/RenderObjectLists.h"
#include "Runtime/RenderLoops/RenderNodes/MeshRenderNodes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SavedProperties.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr int kQuads = 500;
constexpr int kMaterials = 4;
constexpr int kFrameSize = 256;
// 25 columns of 20 quads, each three quarters of its cell across (about 8 x 10 pixels), inside the
// camera's view of -1 to 1.
constexpr int kColumns = 25;
constexpr int kRepetitions = 15;

struct Frame
{
    GfxDeviceGLES* device = nullptr;
    GLuint drawable = 0;
    ContextNameGLES framebuffer = {0, 0};
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;

    Shader* shader = nullptr;
    Mesh* quad = nullptr;
    Material* materials[kMaterials] = {};
    std::vector<Object*> objects;
    std::vector<GameObject*> hosts;

    // Each quad's material.
    std::vector<int> materialOf;
    std::vector<AABB> bounds;
    std::vector<RendererCullNode> cullNodes;
    std::vector<int32_t> visible;
    CullingParameters culling;
    Matrix4x4f projection;
};

Frame& TheFrame()
{
    static Frame frame;
    return frame;
}

int SilenceConsole(int, const char*, va_list)
{
    return 0;
}

// The object stored under the identifier in the sample bundle's shared assets, as the loader reads it.
template <class T>
T* LoadSampleAsset(int64_t localIdentifier)
{
    T* object = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject,
                                                           kCreateObjectFromNonMainThread));
    TheFrame().objects.push_back(object);
    std::ifstream in(std::string(PLIMO_SAMPLE_BUNDLE) + "/Data/sharedassets0.assets", std::ios::binary);
    const std::vector<char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.assign(reinterpret_cast<const uint8_t*>(text.data()),
                 reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    bool found = false;
    const bool read = file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded &&
                      file->ReadObject(localIdentifier, 0, false, nullptr, &found, *object) && found;
    file->Release();
    if (!read)
    {
        std::fprintf(stderr, "RenderLoopBenchmark: object %lld missing from the sample bundle\n",
                     static_cast<long long>(localIdentifier));
        std::exit(1);
    }
    return object;
}

// The display: the drawable's renderbuffer in its framebuffer, wrapped as the device's back buffer.
bool CreateDevice(Frame& frame)
{
    SetSelectedRenderingAPI(3);
    if (!TextureIdMap::IsCreated())
        TextureIdMap::Create();
    frame.device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    if (frame.device == nullptr)
        return false;
    GfxDeviceGLES& device = *frame.device;
    EntryPointsGLES& gl = device.GetCallLayer().GL();
    EAGLLayer layer;
    layer.width = layer.height = kFrameSize;
    gl.glGenRenderbuffers(1, &frame.drawable);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, frame.drawable);
    EAGLRenderbufferStorageFromDrawable(EAGLGetCurrentContext(), &layer);
    frame.framebuffer = device.GetCallLayer().GenFramebuffer();
    device.GetCallLayer().BindFramebuffer(kFramebufferDraw, frame.framebuffer);
    gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frame.drawable);
    const DisplaySurfaceDescGLES desc = {kFrameSize, kFrameSize, 1, 1, true};
    frame.color = WrapDisplaySurface(device, nullptr, true, kTexDim2D, 0, frame.drawable, GL_RGBA8, 0, desc);
    frame.depth = CreateDisplaySurfaceRecord(device, false, desc);
    device.AttachDisplaySurfaces(frame.color, frame.depth, frame.framebuffer.name);
    device.SetViewport(RectInt{0, 0, kFrameSize, kFrameSize});

    // The engine's current device, as the player makes its own.
    static GfxDeviceGLES* s_Device = nullptr;
    s_Device = frame.device;
    SetGfxDeviceFactory([](int) -> GfxDevice* { return s_Device; });
    GfxDeviceNeighbourHooks hooks = GetGfxDeviceNeighbourHooks();
    hooks.destroySubProgram = &ShaderLab::SubProgram::Destroy;
    SetGfxDeviceNeighbourHooks(hooks);
    MaterialTextureHooks textures;
    textures.bindTexture = &BindTextureObject;
    SetMaterialTextureHooks(textures);
    return CreateGfxDevice(0) == frame.device;
}

Material* MaterialOfColour(Frame& frame, ColorRGBA8 colour)
{
    Texture2D* texture = Texture2D::CreateFromCode();
    frame.objects.push_back(texture);
    texture->InitTexture(2, 2, kTexFormatRGBA32, 0);
    const ColorRGBA8 pixels[4] = {colour, colour, colour, colour};
    texture->SetPixels32(0, pixels, 4);
    texture->Apply(false, false);
    Material* material = Material::CreateMaterial(frame.shader, 0);
    frame.objects.push_back(material);
    material->SetTexture(FastPropertyName::IDFromString("_MainTex"), texture);
    return material;
}

const ColorRGBA8 kColours[kMaterials] = {ColorRGBA8(200, 40, 40, 255), ColorRGBA8(40, 200, 40, 255),
                                         ColorRGBA8(40, 40, 200, 255), ColorRGBA8(200, 200, 40, 255)};

void BuildScene(Frame& frame)
{
    frame.shader = LoadSampleAsset<Shader>(5);
    frame.shader->ThreadedPostLoad();
    frame.shader->PostLoad();
    frame.quad = LoadSampleAsset<Mesh>(105);
    frame.quad->PostLoad(kPostLoadFromFile);
    for (int m = 0; m < kMaterials; ++m)
        frame.materials[m] = MaterialOfColour(frame, kColours[m]);

    RegisterRenderNodeCallbacks(Renderer::kRendererMesh, &BuildMeshRendererNodes,
                                &BuildMeshRendererNodesThreaded, nullptr, nullptr);
    const int rows = kQuads / kColumns;
    for (int i = 0; i < kQuads; ++i)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        frame.hosts.push_back(host);
        Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
        // Neighbours differ in material, so the sort has work to do.
        frame.materialOf.push_back((i * 7 + i / kColumns) % kMaterials);
        const int32_t material[] = {frame.materials[frame.materialOf.back()]->GetInstanceID()};
        renderer->SetMaterialInstanceIDs(material, 1);
        renderer->AssignCachedMesh(frame.quad->GetInstanceID());
        const float x = -1.0f + (2.0f * float(i % kColumns) + 1.0f) / kColumns;
        const float y = -1.0f + (2.0f * float(i / kColumns) + 1.0f) / rows;
        transform->SetPosition(Vector3f(x, y, -5.0f - 0.001f * float(i)));
        transform->SetLocalScale(Vector3f(1.5f / kColumns, 1.5f / rows, 1.0f));
        const TransformRef changed[] = {transform->GetTransformAccess()};
        RendererBoundsJobData firstFrame{nullptr, 1};
        MeshRenderer::UpdateWorldBounds(&firstFrame, 0, changed, 1);
        frame.bounds.push_back(renderer->GetWorldAABB());
        RendererCullNode node;
        node.renderer = renderer;
        node.sceneCullingMask = ~0ull;
        frame.cullNodes.push_back(node);
    }
    frame.visible.resize(kQuads);

    // A camera at the origin looking down -z over -1 to 1 both ways.
    frame.projection.SetOrtho(-1, 1, -1, 1, -1, 100);
    Vector4f planes[6];
    FrustumPlanesFromMatrix(frame.projection, planes);
    LODParameters lod;
    PrepareCullingParametersFromLOD(frame.culling, lod, ~0u, planes, 6);
    frame.culling.rendererSources[kDynamicSceneSource] = {frame.bounds.data(), frame.cullNodes.data(),
                                                          frame.cullNodes.size()};
}

// Culling, nodes, sorting and (when drawing) the forward loop for the one camera; returns the quads
// made into nodes.
int DrawThroughEngine(Frame& frame, bool draw = true)
{
    GfxDeviceGLES& device = *frame.device;
    VisibleIndexList lists[kRendererSourceCount];
    lists[kDynamicSceneSource] = VisibleIndexList{frame.visible.data(), 0, kQuads};
    JobDoneFence fence;
    ScheduleSceneCullingJobs(fence, JobDoneFence(), frame.culling, lists);
    WaitForJobFence(fence);
    const VisibleIndexList& visible = lists[kDynamicSceneSource];

    SharedRenderData* data = PLIMO_NEW(SharedRenderData, kMemTempJobAlloc)(kMemTempJobAlloc);
    const uint32_t nodes =
        PrepareRenderNodes(data->nodeQueue, frame.cullNodes.data(), visible.indices, size_t(visible.size), 0);
    CameraLoopState state;
    state.sharedRenderData = data;
    state.nodeQueue = &data->nodeQueue;
    state.commandBufferQueue = &data->commandBufferQueue;
    state.transparencySortMode = CameraLoopState::kSortOrthographic;
    CullResults results;
    BuildRenderObjectLists(state, results);
    if (!draw)
    {
        state.sharedRenderData = nullptr;
        data->Release();
        return int(nodes);
    }
    device.SetProjectionMatrix(frame.projection);
    device.SetViewMatrix(state.worldToCamera);
    device.Clear(kGfxClearAll, ColorRGBA(0.1f, 0.15f, 0.2f, 1.0f), 1.0f, 0);
    RenderForwardLoop(state, state.opaqueObjects, results, 1, true, true, true, 0);
    state.sharedRenderData = nullptr;
    data->Release();
    device.GetCallLayer().GL().glFinish();
    return int(nodes);
}

// What the device issues for the frame once its program, vertex array and states are current (the calls
// a recorder sees on a second frame): the clear colour and the clear; then per material, last made
// first, the view-projection matrix of its values and its texture; per quad of it, nearest first, the
// world matrix and the draw.
struct RawFrame
{
    GLint worldLocation = -1;
    GLint viewProjectionLocation = -1;
    GLuint textures[kMaterials] = {};
    float viewProjection[16] = {};
    std::vector<Matrix4x4f> worlds[kMaterials];
    ColorRGBA8 colours[kMaterials];
};

RawFrame& TheRawFrame()
{
    static RawFrame raw;
    return raw;
}

void DrawRaw(EntryPointsGLES& gl, const RawFrame& raw)
{
    gl.glClearColor(0.1f, 0.15f, 0.2f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    for (int m = kMaterials - 1; m >= 0; --m)
    {
        gl.glUniformMatrix4fv(raw.viewProjectionLocation, 1, GL_FALSE, raw.viewProjection);
        gl.glBindTexture(GL_TEXTURE_2D, raw.textures[m]);
        for (const Matrix4x4f& world : raw.worlds[m])
        {
            gl.glUniformMatrix4fv(raw.worldLocation, 1, GL_FALSE, world.m_Data);
            gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
    }
    gl.glFinish();
}

// The raw frame's own textures of the materials' colours, and the uniforms of the program the device
// left current after an engine frame.
void SetUpRawFrame(Frame& frame, const ColorRGBA8 (&colours)[kMaterials])
{
    RawFrame& raw = TheRawFrame();
    EntryPointsGLES& gl = frame.device->GetCallLayer().GL();
    GLint program = 0;
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    raw.worldLocation = gl.glGetUniformLocation(GLuint(program), "plimo_ObjectToWorld");
    raw.viewProjectionLocation = gl.glGetUniformLocation(GLuint(program), "plimo_MatrixVP");
    // The camera's view is the identity: its view-projection matrix is its projection.
    std::memcpy(raw.viewProjection, frame.projection.m_Data, sizeof(raw.viewProjection));
    gl.glGenTextures(kMaterials, raw.textures);
    for (int m = 0; m < kMaterials; ++m)
    {
        const ColorRGBA8 pixels[4] = {colours[m], colours[m], colours[m], colours[m]};
        gl.glBindTexture(GL_TEXTURE_2D, raw.textures[m]);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    for (int i = 0; i < kQuads; ++i)
    {
        const BaseRenderer* renderer = frame.cullNodes[size_t(i)].renderer;
        raw.worlds[frame.materialOf[size_t(i)]].push_back(renderer->GetTransformInfo().worldMatrix);
    }
    frame.device->InvalidateCachedState();
}

std::vector<uint8_t> ReadFrame(Frame& frame)
{
    EntryPointsGLES& gl = frame.device->GetCallLayer().GL();
    std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.framebuffer.name);
    gl.glReadPixels(0, 0, kFrameSize, kFrameSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    frame.device->InvalidateCachedState();
    return pixels;
}

void BM_EngineFrame(benchmark::State& run)
{
    Frame& frame = TheFrame();
    // The raw rows leave GL's state behind the device's cache.
    frame.device->InvalidateCachedState();
    DrawThroughEngine(frame);
    int drawn = 0;
    for (auto _ : run)
        drawn = DrawThroughEngine(frame);
    run.counters["quads"] = double(drawn);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(kRepetitions);

// The frame's work before the forward loop: culling, nodes and the sorted lists.
void BM_EngineFrameWithoutDrawing(benchmark::State& run)
{
    Frame& frame = TheFrame();
    for (auto _ : run)
        DrawThroughEngine(frame, false);
}
BENCHMARK(BM_EngineFrameWithoutDrawing)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions);

// The raw calls behind the device, after an engine frame has made its program, vertex array and states
// current.
void BM_RawFrame(benchmark::State& run)
{
    Frame& frame = TheFrame();
    frame.device->InvalidateCachedState();
    DrawThroughEngine(frame);
    EntryPointsGLES& gl = frame.device->GetCallLayer().GL();
    const RawFrame& raw = TheRawFrame();
    for (auto _ : run)
        DrawRaw(gl, raw);
    frame.device->InvalidateCachedState();
    run.counters["quads"] = double(kQuads);
}
BENCHMARK(BM_RawFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(kRepetitions);

// The floor of the engine's frame with a forward loop that cost nothing beyond its GL calls: the culling
// jobs, nodes and sorted lists, then the raw calls. Its job workers keep spinning for a while after the
// culling's jobs, beside Mesa's two rasterising threads, as they do in the engine's frame.
void BM_EngineStagesThenRawFrame(benchmark::State& run)
{
    Frame& frame = TheFrame();
    frame.device->InvalidateCachedState();
    DrawThroughEngine(frame);
    EntryPointsGLES& gl = frame.device->GetCallLayer().GL();
    const RawFrame& raw = TheRawFrame();
    for (auto _ : run)
    {
        DrawThroughEngine(frame, false);
        DrawRaw(gl, raw);
    }
    frame.device->InvalidateCachedState();
}
BENCHMARK(BM_EngineStagesThenRawFrame)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions);
} // namespace

int main(int argc, char** argv)
{
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);
    CreateJobSystemQueue();
    // The machine's load drifts over seconds: the sides' repetitions are interleaved, so each median
    // draws on the same stretch of time. A later flag on the command line overrides this one.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int argumentCount = int(arguments.size());
    benchmark::Initialize(&argumentCount, arguments.data());
    Frame& frame = TheFrame();
    SetConsoleLogHandler(&SilenceConsole);
    const bool ready = CreateDevice(frame);
    SetConsoleLogHandler(nullptr);
    if (!ready)
    {
        std::fprintf(stderr, "RenderLoopBenchmark: no OpenGL ES device on this machine\n");
        return 1;
    }
    const bool ownsPassContext = GetDefaultPassContext() == nullptr;
    if (ownsPassContext)
        ShaderPassContext::Create();
    BuildScene(frame);
    // The raw calls are only a baseline if they draw what the engine draws, pixel for pixel.
    std::printf("quads drawn: %d\n", DrawThroughEngine(frame));
    const std::vector<uint8_t> engineFrame = ReadFrame(frame);
    DrawThroughEngine(frame);
    SetUpRawFrame(frame, kColours);
    DrawThroughEngine(frame);
    DrawRaw(frame.device->GetCallLayer().GL(), TheRawFrame());
    const std::vector<uint8_t> rawFrame = ReadFrame(frame);
    size_t covered = 0;
    for (size_t i = 0; i < engineFrame.size(); i += 4)
        covered += engineFrame[i] != engineFrame[0] || engineFrame[i + 1] != engineFrame[1];
    std::printf("pixels covered by quads: %zu; the raw calls draw the engine's frame: %s\n", covered,
                engineFrame == rawFrame ? "yes" : "NO");

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_EngineFrame/repeats:15/real_time", "BM_RawFrame/repeats:15/real_time"},
         {"BM_EngineStagesThenRawFrame/repeats:15/real_time", "BM_RawFrame/repeats:15/real_time"},
         {"BM_EngineFrame/repeats:15/real_time", "BM_EngineStagesThenRawFrame/repeats:15/real_time"}});

    frame.device->GetCallLayer().GL().glDeleteTextures(kMaterials, TheRawFrame().textures);
    ClearRenderNodeCallbacks();
    for (GameObject* host : frame.hosts)
        DestroyObjectImmediateChecked(host, true);
    for (Object* object : frame.objects)
        Object::DestroyAndFree(object);
    if (ownsPassContext)
        ShaderPassContext::Destroy();
    for (RenderSurfaceGLES* surface : {frame.color, frame.depth})
    {
        RenderSurfaceHandle handle(surface);
        frame.device->DestroyRenderSurface(handle);
    }
    DestroyGfxDevice();
    SetGfxDeviceNeighbourHooks(GfxDeviceNeighbourHooks());
    SetMaterialTextureHooks(MaterialTextureHooks());
    SetGfxDeviceFactory(nullptr);
    DestroyJobSystemQueue();
    benchmark::Shutdown();
    return 0;
}
