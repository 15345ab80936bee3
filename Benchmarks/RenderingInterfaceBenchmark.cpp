/*
 * Times three managed rendering calls, each paired with a cheaper or more direct route to the same
 * work. main starts the runtime and the managed image, then builds one mesh, one material and two
 * cameras and leaves references to them in file statics. The timed functions only read those
 * statics, so they can run in any order and for any number of iterations. After the run main frees
 * the handles, clears the statics and detaches the hooks before the classes are cleaned up.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkManagedImage.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Managed/PlimoEngine/Platform/SendMouseEvents.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/Behaviours/GameObjectCreation.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <cstring>
#include <vector>

// What procedural meshes, material animation and the mouse dispatch cost each frame: 4,096 positions
// written through the managed vertices property beside a plain copy of the same bytes; a material float
// set by property ID beside the same set by name; the mouse dispatch over two cameras that hit nothing
// beside the camera queries it makes called directly.
namespace
{
const int32_t kVertexCount = 4096;

brenic::Ref<PlimoEngine::Mesh> s_Mesh;
brenic::Ref<brenic::Array<PlimoEngine::Vector3>> s_Positions;
brenic::Ref<PlimoEngine::Material> s_Material;
brenic::Ref<System::String> s_PropertyName;

// Passes the same array each time, so the vertex count stays at 4,096 and the mesh is not asked to
// grow or shrink between iterations.
void BM_MeshSetVertices(benchmark::State& state)
{
    brenic::Ref<PlimoEngine::Mesh> mesh = s_Mesh;
    brenic::Ref<brenic::Array<PlimoEngine::Vector3>> positions = s_Positions;
    for (auto _ : state)
    {
        mesh->set_vertices(positions);
        // Makes the compiler treat memory as read here, so the writes of one iteration cannot be
        // merged with those of the next.
        benchmark::ClobberMemory();
    }
    // The same byte count per iteration as the plain copy reports, which makes the two throughput
    // figures directly comparable.
    state.SetBytesProcessed(state.iterations() * kVertexCount * int64_t(sizeof(PlimoEngine::Vector3)));
}
BENCHMARK(BM_MeshSetVertices);

// The lower bound for the vertices setter: one block copy out of the very array the setter is
// given, into a buffer allocated before timing starts.
void BM_MemcpyVertices(benchmark::State& state)
{
    const size_t bytes = kVertexCount * sizeof(PlimoEngine::Vector3);
    std::vector<char> destination(bytes);
    const void* source = s_Positions->Data();
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_MemcpyVertices);

void BM_SetFloatByID(benchmark::State& state)
{
    brenic::Ref<PlimoEngine::Material> material = s_Material;
    // Resolved outside the loop, so the lookup from name to ID is not part of the timed work.
    const int32_t id = PlimoEngine::Shader::PropertyToID(s_PropertyName);
    float value = 0;
    for (auto _ : state)
        material->SetFloat(id, value += 1.0f);
}
BENCHMARK(BM_SetFloatByID);

// Hands over the managed string on each call, so whatever it costs to get from the name to the
// property is timed along with the set. It is the same string the ID came from, so both benchmarks
// write one property.
void BM_SetFloatByName(benchmark::State& state)
{
    brenic::Ref<PlimoEngine::Material> material = s_Material;
    brenic::Ref<System::String> name = s_PropertyName;
    float value = 0;
    for (auto _ : state)
        material->SetFloat(name, value += 1.0f);
}
BENCHMARK(BM_SetFloatByName);
// The pointer over an empty scene: every cast misses.
struct EmptyScene : IRaycast
{
    // A miss leaves the Hit argument unwritten, so a caller may read it only after a true result.
    bool RaycastClosest(const Ray&, float, uint32_t, int32_t, Hit&) override { return false; }
    void RaycastAll(const Ray&, float, uint32_t, int32_t, dynamic_array<Hit>&) override {}
    Object* GetHitGameObject(const Hit&) override { return nullptr; }
};

// Reused as the output array of GetAllCameras, so the direct loop allocates no array of its own.
brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::Camera>>> s_Cameras;
// Given both to the input manager and to the direct queries, so the two benchmarks cast through
// the same screen point.
const PlimoEngine::Vector3 kPointer{300, 200, 0};

void BM_SendMouseEventsTwoCameras(benchmark::State& state)
{
    for (auto _ : state)
        PlimoEngine::SendMouseEvents::DoSendMouseEvents(1);
}
BENCHMARK(BM_SendMouseEventsTwoCameras);

// The work of the mouse dispatch without its bookkeeping: list the cameras, build a ray through
// the pointer for each, and cast it. The difference between the pair is what the dispatch adds.
void BM_CameraQueriesDirect(benchmark::State& state)
{
    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::Camera>>> cameras = s_Cameras;
    for (auto _ : state)
    {
        PlimoEngine::Camera::GetAllCameras(cameras);
        // The bound matches the two cameras main creates. With fewer, the loop would read past the
        // filled entries; with more, it would do less work than the dispatch.
        for (int32_t i = 0; i < 2; ++i)
        {
            brenic::Ref<PlimoEngine::Camera> camera = cameras->Data()[i];
            const PlimoEngine::Ray ray = camera->ScreenPointToRay(kPointer);
            benchmark::DoNotOptimize(camera->RaycastTry(ray, 1000.0f, -1).GetObject());
        }
    }
}
BENCHMARK(BM_CameraQueriesDirect);

// Supplies a fixed screen size through the camera hooks. The pointer at (300, 200) lies within
// 1136 by 640, so it falls inside a camera that covers the whole screen.
void ScreenSize(int* width, int* height)
{
    *width = 1136;
    *height = 640;
}
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);
    ScriptingManager manager(kMemManager);
    StartBenchmarkManagedImage(manager);

    s_Mesh = PlimoEngine::Mesh::New();
    s_Positions = brenic::NewArrayOf<PlimoEngine::Vector3>(kVertexCount);
    // Lays the vertices out as a flat 64 by 64 grid: index 200 becomes (8, 3, 0) and the last,
    // 4095, becomes (63, 63, 0).
    for (int32_t i = 0; i < kVertexCount; ++i)
        s_Positions->Data()[i] = PlimoEngine::Vector3::New(float(i % 64), float(i / 64), 0);
    // An untimed first write, so that any storage the mesh needs for this many vertices is set up
    // before measuring.
    s_Mesh->set_vertices(s_Positions);
    Shader* shader =
        static_cast<Shader*>(Object::CreateObjectOfType(Shader::GetClassTypeRecord(), 0, kMemBaseObject));
    // The material is created natively, and the wrapper is the managed object through which the
    // benchmarks reach it.
    s_Material = brenic::Ref<PlimoEngine::Material>::FromObject(static_cast<System::Object*>(
        Scripting::GetOrCreateScriptingWrapper(Material::CreateMaterial(shader, 0))));
    s_PropertyName = brenic::Strings::FromUtf8("_Glossiness");
    // Two cameras over an empty scene, the pointer inside both.
    RenderTextureCameraHooks screen;
    screen.getScreenSize = &ScreenSize;
    SetRenderTextureCameraHooks(screen);
    InputManager* input = static_cast<InputManager*>(
        Object::CreateObjectOfType(InputManager::GetClassTypeRecord(), 0, kMemBaseObject));
    SetGameManager(kInputManager, input);
    input->SetMousePosition(kPointer.x, kPointer.y);
    // Lives on the stack of main while the engine holds its address, so the interface has to be
    // reset to null before main returns.
    EmptyScene emptyScene;
    SetIRaycast(&emptyScene);
    for (const char* name : {"Main camera", "Second camera"})
        AddComponent(Scripting::CreateGameObject(name), Camera::GetClassTypeRecord());
    // Sized after both cameras exist, because the count is taken at this moment.
    s_Cameras =
        brenic::NewArrayOf<brenic::Ref<PlimoEngine::Camera>>(PlimoEngine::Camera::get_allCamerasCount());
    PlimoEngine::SendMouseEvents::DoSendMouseEvents(1); // the first frame makes the dispatch's arrays

    std::vector<uint32_t> keep;
    // Strong handles hold these objects from here until they are freed after the run.
    for (System::Object* object :
         {s_Mesh.GetObject(), s_Positions.GetObject(), s_Material.GetObject(), s_PropertyName.GetObject()})
        keep.push_back(brenic::NewStrongHandle(object));

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered benchmark functions exactly, so renaming a function
    // means changing its pair here too.
    reporter.PrintRatios({{"BM_MeshSetVertices", "BM_MemcpyVertices"},
                          {"BM_SetFloatByName", "BM_SetFloatByID"},
                          {"BM_SendMouseEventsTwoCameras", "BM_CameraQueriesDirect"}});
    for (uint32_t handle : keep)
        brenic::FreeHandle(handle);
    s_Mesh = nullptr;
    s_Positions = nullptr;
    s_Material = nullptr;
    s_PropertyName = nullptr;
    s_Cameras = nullptr;
    // The interface and manager slots are emptied before the class cleanups, so nothing reached
    // from there can call into the local scene.
    SetIRaycast(nullptr);
    SetGameManager(kInputManager, nullptr);
    SetScriptingManager(nullptr);
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
