#include "Classes/Tests/ScriptComponents/ScriptComponentTestEngine.h"
#include "Classes/Tests/ScriptComponents/ScriptServiceTestScripts.h"
#include "Managed/PlimoEngine/Core/YieldInstructions.h"
#include "Managed/PlimoEngine/SceneManagement/AsyncOperations.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Coroutines/ScriptCoroutine.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

using namespace ServiceTests;
using brenic::ClassOf;
using brenic::Ref;

// Named, so that a combined translation unit keeps these helpers apart from other cases'.
namespace CoroutineCases
{
namespace
{
typedef std::vector<std::string> Events;

MonoBehaviour& NewHost(const char* name = "A")
{
    return *AddScript(NewGameObject(name), ClassOf<Host>());
}

ScriptingObjectPtr Start(MonoBehaviour& host, Ref<Plan> plan)
{
    return Coroutines::StartWithEnumerator(host, plan.GetObject());
}

System::Object* Seconds(float seconds)
{
    return PlimoEngine::WaitForSeconds::New(seconds).GetObject();
}

template <typename T>
System::Object* Instruction()
{
    return brenic::New<T>().GetObject();
}

// An operation the case completes by hand, as the loading thread's integration would.
class ManualOperation : public AsyncOperation
{
public:
    ManualOperation() : AsyncOperation(kMemMono) {}
    bool IsDone() const override { return done; }
    float GetProgress() const override { return done ? 1.0f : 0.0f; }
    void Complete()
    {
        done = true;
        GetCompletionCallback().Invoke();
    }
    bool done = false;
};

// The managed operation holds a reference of its own, as the engine's do; its finaliser drops it.
System::Object* ManagedOperation(AsyncOperation* operation)
{
    Ref<PlimoEngine::AsyncOperation> managed = brenic::New<PlimoEngine::AsyncOperation>();
    operation->Retain();
    managed->m_Ptr = operation;
    return managed.GetObject();
}

void End(MonoBehaviour& host)
{
    DestroyImmediate(host.GetGameObjectPtr());
}

struct Scenario
{
    const char* name;
    std::function<void()> run;
    Events expected;
};

const Events kFrame = {"frame", "A.FixedUpdate", "A.Update", "A.LateUpdate"};

const Scenario kScenarios[] = {
    {"FinishingInTheFirstStepLeavesNothing",
     []
     {
         MonoBehaviour& host = NewHost();
         EXPECT_EQ(Start(host, Plan::Make("c", {})), nullptr);
         EXPECT_TRUE(host.GetActiveCoroutines().IsEmpty());
         End(host);
     },
     {"c.0"}},
    {"NullResumesAfterUpdateOfTheNextFrame",
     []
     {
         MonoBehaviour& host = NewHost();
         EXPECT_NE(Start(host, Plan::Make("c", {nullptr})), nullptr);
         RunFrames(2);
         EXPECT_TRUE(host.GetActiveCoroutines().IsEmpty());
         End(host);
     },
     {"c.0", "frame", "A.FixedUpdate", "A.Update", "c.1", "A.LateUpdate", "frame", "A.FixedUpdate",
      "A.Update", "A.LateUpdate"}},
    {"ZeroSecondsIsLikeNull",
     []
     {
         MonoBehaviour& host = NewHost();
         Start(host, Plan::Make("c", {Seconds(0.0f)}));
         RunFrames(1);
         End(host);
     },
     {"c.0", "frame", "A.FixedUpdate", "A.Update", "c.1", "A.LateUpdate"}},
    // 50 ms at 20 ms a frame: the third frame's time is the first past it.
    {"SecondsCountGameTime",
     []
     {
         MonoBehaviour& host = NewHost();
         Start(host, Plan::Make("c", {Seconds(0.05f)}));
         RunFrames(3);
         End(host);
     },
     {"c.0", "frame", "A.FixedUpdate", "A.Update", "A.LateUpdate", "frame", "A.FixedUpdate", "A.Update",
      "A.LateUpdate", "frame", "A.FixedUpdate", "A.Update", "c.1", "A.LateUpdate"}},
    {"EndOfFrameResumesAfterLateUpdateOfTheSameFrame",
     []
     {
         MonoBehaviour& host = NewHost();
         Start(host, Plan::Make("c", {Instruction<PlimoEngine::WaitForEndOfFrame>()}));
         RunFrames(1);
         End(host);
     },
     {"c.0", "frame", "A.FixedUpdate", "A.Update", "A.LateUpdate", "c.1"}},
    {"FixedUpdateWaitResumesInTheFixedStep",
     []
     {
         MonoBehaviour& host = NewHost();
         Start(host, Plan::Make("c", {Instruction<PlimoEngine::WaitForFixedUpdate>()}));
         RunFrames(1);
         End(host);
     },
     {"c.0", "frame", "A.FixedUpdate", "c.1", "A.Update", "A.LateUpdate"}},
    {"AnEnumeratorFinishingAtOnceResumesTheOuterNextFrame",
     []
     {
         MonoBehaviour& host = NewHost();
         Start(host, Plan::Make("outer", {Plan::Make("inner", {}).GetObject()}));
         RunFrames(1);
         End(host);
     },
     {"outer.0", "inner.0", "frame", "A.FixedUpdate", "A.Update", "outer.1", "A.LateUpdate"}},
    {"TheOuterResumesInsideTheInnersLastStep",
     []
     {
         MonoBehaviour& host = NewHost();
         Start(host, Plan::Make("outer", {Plan::Make("inner", {nullptr}).GetObject(), nullptr}));
         RunFrames(2);
         EXPECT_TRUE(host.GetActiveCoroutines().IsEmpty());
         End(host);
     },
     {"outer.0", "inner.0", "frame", "A.FixedUpdate", "A.Update", "inner.1", "outer.1", "A.LateUpdate",
      "frame", "A.FixedUpdate", "A.Update", "outer.2", "A.LateUpdate"}},
    // The inner one only waited for its delayed call, which the stop cancels.
    {"StoppingTheOuterByEnumeratorEndsTheInner",
     []
     {
         MonoBehaviour& host = NewHost();
         Ref<Plan> outer = Plan::Make("outer", {Plan::Make("inner", {nullptr}).GetObject()});
         Start(host, outer);
         Coroutines::StopByEnumerator(host, outer.GetObject());
         RunFrames(1);
         EXPECT_TRUE(host.GetActiveCoroutines().IsEmpty());
         End(host);
     },
     {"outer.0", "inner.0", "frame", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
    {"ASecondWaiterForOneCoroutineEnds",
     []
     {
         LogCapture log;
         MonoBehaviour& host = NewHost();
         ScriptingObjectPtr awaited = Start(host, Plan::Make("a", {nullptr}));
         Start(host, Plan::Make("b", {awaited}));
         EXPECT_EQ(Start(host, Plan::Make("c", {awaited})), nullptr);
         EXPECT_EQ(log.Count("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                             "coroutine can wait for another coroutine!"),
                   1);
         RunFrames(2);
         End(host);
     },
     {"a.0", "b.0", "c.0", "frame", "A.FixedUpdate", "A.Update", "a.1", "b.1", "A.LateUpdate", "frame",
      "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
    {"AFinishedCoroutineResumesItsWaiterAtOnce",
     []
     {
         MonoBehaviour& host = NewHost();
         ScriptingObjectPtr awaited = Start(host, Plan::Make("a", {nullptr}));
         RunFrames(1);
         Start(host, Plan::Make("b", {awaited}));
         End(host);
     },
     {"a.0", "frame", "A.FixedUpdate", "A.Update", "a.1", "A.LateUpdate", "b.0", "b.1"}},
    {"ASecondYieldOfOneOperationResumesNextFrame",
     []
     {
         LogCapture log;
         MonoBehaviour& host = NewHost();
         ManualOperation* operation = PLIMO_NEW_ASYNC_OPERATION(ManualOperation, kMemMono)();
         System::Object* managed = ManagedOperation(operation);
         Start(host, Plan::Make("b", {managed}));
         Start(host, Plan::Make("c", {managed}));
         EXPECT_EQ(
             log.Count("This asynchronous operation is already being yielded from another coroutine. An "
                       "asynchronous operation can only be yielded once."),
             1);
         RunFrames(1);
         operation->Complete();
         EXPECT_TRUE(host.GetActiveCoroutines().IsEmpty());
         operation->Release();
         End(host);
     },
     {"b.0", "c.0", "frame", "A.FixedUpdate", "A.Update", "c.1", "A.LateUpdate", "b.1"}},
    {"ADoneOperationResumesNextFrame",
     []
     {
         MonoBehaviour& host = NewHost();
         ManualOperation* operation = PLIMO_NEW_ASYNC_OPERATION(ManualOperation, kMemMono)();
         operation->done = true;
         Start(host, Plan::Make("c", {ManagedOperation(operation)}));
         RunFrames(1);
         operation->Release();
         End(host);
     },
     {"c.0", "frame", "A.FixedUpdate", "A.Update", "c.1", "A.LateUpdate"}},
    // A stopped coroutine waiting for an operation lets go of it: completing it resumes nothing.
    {"StoppingReleasesTheOperationWait",
     []
     {
         MonoBehaviour& host = NewHost();
         ManualOperation* operation = PLIMO_NEW_ASYNC_OPERATION(ManualOperation, kMemMono)();
         Start(host, Plan::Make("c", {ManagedOperation(operation)}));
         // The case's reference, the managed operation's and the wait's.
         EXPECT_EQ(operation->GetRefCount(), 3);
         Coroutines::StopAll(host);
         EXPECT_EQ(operation->GetRefCount(), 2);
         EXPECT_FALSE(operation->HasCompletionCallback());
         operation->Complete();
         operation->Release();
         End(host);
     },
     {"c.0"}},
    // Both pending steps named Routine are cancelled; the other coroutine goes on.
    {"StoppingByNameCancelsEveryPendingStepOfThatName",
     []
     {
         MonoBehaviour& host = NewHost();
         Coroutines::StartByName(host, "Routine", nullptr);
         Coroutines::StartByName(host, "Routine", nullptr);
         Start(host, Plan::Make("other", {nullptr}));
         Coroutines::StopByName(host, "Routine");
         RunFrames(1);
         End(host);
     },
     {"Routine.0", "Routine.0", "other.0", "frame", "A.FixedUpdate", "A.Update", "other.1", "A.LateUpdate"}},
    // Two records named Waiting wait for coroutines, with no pending step to cancel: the first is stopped.
    {"StoppingByNameStopsTheFirstRecordOnly",
     []
     {
         MonoBehaviour& host = NewHost();
         ScriptingObjectPtr a = Start(host, Plan::Make("a", {nullptr}));
         ScriptingObjectPtr b = Start(host, Plan::Make("b", {nullptr}));
         Coroutines::StartByName(host, "Waiting", a);
         Coroutines::StartByName(host, "Waiting", b);
         Coroutines::StopByName(host, "Waiting");
         RunFrames(1);
         End(host);
     },
     {"a.0", "b.0", "Waiting.0", "Waiting.0", "frame", "A.FixedUpdate", "A.Update", "a.1", "b.1", "Waiting.1",
      "A.LateUpdate"}},
    {"StoppingTheCoroutineObjectAlsoEndsItsNestedStep",
     []
     {
         MonoBehaviour& host = NewHost();
         ScriptingObjectPtr outer =
             Start(host, Plan::Make("outer", {Plan::Make("inner", {nullptr}).GetObject()}));
         Coroutines::StopCoroutine(host, Coroutines::RecordOf(outer));
         Coroutines::StopCoroutine(host, Coroutines::RecordOf(outer));
         RunFrames(1);
         EXPECT_TRUE(host.GetActiveCoroutines().IsEmpty());
         End(host);
     },
     {"outer.0", "inner.0", "frame", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
    {"DeactivationStopsAllAndActivationDoesNotRestart",
     []
     {
         MonoBehaviour& host = NewHost();
         Start(host, Plan::Make("c", {nullptr, nullptr}));
         Start(host, Plan::Make("d", {Instruction<PlimoEngine::WaitForEndOfFrame>()}));
         host.GetGameObjectPtr()->SetActive(false);
         EXPECT_TRUE(host.GetActiveCoroutines().IsEmpty());
         RunFrames(1);
         host.GetGameObjectPtr()->SetActive(true);
         RunFrames(1);
         End(host);
     },
     {"c.0", "d.0", "frame", "frame", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
    {"StartAndMainRunAsCoroutines",
     []
     {
         GameObject& a = NewGameObject("A");
         AddScript(a, ClassOf<CoroutineStart>());
         RunFrames(3);
         DestroyImmediate(&a);
     },
     {"frame", "A.Main", "Main.0", "A.Start", "Start.0", "A.Update", "frame", "A.Update", "Main.1", "Start.1",
      "frame", "A.Update", "Start.2"}},
    {"StartingByNamePassesTheArgument",
     []
     {
         LogCapture log;
         MonoBehaviour& host = NewHost();
         Coroutines::StartByName(host, "RoutineWith", Seconds(1.0f));
         EXPECT_EQ(Coroutines::StartByName(host, "RoutineWith", nullptr), nullptr);
         EXPECT_TRUE(
             log.Contains("Failed to call function RoutineWith of class Host\nCalling function RoutineWith "
                          "with no parameters but the function requires 1."));
         End(host);
     },
     {"RoutineWith.value.0"}},
};

class Coroutine : public testing::TestWithParam<Scenario>
{
};
} // namespace

TEST_P(Coroutine, StepsComeWhenTheirWaitEnds)
{
    TakeEvents();
    GetParam().run();
    EXPECT_EQ(TakeEvents(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Coroutine, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info)
                         { return std::string(info.param.name); });

TEST(Coroutine, StartsThatCannotRunAreReported)
{
    struct Case
    {
        const char* what;
        std::function<ScriptingObjectPtr(MonoBehaviour&)> start;
        bool active;
        const char* message;
        int mode;
    };
    const Case cases[] = {
        {"by name, inactive",
         [](MonoBehaviour& host) { return Coroutines::StartByName(host, "Routine", nullptr); }, false,
         "Coroutine 'Routine' couldn't be started because the the game object 'A' is inactive!",
         kLogModeError},
        {"enumerator, inactive", [](MonoBehaviour& host) { return Start(host, Plan::Make("c", {nullptr})); },
         false, "Coroutine couldn't be started because the the game object 'A' is inactive!", kLogModeError},
        {"missing method",
         [](MonoBehaviour& host) { return Coroutines::StartByName(host, "Missing", nullptr); }, true,
         "Coroutine 'Missing' couldn't be started!", kLogModeError},
        // Names from game code reach instance methods only.
        {"static method",
         [](MonoBehaviour& host) { return Coroutines::StartByName(host, "StaticRoutine", nullptr); }, true,
         "Coroutine 'StaticRoutine' couldn't be started!", kLogModeError},
        {"not an enumerator",
         [](MonoBehaviour& host) { return Coroutines::StartWithEnumerator(host, Seconds(1.0f)); }, true,
         "Coroutine couldn't be started!", kLogModeLog},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MonoBehaviour& host = NewHost();
        host.GetGameObjectPtr()->SetActive(c.active);
        TakeEvents();
        LogCapture log;
        EXPECT_EQ(c.start(host), nullptr);
        EXPECT_TRUE(log.Contains(c.message, c.mode));
        EXPECT_TRUE(host.GetActiveCoroutines().IsEmpty());
        EXPECT_EQ(TakeEvents(), Events{});
        End(host);
    }
}

TEST(Coroutine, NaNSecondsIsReportedAndWaitsForEver)
{
    LogCapture log;
    MonoBehaviour& host = NewHost();
    TakeEvents();
    Start(host, Plan::Make("c", {Seconds(std::numeric_limits<float>::quiet_NaN())}));
    EXPECT_TRUE(
        log.Contains("float.NaN has been passed into WaitForSeconds which will result in an infinite wait "
                     "time.",
                     kLogModeError));
    // Other waits go on around it.
    Start(host, Plan::Make("d", {nullptr, Seconds(0.0f), nullptr}));
    RunFrames(3);
    const Events events = TakeEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "c.1"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "d.3"), 1);
    EXPECT_FALSE(host.GetActiveCoroutines().IsEmpty());
    End(host);
}

TEST(Coroutine, AContinuationForAnotherObjectIsRefused)
{
    MonoBehaviour& host = NewHost();
    MonoBehaviour& other = NewHost("B");
    ScriptCoroutine* record = Coroutines::RecordOf(Start(host, Plan::Make("c", {nullptr})));
    ASSERT_NE(record, nullptr);
    LogCapture log;
    EXPECT_EQ(Coroutines::Continue(&other, record), 1);
    EXPECT_TRUE(log.Contains("Coroutine continue failure", kLogModeError));
    End(host);
    End(other);
}

namespace
{
// Out of line, so that no pointer to the Coroutine stays in this frame's registers or slots. Until it
// returns, a strong handle holds the Coroutine: an optimised build keeps no dead local on the stack, and
// a collection in the frame run would otherwise take it early.
__attribute__((noinline)) ScriptCoroutine* StartAndDropCoroutineObject(MonoBehaviour& host, bool pending)
{
    ScriptingObjectPtr coroutine = Start(host, Plan::Make("c", {nullptr}));
    const uint32_t held = brenic::NewStrongHandle(coroutine);
    ScriptCoroutine* record = Coroutines::RecordOf(coroutine);
    if (!pending)
    {
        RunFrames(1);
        EXPECT_TRUE(host.GetActiveCoroutines().IsEmpty());
    }
    brenic::FreeHandle(held);
    return record;
}

__attribute__((noinline)) void CollectClean()
{
    volatile char scratch[16384];
    std::memset(const_cast<char*>(scratch), 0, sizeof scratch);
    brenic::Collect();
}
} // namespace

// The managed Coroutine's finaliser runs at the main thread's drain: a finished record goes then, a
// pending one when its last step ends; either way once (a second free would be reported by the sanitizer).
TEST(Coroutine, TheManagedCoroutineReleasesItsRecordOnce)
{
    for (bool pending : {false, true})
    {
        SCOPED_TRACE(pending ? "pending" : "finished");
        MonoBehaviour& host = NewHost();
        CollectClean();
        brenic::DrainFinalizers();
        const int32_t before = Coroutines::GetLiveRecordCount();
        StartAndDropCoroutineObject(host, pending);
        EXPECT_EQ(Coroutines::GetLiveRecordCount(), before + 1);
        for (int i = 0; i < 3; ++i)
        {
            CollectClean();
            brenic::DrainFinalizers();
        }
        EXPECT_EQ(Coroutines::GetLiveRecordCount(), before + (pending ? 1 : 0));
        RunFrames(2);
        EXPECT_EQ(Coroutines::GetLiveRecordCount(), before);
        End(host);
    }
}
// Unloading unused assets walks each behaviour's running coroutines: an asset only an enumerator holds stays.
TEST(Coroutine, AnAssetOnlyARunningCoroutineHoldsSurvivesUnloading)
{
    MonoBehaviour& host = NewHost();
    MonoBehaviour& asset = NewScriptableObject("Kept", ClassOf<GlobalAsset>(), true);
    const int32_t assetID = asset.GetInstanceID();
    Start(host, Plan::Make("c", {nullptr, asset.GetInstance()}));
    UnloadUnusedAssetsImmediate(true);
    EXPECT_NE(Object::FindInstanceIDInMap(assetID), nullptr);
    Coroutines::StopAll(host);
    UnloadUnusedAssetsImmediate(true);
    EXPECT_EQ(Object::FindInstanceIDInMap(assetID), nullptr);
    End(host);
}
} // namespace CoroutineCases
