/*
 * Times three everyday script operations, each once through the managed classes and once natively
 * on the same data. main builds one game object, wraps it for managed code and converts the
 * parameter names to managed strings. Both halves of a pair then work on the same object or the
 * same names, so the ratio shows the cost of the managed route. The objects stay reachable through
 * strong handles until the benchmarks have finished.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkManagedImage.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Mono/Bindings/InternalCallRegistration.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

// What game code does every frame through the managed interface, beside the engine doing the same
// natively: the typed component lookup against the engine's component query, a transform's position
// read and written against the transform itself, and the animator's name hash against zlib's crc32 of
// the same names.
namespace
{
// The native pointers and the managed references below name the same object and transform, so a
// change made through one side is seen by the other.
GameObject* s_GameObject = nullptr;
Transform* s_Transform = nullptr;
brenic::Ref<PlimoEngine::GameObject> s_ManagedGameObject;
brenic::Ref<PlimoEngine::Transform> s_ManagedTransform;

// One iteration hashes all eight names, so a reported time covers eight hashes and 75 characters.
// Lengths run from 3 for Hit to 25 for the longest state path.
const char* const kParameterNames[] = {
    "Speed",     "Grounded",        "Jump", "Base Layer.Locomotion.Run", "Attack",
    "Direction", "Base Layer.Idle", "Hit"};
// Managed copies of the names above, in the same order, made before timing so that string
// conversion is not measured.
std::vector<brenic::Ref<System::String>> s_ManagedNames;

void BM_GetComponentTyped(benchmark::State& state)
{
    brenic::Ref<PlimoEngine::GameObject> gameObject = s_ManagedGameObject;
    for (auto _ : state)
    {
        // Tells the compiler that the reference may have changed, so the lookup cannot be moved
        // out of the loop. The second call keeps the result from being discarded.
        benchmark::DoNotOptimize(gameObject);
        benchmark::DoNotOptimize(gameObject->GetComponent<PlimoEngine::AudioSource>());
    }
}
BENCHMARK(BM_GetComponentTyped);

void BM_QueryComponentNative(benchmark::State& state)
{
    GameObject* gameObject = s_GameObject;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(gameObject);
        benchmark::DoNotOptimize(gameObject->QueryComponent<AudioSource>());
    }
}
BENCHMARK(BM_QueryComponentNative);

// Each write depends on the position just read, so neither half can be skipped. Starting from x =
// 1, three iterations leave x at 4.
void BM_PositionGetSetManaged(benchmark::State& state)
{
    brenic::Ref<PlimoEngine::Transform> transform = s_ManagedTransform;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(transform);
        PlimoEngine::Vector3 position = transform->get_position();
        position.x += 1.0f;
        transform->set_position(position);
    }
}
BENCHMARK(BM_PositionGetSetManaged);

// Continues from wherever the shared transform was left, since the position is not reset between
// benchmarks. Only x moves; y and z are written back as they were read.
void BM_PositionGetSetNative(benchmark::State& state)
{
    Transform* transform = s_Transform;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(transform);
        Vector3f position = transform->GetPosition();
        position.x += 1.0f;
        transform->SetPosition(position);
    }
}
BENCHMARK(BM_PositionGetSetNative);

void BM_StringToHashManaged(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (const brenic::Ref<System::String>& name : s_ManagedNames)
            benchmark::DoNotOptimize(PlimoEngine::Animator::StringToHash(name));
    }
}
BENCHMARK(BM_StringToHashManaged);

void BM_ZlibCrc32(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (const char* name : kParameterNames)
        {
            // Hides the literal from the compiler; otherwise strlen, and perhaps more of the work,
            // could be computed at compile time.
            benchmark::DoNotOptimize(name);
            // Zero is the starting value zlib expects for a new checksum. The length leaves out
            // the terminating null, so only the characters of the name are hashed.
            benchmark::DoNotOptimize(
                crc32(0L, reinterpret_cast<const Bytef*>(name), static_cast<uInt>(std::strlen(name))));
        }
    }
}
BENCHMARK(BM_ZlibCrc32);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);
    ScriptingManager manager(kMemManager);
    StartBenchmarkManagedImage(manager);

    // A character-like game object: its transform, an animator and the source asked for, last.
    s_GameObject = NewGameObjectWithComponents("Character", "Transform", "Animator", "AudioSource", nullptr);
    s_Transform = static_cast<Transform*>(s_GameObject->GetTransformComponent());
    s_Transform->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // The wrapper links the native object to its managed counterpart; the managed transform is
    // then fetched through it, as a script would do.
    s_ManagedGameObject = brenic::Ref<PlimoEngine::GameObject>::FromObject(
        Scripting::GetOrCreateScriptingWrapper(s_GameObject));
    s_ManagedTransform = s_ManagedGameObject->get_transform();
    // Roots for the collector: the handles are kept in plain statics.
    std::vector<uint32_t> keep = {brenic::NewStrongHandle(s_ManagedGameObject.GetObject()),
                                  brenic::NewStrongHandle(s_ManagedTransform.GetObject())};
    // Each handle is taken on the string object and not on its slot in the vector, so it stays
    // valid when the vector grows and moves its elements.
    for (const char* name : kParameterNames)
    {
        s_ManagedNames.push_back(brenic::Strings::FromUtf8(name));
        keep.push_back(brenic::NewStrongHandle(s_ManagedNames.back().GetObject()));
    }
    // Resolves the call sites and the type objects once.
    s_ManagedGameObject->GetComponent<PlimoEngine::AudioSource>();

    benchmark::Initialize(&argc, argv);
    // Comes after the setup and before the first timed loop, so both halves of a pair run under
    // the same arrangement.
    KeepOnCurrentProcessor();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_GetComponentTyped", "BM_QueryComponentNative"},
                          {"BM_PositionGetSetManaged", "BM_PositionGetSetNative"},
                          {"BM_StringToHashManaged", "BM_ZlibCrc32"}});
    // The handles are freed only after the last benchmark, because the timed loops use these
    // objects through the statics.
    for (uint32_t handle : keep)
        brenic::FreeHandle(handle);
    // The manager is a local of main, so the global pointer to it is cleared before it goes out of
    // scope.
    SetScriptingManager(nullptr);
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
