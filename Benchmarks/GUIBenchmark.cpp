/*
 * Measures what the engine's IMGUI dispatch costs on top of the managed OnGUI calls it ends in.
 * The main function brings up the runtime, the managed image, the screen manager and the IMGUI
 * module, runs both benchmarks, and prints the ratio of each dispatch run to the direct run with
 * the same argument. Each benchmark builds its own population of scripts on one game object and
 * destroys it on return. The counter raised by OnGUI shows that the calls arrived: a run that
 * leaves it at zero is reported as an error.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkManagedImage.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Behaviours/IMGUIScriptingBridge.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/PlayerLoop/IMGUI/GUIEventManager.h"
#include "Runtime/PlayerLoop/IMGUI/IMGUIModule.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <vector>

// One input event and one repaint through sixteen script components with OnGUI, beside the same
// OnGUI methods called directly as many times through managed calls. With GUI layout every event is
// laid out first, so each behaviour's OnGUI runs twice per event.
namespace
{
const brenic::ImageRecord kGUIBenchmarkImage = {"GUIBenchmark.dll"};
const int kBehaviourCount = 16;

class CountingGUI : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(CountingGUI, PlimoEngine::MonoBehaviour)
public:
    int32_t counter;

private:
    void OnGUI() { ++counter; }
};
} // namespace

PLIMO_DESCRIBE(CountingGUI, kGUIBenchmarkImage, "Benchmarks", "CountingGUI")
{
    d.Field("counter", &CountingGUI::counter, brenic::kFieldPublic);
}

namespace
{
struct GUIPopulation
{
    GameObject* gameObject = nullptr;
    std::vector<MonoBehaviour*> scripts;

    // The script joins the game object before it gets its layout flag and class, and PostLoad
    // comes last, so that it runs on a component with all three in place.
    explicit GUIPopulation(bool useLayout)
    {
        gameObject =
            static_cast<GameObject*>(Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        gameObject->ResetDefaults();
        gameObject->Activate();
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            MonoBehaviour* script = static_cast<MonoBehaviour*>(
                Object::CreateObjectOfType(MonoBehaviour::GetClassTypeRecord(), 0, kMemBaseObject));
            gameObject->AddComponentInternal(script);
            script->SetUseGUILayout(useLayout);
            script->SetScriptFromClass(brenic::ClassOf<CountingGUI>());
            script->PostLoad(kPostLoadCloned);
            scripts.push_back(script);
        }
    }
    ~GUIPopulation()
    {
        // Index 0 is taken until none is left, so no index goes stale as the list shrinks. The
        // pointer is fetched before the removal because the component can't be reached through the
        // game object afterwards.
        while (gameObject->GetComponentCount() > 0)
        {
            Component* component = &gameObject->GetComponentAtIndex(0);
            gameObject->RemoveComponentAtIndex(0);
            Object::DestroyAndFree(component);
        }
        Object::DestroyAndFree(gameObject);
    }
    // Reads the first script alone: enough to tell that OnGUI ran, not how often or on how many
    // scripts.
    int32_t Count() const { return static_cast<CountingGUI*>(scripts[0]->GetInstance())->counter; }
};

void DispatchInputAndRepaint()
{
    InputEvent down(0);
    down.type = InputEvent::kMouseDown;
    down.mousePosition = Vector2f(10.0f, 10.0f);
    GUIEventManager& queue = GetGUIEventManager();
    queue.Push(down);
    ProcessGUIInputEvents();
    // Emptied in every iteration, so that the next one starts with just its own mouse press.
    queue.Clear();
    RepaintDisplay(0);
}

void BM_GUIDispatch(benchmark::State& state)
{
    GUIPopulation population(state.range(0) != 0);
    for (auto _ : state)
        DispatchInputAndRepaint();
    if (population.Count() == 0)
        state.SkipWithError("OnGUI was not called");
}
BENCHMARK(BM_GUIDispatch)->Arg(0)->Arg(1);

// The same methods called directly: twice per behaviour without layout, four times with it.
void BM_DirectOnGUICalls(benchmark::State& state)
{
    // Direct calls bypass the dispatch, so the layout flag stays off here and the argument changes
    // only the number of calls.
    GUIPopulation population(false);
    // With sixteen scripts an iteration makes 2 x 16 = 32 calls for argument 0 and 4 x 16 = 64 for
    // argument 1.
    const int callsEach = state.range(0) != 0 ? 4 : 2;
    std::vector<ScriptingObjectPtr> instances;
    for (MonoBehaviour* script : population.scripts)
        instances.push_back(script->GetInstance());
    // One lookup outside the timed loop serves every instance, since all the scripts have the same
    // class.
    const ScriptingMethodPtr method = population.scripts[0]->FindMethod("OnGUI");
    for (auto _ : state)
    {
        for (int call = 0; call < callsEach; ++call)
            for (ScriptingObjectPtr instance : instances)
            {
                ScriptingObjectPtr exception = nullptr;
                ManagedCall::InvokeWithoutArguments(instance, method, 0, &exception);
            }
    }
    if (population.Count() == 0)
        state.SkipWithError("OnGUI was not called");
}
BENCHMARK(BM_DirectOnGUICalls)->Arg(0)->Arg(1);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);
    ScriptingManager manager(kMemManager);
    StartBenchmarkManagedImage(manager, &kGUIBenchmarkImage);
    // The layout pass sizes its top-level group from the screen, which the player always has.
    CreateScreenManager();
    SetIMGUIScriptingHooks(MakeIMGUIScriptingHooks());
    InitializeIMGUIModule();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names are the benchmark function and its argument, so they must change together with the
    // registrations.
    reporter.PrintRatios({{"BM_GUIDispatch/0", "BM_DirectOnGUICalls/0"}, {"BM_GUIDispatch/1", "BM_DirectOnGUICalls/1"}});
    CleanupIMGUIModule();
    ReleaseScreenManager();
    // The manager is a local of main, so the global pointer is cleared before it goes out of
    // scope.
    SetScriptingManager(nullptr);
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
