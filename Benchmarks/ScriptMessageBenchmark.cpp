/*
 * Times script dispatch in two pairs: a message sent by name against direct managed calls, and a
 * delayed-call pass over coroutines against a behaviour manager pass over as many scripts. Two
 * small managed classes supply the receiver and the endless coroutine body, and a helper builds
 * and frees the game objects for each benchmark. Time comes from a frame counter that the
 * coroutine benchmark advances itself. main must start scripting and install the time source and
 * delayed-call manager before anything runs.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Coroutines/ScriptCoroutine.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Services/ScriptMessages.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <vector>

// SendMessage by name to a game object with four script components, once the name cache knows the
// method, beside a direct managed call of the same method; and a frame of 1,000 coroutines that yield
// null, stepped from the delayed-call pass, beside a frame of 1,000 script Updates.
namespace
{
// Both classes below are described as members of this image, and its address is handed to the
// scripting manager next to the engine's own image.
const brenic::ImageRecord kScriptMessageBenchmarkImage = {"ScriptMessageBenchmark.dll"};

// Answers true for ever, yielding null.
class Forever : public System::Object, public System::Collections::IEnumerator
{
    PLIMO_CLASS(Forever, System::Object)
public:
    // Never returns false, so the coroutine does not finish by itself and has to be stopped by its
    // owner. The counter gives each step a visible effect.
    bool MoveNext() override
    {
        ++steps;
        return true;
    }
    // A null current value is what a script's yield return null produces: carry on in the next
    // frame.
    brenic::Ref<System::Object> get_Current() override { return nullptr; }
    void Reset() override {}
    int32_t steps;
};

class Receiving : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(Receiving, PlimoEngine::MonoBehaviour)
public:
    // The counter lets the benchmark check that the message really reached the script.
    void OnPing() { ++pings; }
    int32_t pings;

private:
    void Update() { ++updates; }
    int32_t updates;
};
} // namespace

PLIMO_DESCRIBE(Forever, kScriptMessageBenchmarkImage, "Benchmarks", "Forever")
{
    // Declares the interface to the runtime as well; C++ inheritance alone is not part of the
    // description made here.
    d.Implements<System::Collections::IEnumerator>();
    d.Field("steps", &Forever::steps);
    d.Method("MoveNext", &Forever::MoveNext);
    d.Method("get_Current", &Forever::get_Current);
}

PLIMO_DESCRIBE(Receiving, kScriptMessageBenchmarkImage, "Benchmarks", "Receiving")
{
    d.Field("pings", &Receiving::pings);
    d.Field("updates", &Receiving::updates);
    // Makes the method known under the string that SendMessage and FindMethod are given, so the
    // two must stay the same.
    d.Method("OnPing", &Receiving::OnPing);
}

namespace
{
// Is not reset between runs, so game time keeps moving forward from one benchmark call to the
// next.
int32_t s_Frame = 0;

// Fifty frames make one second: frame 50 gives 1.0.
double FrameTime()
{
    return s_Frame * 0.02;
}

int32_t FrameCount()
{
    return s_Frame;
}

// Script components on active game objects, `perObject` to each.
struct Scripts
{
    std::vector<GameObject*> gameObjects;
    std::vector<MonoBehaviour*> scripts;

    // perObject must not be zero. Index 0 always opens a game object, so back() below has
    // something to return. With 4 and 4 this makes one object with four scripts; with 1000 and 100
    // it makes ten objects, opened at 0, 100 and so on up to 900.
    Scripts(int count, int perObject)
    {
        for (int i = 0; i < count; ++i)
        {
            if (i % perObject == 0)
            {
                GameObject* gameObject = static_cast<GameObject*>(
                    Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
                gameObject->ResetDefaults();
                gameObject->Activate();
                gameObjects.push_back(gameObject);
            }
            MonoBehaviour* script = static_cast<MonoBehaviour*>(
                Object::CreateObjectOfType(MonoBehaviour::GetClassTypeRecord(), 0, kMemBaseObject));
            // The script joins an object that is already active and gets its class before
            // PostLoad, so loading sees both its owner and its class.
            gameObjects.back()->AddComponentInternal(script);
            script->SetScriptFromClass(brenic::ClassOf<Receiving>());
            script->PostLoad(kPostLoadCloned);
            scripts.push_back(script);
        }
    }
    // Frees the scripts through their game objects, so the scripts vector only borrows its
    // pointers. Each component is detached before it is destroyed, and taking index 0 until the
    // count is zero avoids skipping any as the list shrinks.
    ~Scripts()
    {
        for (GameObject* gameObject : gameObjects)
        {
            while (gameObject->GetComponentCount() > 0)
            {
                Component* component = &gameObject->GetComponentAtIndex(0);
                gameObject->RemoveComponentAtIndex(0);
                Object::DestroyAndFree(component);
            }
            Object::DestroyAndFree(gameObject);
        }
    }
};

void BM_SendMessageToFourScripts(benchmark::State& state)
{
    Scripts population(4, 4);
    GameObject& target = *population.gameObjects[0];
    // An untimed send that pays for the first lookup of the name.
    Scripting::SendMessage(target, "OnPing", nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(Scripting::SendMessage(target, "OnPing", nullptr));
    // Looks at the last of the four scripts, so a send that stopped at an earlier one is reported
    // as an error.
    if (static_cast<Receiving*>(population.scripts[3]->GetInstance())->pings == 0)
        state.SkipWithError("the message did not arrive");
}
BENCHMARK(BM_SendMessageToFourScripts);

// The same four calls made directly.
void BM_DirectCallOfFourScripts(benchmark::State& state)
{
    Scripts population(4, 4);
    // Looked up once on the first script and used for the other three, which is valid because they
    // all share one class.
    ScriptingMethodPtr method = population.scripts[0]->FindMethod("OnPing");
    for (auto _ : state)
    {
        for (MonoBehaviour* script : population.scripts)
        {
            ManagedCall call(script->GetInstance(), method);
            ScriptingObjectPtr exception = nullptr;
            benchmark::DoNotOptimize(call.Invoke(&exception));
        }
    }
}
BENCHMARK(BM_DirectCallOfFourScripts);

void BM_CoroutinesYieldingNull(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Scripts population(count, 100);
    for (MonoBehaviour* script : population.scripts)
        Coroutines::StartWithEnumerator(*script, brenic::New<Forever>().GetObject());
    DelayedCallManager& delayed = *GetDelayedCallManager();
    for (auto _ : state)
    {
        // Has to move before the pass: the time source reads this counter, and a wait for the next
        // frame cannot end while the frame stays the same.
        ++s_Frame;
        delayed.Update(kRunDynamicFrameRate);
    }
    // The coroutines are endless, so they are stopped here, before the destructor of the
    // population frees the scripts they run on.
    for (MonoBehaviour* script : population.scripts)
        Coroutines::StopAll(*script);
    // Turns seconds per frame into nanoseconds per coroutine. The rate is count * 1e-9 per second
    // of one iteration, and kInvert flips it: for 1,000 coroutines and a frame of 50 microseconds,
    // 1e-6 / 50e-6 is 0.02, which inverts to 50.
    state.counters["ns_per_coroutine"] =
        benchmark::Counter(static_cast<double>(count) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CoroutinesYieldingNull)->Arg(1000);

void BM_ScriptUpdates(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Scripts population(count, 100);
    for (auto _ : state)
        BehaviourManagerInstance().Update();
    // Uses the same counter name as the coroutine benchmark so the figures share a column; here it
    // is the time per script.
    state.counters["ns_per_coroutine"] =
        benchmark::Counter(static_cast<double>(count) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptUpdates)->Arg(1000);

// The order matters: the runtime is initialized before images are looked up, and the manager gets
// its images before the tables and classes are filled from them. The manager stays owned by the
// caller, which must clear the global pointer before destroying it.
void StartScripting(ScriptingManager& manager)
{
    brenic::Initialize();
    SetScriptingHandleHooks(MakeBrenicScriptingHandleHooks());
    const ScriptingImagePtr images[] = {brenic::FindImage("PlimoEngine.dll"), &kScriptMessageBenchmarkImage};
    SetScriptingManager(&manager);
    manager.SetAssemblyImages(images, 2);
    manager.BuildEngineTypeTables();
    manager.FillCommonClasses();
    FillCoreScriptingClasses();
}
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);
    ScriptingManager manager(kMemManager);
    StartScripting(manager);
    GameTimeSource time;
    // Current, frame and fixed time share one function, so they agree within a frame.
    time.currentTime = time.frameTime = time.fixedTime = &FrameTime;
    time.frameCount = &FrameCount;
    SetGameTimeSource(time);
    DelayedCallManager* delayed = static_cast<DelayedCallManager*>(
        Object::CreateObjectOfType(DelayedCallManager::GetClassTypeRecord(), 0, kMemBaseObject));
    SetGameManager(kDelayedCallManager, delayed);

    benchmark::Initialize(&argc, argv);
    KeepOnCurrentProcessor();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The second pair carries /1000 because the library appends the argument to the name of a
    // benchmark registered with Arg.
    reporter.PrintRatios({{"BM_SendMessageToFourScripts", "BM_DirectCallOfFourScripts"},
                          {"BM_CoroutinesYieldingNull/1000", "BM_ScriptUpdates/1000"}});
    // The slot is cleared before the manager is destroyed, so no lookup can return a freed object.
    SetGameManager(kDelayedCallManager, nullptr);
    Object::DestroyAndFree(delayed);
    SetGameTimeSource(GameTimeSource());
    SetScriptingManager(nullptr);
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
