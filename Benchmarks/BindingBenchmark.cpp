/*
 * Times six engine operations twice each, once through the internal call that a script would make
 * and once called directly, and prints the cost of the first as a multiple of the second. The
 * BENCHMARK lines only register the functions; main starts the runtime, builds the objects and
 * stores them in the file-level pointers, and only then runs the benchmarks, which read those
 * pointers without a null check. Results are paired by function name through RatioReporter.
 * Afterwards main detaches the scene and the scripting manager and destroys the graph before the
 * class cleanups run.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkManagedImage.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Animation/Animator/StringToHash.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Mono/Behaviours/GameObjectCreation.h"
#include "Runtime/Mono/Bindings/InternalCallRegistration.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

// Internal calls as managed code makes them, through the slot its call site resolved once, beside the
// engine operation each one wraps called directly. A binding should cost little more than the call.
namespace
{
// The same transform seen from both sides: the direct benchmark uses the native pointer, the
// binding gets the managed wrapper. Both are null until main fills them.
Transform* s_Transform = nullptr;
ScriptingObjectPtr s_TransformWrapper = nullptr;

void BM_TransformPositionBinding(benchmark::State& state)
{
    Vector3f position;
    for (auto _ : state)
    {
        // The text names the internal call and the function type beside it says how to call it, so
        // the two must change together. Here the by-reference vector becomes a Vector3f* and the
        // instance, which the text does not list, comes first as a System::Object*.
        PLIMO_ICALL("PlimoEngine.Transform::INTERNAL_get_position(PlimoEngine.Vector3&)",
                    void (*)(System::Object*, Vector3f*))
        (s_TransformWrapper, &position);
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_TransformPositionBinding);

void BM_TransformGetPositionDirect(benchmark::State& state)
{
    Transform* transform = s_Transform;
    for (auto _ : state)
    {
        // Makes the compiler assume the pointer may have changed on each pass, so it cannot move
        // the read of the position out of the loop and time an empty one.
        benchmark::DoNotOptimize(transform);
        Vector3f position = transform->GetPosition();
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_TransformGetPositionDirect);

void BM_RandomValueBinding(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PLIMO_ICALL("PlimoEngine.Random::get_value()", float (*)())());
}
BENCHMARK(BM_RandomValueBinding);

void BM_RandomDrawDirect(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetGlobalRandom().NextFloat01());
}
BENCHMARK(BM_RandomDrawDirect);

// One playable in two forms: the direct benchmark calls it by pointer, the binding is given the
// address of its handle, as managed code passes a PlayableHandle by reference.
AnimatorControllerPlayable* s_ControllerPlayable = nullptr;
PlayableHandle s_ControllerHandle{nullptr, 0};
int32_t s_SpeedHash = 0;

void BM_ControllerSetFloatIDBinding(benchmark::State& state)
{
    float value = 0.0f;
    for (auto _ : state)
    {
        PLIMO_ICALL("PlimoEngine.Animations.AnimatorControllerPlayable::INTERNAL_CALL_SetFloatID("
                    "PlimoEngine.Playables.PlayableHandle&,System.Int32,System.Single)",
                    void (*)(PlayableHandle*, int32_t, float))
        (&s_ControllerHandle, s_SpeedHash, value);
        // Changes the value between passes, so that a set does not just repeat the last one: 0, 1,
        // 2 and so on, up to 16,777,216, where adding 1 to a float no longer changes it.
        value += 1.0f;
    }
}
BENCHMARK(BM_ControllerSetFloatIDBinding);

void BM_ControllerSetFloatDirect(benchmark::State& state)
{
    AnimatorControllerPlayable* playable = s_ControllerPlayable;
    float value = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(playable);
        benchmark::DoNotOptimize(playable->SetFloat(s_SpeedHash, value));
        value += 1.0f;
    }
}
BENCHMARK(BM_ControllerSetFloatDirect);

// A style's font size: the binding resolves the style record through the managed object's pointer.
PlimoEngine::GUIStyle* s_Style = nullptr;

void BM_GUIStyleFontSizeBinding(benchmark::State& state)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            PLIMO_ICALL("PlimoEngine.GUIStyle::get_fontSize()", int32_t(*)(System::Object*))(s_Style));
    }
}
BENCHMARK(BM_GUIStyleFontSizeBinding);

// The same two loads without the call: the managed object's record pointer, then the field. The size must
// reach a register, as the call's answer does: given to DoNotOptimize, g++ hands over the field's own
// address and never loads it.
void BM_GUIStyleFontSizeDirect(benchmark::State& state)
{
    PlimoEngine::GUIStyle* managed = s_Style;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(managed);
        // Two types share this name: PlimoEngine::GUIStyle is the managed object, and the
        // unqualified GUIStyle is the native record its m_Native points to.
        int32_t fontSize = static_cast<const GUIStyle*>(managed->m_Native)->m_FontSize;
        asm volatile("" : "+r"(fontSize));
    }
}
BENCHMARK(BM_GUIStyleFontSizeDirect);

// A scene that counts its casts and hits one collider 12 units along every ray.
class RecordingScene : public PhysicsSceneQueries
{
public:
    bool Raycast(const PhysicsRay& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                 RaycastHit& hit) override
    {
        ++casts;
        // Behaves as if the target were a trigger on layer 0 at 12 units: the cast misses unless
        // triggers are wanted, bit 0 of the mask is set and the range reaches 12. The benchmarks
        // ask for mask -1, which has every bit set, and a range of 100.
        if (!hitTriggers || (layerMask & 1u) == 0 || maxDistance < 12.0f)
            return false;
        // Takes the direction as a unit vector. For the benchmarks' ray, from (0, 1, 0) along (0,
        // 0, 1), the point is (0, 1, 12) and the normal (0, 0, -1), facing back along the ray.
        hit.point = ray.origin + ray.direction * 12.0f;
        hit.normal = Vector3f(-ray.direction.x, -ray.direction.y, -ray.direction.z);
        hit.faceID = 0;
        hit.distance = 12.0f;
        hit.uv = Vector2f(0, 0);
        hit.collider = target;
        return true;
    }
    // Adds no hits to the array; the benchmarks here only make single casts.
    void RaycastAll(const PhysicsRay&, float, uint32_t, bool, dynamic_array<RaycastHit>&) override {}

    // Borrowed, not owned. main sets it before installing the scene, and it is reported as the
    // collider of every hit.
    Collider* target = nullptr;
    uint64_t casts = 0;
};
RecordingScene s_Scene;

void BM_PhysicsRaycastBinding(benchmark::State& state)
{
    Vector3f origin(0.0f, 1.0f, 0.0f), direction(0.0f, 0.0f, 1.0f);
    RaycastHit hit;
    for (auto _ : state)
    {
        // The hit is filled in through its pointer. The trigger interaction is an enum on the
        // managed side and crosses as a plain int32_t.
        const bool found =
            PLIMO_ICALL("PlimoEngine.Physics::INTERNAL_CALL_Internal_Raycast(PlimoEngine.Vector3&,"
                        "PlimoEngine.Vector3&,PlimoEngine.RaycastHit&,System.Single,System.Int32,"
                        "PlimoEngine.QueryTriggerInteraction)",
                        bool (*)(Vector3f*, Vector3f*, RaycastHit*, float, int32_t, int32_t))(
                &origin, &direction, &hit, 100.0f, -1, 0);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_PhysicsRaycastBinding);

// Engine code casting the same ray: it fetches the query object and makes the ray from its vectors.
void BM_PhysicsQueryRaycastDirect(benchmark::State& state)
{
    Vector3f origin(0.0f, 1.0f, 0.0f), direction(0.0f, 0.0f, 1.0f);
    RaycastHit hit;
    for (auto _ : state)
    {
        // The vectors are constants, so without these two lines the compiler could build the ray
        // once, ahead of the loop, and the direct side would look cheaper than it is.
        benchmark::DoNotOptimize(origin);
        benchmark::DoNotOptimize(direction);
        const PhysicsRay ray{origin, direction};
        benchmark::DoNotOptimize(GetPhysicsQuery().Raycast(ray, 100.0f, hit, -1, kQueryTriggerUseGlobal));
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_PhysicsQueryRaycastDirect);

// A camera turning a world point into a screen point, as a camera rig does for every marker it places.
Camera* s_Camera = nullptr;
ScriptingObjectPtr s_CameraWrapper = nullptr;

void BM_CameraWorldToScreenPointBinding(benchmark::State& state)
{
    Vector3f point(1.0f, 2.0f, 30.0f), screen;
    for (auto _ : state)
    {
        // An INTERNAL_CALL signature lists the camera as a parameter, unlike the position
        // getter's, yet the native function type starts with the object in both. The last vector
        // receives the result.
        PLIMO_ICALL(
            "PlimoEngine.Camera::INTERNAL_CALL_WorldToScreenPoint(PlimoEngine.Camera,PlimoEngine.Vector3&,"
            "PlimoEngine.Vector3&)",
            void (*)(System::Object*, Vector3f*, Vector3f*))
        (s_CameraWrapper, &point, &screen);
        benchmark::DoNotOptimize(screen);
    }
}
BENCHMARK(BM_CameraWorldToScreenPointBinding);

void BM_CameraWorldToScreenPointDirect(benchmark::State& state)
{
    Camera* camera = s_Camera;
    Vector3f point(1.0f, 2.0f, 30.0f);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(camera);
        Vector3f screen = camera->WorldToScreenPoint(point);
        benchmark::DoNotOptimize(screen);
    }
}
BENCHMARK(BM_CameraWorldToScreenPointDirect);

// A fixed screen size, so the camera's screen points do not depend on a window or display.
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
    // Lives on main's stack while the runtime holds a pointer to it, so it has to stay in scope
    // until SetScriptingManager(nullptr) below.
    ScriptingManager manager(kMemManager);
    StartBenchmarkManagedImage(manager);

    s_Transform = static_cast<Transform*>(
        Object::CreateObjectOfType(Transform::GetClassTypeRecord(), 0, kMemBaseObject));
    s_Transform->ResetDefaults();
    s_Transform->PostLoad(kPostLoadDefault);
    s_Transform->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // Made ahead of the timing, so the binding benchmark measures the call and not the creation of
    // a wrapper.
    s_TransformWrapper = Scripting::GetOrCreateScriptingWrapper(s_Transform);

    // A controller with a few parameters; the one set is the last, as in a typical character.
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
    controller->AddLayer("Base Layer");
    for (const char* name : {"Grounded", "Direction", "Jump", "Speed"})
        controller->AddParameter({name, kAnimatorParameterFloat, 0.0f, 0, false});
    // The graph creates the playable, so the pointer and handle stored below are for use only
    // until the graph is destroyed at the end of main.
    PlayableGraph* graph = PlayableGraph::Create();
    s_ControllerPlayable = graph->CreatePlayable<AnimatorControllerPlayable>();
    s_ControllerPlayable->SetController(controller);
    s_ControllerHandle = s_ControllerPlayable->GetHandle();
    // Must be spelled exactly like the parameter added above, because SetFloat is given only the
    // hash and never sees the name.
    s_SpeedHash = StringToHash("Speed");

    s_Style =
        static_cast<PlimoEngine::GUIStyle*>(ScriptingObjectNew(brenic::ClassOf<PlimoEngine::GUIStyle>()));
    // Allocation and construction are separate steps, so the constructor has to run before
    // set_fontSize uses the style.
    ScriptingObjectRunDefaultConstructor(s_Style, nullptr);
    s_Style->set_fontSize(14);

    // The ray casts hit a box collider whose wrapper exists, as a script's target would.
    BoxCollider* box = static_cast<BoxCollider*>(
        Object::CreateObjectOfType(BoxCollider::GetClassTypeRecord(), 0, kMemBaseObject));
    box->ResetDefaults();
    Scripting::GetOrCreateScriptingWrapper(box);
    s_Scene.target = box;
    GetPhysicsQuery().SetScene(&s_Scene);

    // A camera on a game object above the ground, looking along its forward axis at the screen's size.
    RenderTextureCameraHooks screen;
    screen.getScreenSize = &ScreenSize;
    SetRenderTextureCameraHooks(screen);
    GameObject& cameraObject = Scripting::CreateGameObject("Camera");
    // No rotation is set, so the timed point (1, 2, 30) lies at an offset of (1, -8, 35) from the
    // camera.
    static_cast<Transform*>(cameraObject.GetTransformComponent())->SetPosition(Vector3f(0.0f, 10.0f, -5.0f));
    s_Camera = static_cast<Camera*>(AddComponent(cameraObject, Camera::GetClassTypeRecord()));
    s_CameraWrapper = Scripting::GetOrCreateScriptingWrapper(s_Camera);

    // Takes the benchmark flags it recognises out of argv, so it comes after the engine has parsed
    // the full command line.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These names must match the registered functions exactly. A pair with a side that was
    // misspelt, filtered out or failed is left out without a message. A binding at 3 ns against a
    // direct call at 2 ns prints 1.50.
    reporter.PrintRatios({{"BM_TransformPositionBinding", "BM_TransformGetPositionDirect"},
                          {"BM_RandomValueBinding", "BM_RandomDrawDirect"},
                          {"BM_ControllerSetFloatIDBinding", "BM_ControllerSetFloatDirect"},
                          {"BM_PhysicsRaycastBinding", "BM_PhysicsQueryRaycastDirect"},
                          {"BM_GUIStyleFontSizeBinding", "BM_GUIStyleFontSizeDirect"},
                          {"BM_CameraWorldToScreenPointBinding", "BM_CameraWorldToScreenPointDirect"}});
    // The query object holds a plain pointer to s_Scene, whose hits name the box collider, so it
    // is detached before anything is torn down.
    GetPhysicsQuery().SetScene(nullptr);
    PlayableGraph::Destroy(graph);
    SetScriptingManager(nullptr);
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
