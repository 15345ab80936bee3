/*
 * Calls the engine's managed bindings for scenes, asynchronous operations, asset bundles,
 * resources and playables as native functions, and checks what they return, log and raise. Each
 * test fetches bindings by their full managed signature and compares the answers with the native
 * objects behind them. Managed operation objects carry their native operation in a pointer slot at
 * byte 16, which the helpers here fill and read directly. Playable handles pair a node pointer
 * with a version, and a handle is stale once its version differs from the node's. Order matters
 * within a test, because references, registered resources and destroyed objects carry over from
 * one check to the next.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Playables/Playables.h"
#include "Platform/Brenic/ClassRecord.h"
#include "Platform/Brenic/Metadata.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Serialization/Async/AssetBundleOperations.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Serialization/Scenes/RuntimeScene.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <unistd.h>
#include <vector>

using brenic::ClassOf;

namespace
{
// Gives a class as the reflection type object that a System.Type parameter expects; the cast only
// changes the pointer's static type.
System::Type* ReflectionTypeOf(ScriptingClassPtr klass)
{
    return reinterpret_cast<System::Type*>(ScriptingClassGetSystemTypeObject(klass));
}

// A managed operation object around a native operation, as LoadSceneAsyncNameIndexInternal makes one.
ScriptingObjectPtr ManagedOperation(AsyncOperation* operation)
{
    // The new object gets its operation at byte 16, the first byte after the object header. The
    // wrapper takes over the reference the operation was created with, so InternalDestroy on the
    // wrapper gives that reference up.
    ScriptingObjectPtr wrapper = ScriptingObjectNew(GetCoreScriptingClasses().asyncOperation);
    *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16) = operation;
    return wrapper;
}

// Reads back the slot that ManagedOperation fills; null means the wrapper no longer has, or was
// never given, an operation.
void* RecordOf(ScriptingObjectPtr wrapper)
{
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16);
}

// An operation that is finished from the start, so the state bindings can be tested without a
// loading thread. It reports its own destruction through a flag, which must outlive it.
class FixedOperation : public AsyncOperation
{
public:
    explicit FixedOperation(bool* destroyed) : AsyncOperation(kMemTempAlloc), m_Destroyed(destroyed) {}
    ~FixedOperation() override { *m_Destroyed = true; }
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1.0f; }
    int GetPriority() const override { return m_Priority; }
    // Stores the value unchanged, negative or not. A 0 read back after setting -5 therefore comes
    // from the binding and not from this class.
    void SetPriority(int priority) override { m_Priority = priority; }
    bool GetAllowSceneActivation() const override { return m_Allow; }
    void SetAllowSceneActivation(bool allow) override { m_Allow = allow; }

private:
    bool* m_Destroyed;
    int m_Priority = 0;
    bool m_Allow = true;
};

// A graph destroyed with the fixture, so that every test leaves nothing behind.
struct GraphFixture
{
    PlayableGraph* graph = PlayableGraph::Create();
    // A test that destroys the graph itself must set the member to null first, or the same graph
    // would be destroyed twice here.
    ~GraphFixture() { PlayableGraph::Destroy(graph); }
};
} // namespace

// Follows one additive load from the request to the release of its operation, then removes the
// loaded scene so that the scene count is restored for other tests.
TEST(SceneBindings, NamesActiveSceneAndAsynchronousLoadOfABundleScene)
{
    auto getName = BINDING("PlimoEngine.SceneManagement.Scene::GetNameInternal(System.Int32)",
                           ScriptingStringPtr(*)(int32_t));
    // The managed Scene value passed by reference is handled as a single int32_t, its handle, so
    // the binding writes the active scene's handle through this pointer.
    auto getActive = BINDING("PlimoEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene("
                             "PlimoEngine.SceneManagement.Scene&)",
                             void (*)(int32_t*));
    auto load =
        BINDING("PlimoEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,"
                "System.Int32,System.Boolean,System.Boolean)",
                ScriptingObjectPtr(*)(ScriptingStringPtr, int32_t, bool, bool));
    auto isDone = BINDING("PlimoEngine.AsyncOperation::get_isDone()", bool (*)(ScriptingObjectPtr));
    auto progress = BINDING("PlimoEngine.AsyncOperation::get_progress()", float (*)(ScriptingObjectPtr));
    auto destroy = BINDING("PlimoEngine.AsyncOperation::InternalDestroy()", void (*)(ScriptingObjectPtr));

    int32_t active = -1;
    getActive(&active);
    // Handle 0 stands for no scene, as the lookup of 0 below shows, so an active scene must have
    // another value. The assertion stops the test because the later name checks build on this
    // handle.
    ASSERT_NE(active, 0);
    EXPECT_EQ(Utf8(getName(active)), GetSceneManager().GetActiveScene()->GetName().c_str());
    // No loaded scene has the handle.
    EXPECT_EQ(getName(active + 1000), nullptr);
    EXPECT_EQ(getName(0), nullptr);

    // A scene the build does not name starts nothing; the scene manager says why.
    {
        // The capture lives in its own block so that it ends before the real load starts and takes
        // in messages of the failing load alone.
        LogCapture capture;
        EXPECT_EQ(load(Text("NoSuchScene"), -1, true, false), nullptr);
        EXPECT_FALSE(capture.Entries().empty());
    }

    // Taken before the load so that the count can later prove that the scene was added beside the
    // loaded ones and did not replace them.
    const size_t scenesBefore = GetSceneManager().GetSceneCount();
    // The scene is chosen by name, with -1 given for the index.
    ScriptingObjectPtr operation = load(Text("Sample"), -1, true, false);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(operation), GetCoreScriptingClasses().asyncOperation);
    // Progress is sampled before any frame has run, which gives the loop a starting value to
    // compare against.
    float last = progress(operation);
    EXPECT_GE(last, 0.0f);
    int frames = 0;
    // The loading thread runs in real time: frames go on until it is done, with a generous bound.
    while (!isDone(operation) && frames < 4000)
    {
        // The main loop has to be stepped as well as waiting: each pass runs one engine frame and
        // then sleeps.
        RunFrames(1);
        // Sleeping 2000 microseconds gives the loading thread time to work. With 4000 passes the
        // loop waits for at least 8 seconds before it gives up, and the check after it then fails
        // instead of the test hanging.
        usleep(2000);
        const float now = progress(operation);
        // Stages compute their share in float: equal stages may differ in the last bit.
        EXPECT_GE(now, last - 1e-6f);
        // Each pass is compared with the one before it, not with the first sample, so a drop at
        // any stage is noticed.
        last = now;
        ++frames;
    }
    EXPECT_TRUE(isDone(operation));
    EXPECT_EQ(progress(operation), 1.0f);
    EXPECT_EQ(GetSceneManager().GetSceneCount(), scenesBefore + 1);
    // InternalDestroy also clears the slot in the managed object. That makes the second call below
    // find null and do nothing, where a kept pointer would release the operation twice.
    destroy(operation);
    EXPECT_EQ(RecordOf(operation), nullptr);
    destroy(operation);
    getActive(&active);
    EXPECT_EQ(Utf8(getName(active)), "Sample");
    // The additive copy goes again.
    RuntimeScene* added = GetSceneManager().GetSceneAt(GetSceneManager().GetSceneCount() - 1);
    // The active scene bears the same name as the scene just requested, so the name cannot tell
    // them apart and the pointers are compared. Stopping here keeps the active scene from being
    // unloaded by mistake.
    ASSERT_NE(added, GetSceneManager().GetActiveScene());
    GetSceneManager().UnloadScene(added);
    RunFrames(1);
}

// Covers the operation bindings on three kinds of object: one with a native operation, one whose
// slot is null, and a null reference.
TEST(AsyncOperationBindings, StateCallsPriorityAndRelease)
{
    auto getPriority = BINDING("PlimoEngine.AsyncOperation::get_priority()", int32_t(*)(ScriptingObjectPtr));
    auto setPriority = BINDING("PlimoEngine.AsyncOperation::set_priority(System.Int32)",
                               void (*)(ScriptingObjectPtr, int32_t));
    auto getAllow =
        BINDING("PlimoEngine.AsyncOperation::get_allowSceneActivation()", bool (*)(ScriptingObjectPtr));
    auto setAllow = BINDING("PlimoEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)",
                            void (*)(ScriptingObjectPtr, bool));
    auto isDone = BINDING("PlimoEngine.AsyncOperation::get_isDone()", bool (*)(ScriptingObjectPtr));
    auto destroy = BINDING("PlimoEngine.AsyncOperation::InternalDestroy()", void (*)(ScriptingObjectPtr));

    bool destroyed = false;
    // The macro takes the type and the memory label, and the constructor's arguments follow in a
    // second pair of parentheses. The label matches the one FixedOperation hands to its base.
    FixedOperation* native = PLIMO_NEW_ASYNC_OPERATION(FixedOperation, kMemTempAlloc)(&destroyed);
    ScriptingObjectPtr operation = ManagedOperation(native);
    setPriority(operation, 7);
    EXPECT_EQ(getPriority(operation), 7);
    {
        LogCapture capture;
        // A negative priority is logged as an error and then stored as 0, so the earlier 7 does
        // not survive: the read after this block gives 0.
        setPriority(operation, -5);
        EXPECT_TRUE(capture.Contains("Priority can't be set to negative value", kLogModeError));
    }
    EXPECT_EQ(getPriority(operation), 0);
    setAllow(operation, false);
    EXPECT_FALSE(getAllow(operation));

    // The loading side keeps its own reference: the managed release alone does not free it.
    native->Retain();
    // The count goes from 1 at creation to 2 with Retain, back to 1 here, and to 0 with the
    // Release below, which is when the destructor sets the flag. Reading the count after this call
    // is possible because of the extra reference.
    destroy(operation);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(native->GetRefCount(), 1);
    native->Release();
    EXPECT_TRUE(destroyed);

    // Without a record: the calls raise "GetRef"; the destroy does nothing; the negative priority is
    // reported before the raise.
    ScriptingObjectPtr empty = ManagedOperation(nullptr);
    // Releasing is the one call here that accepts both a cleared wrapper and a null reference; a
    // wrapper may thus be released more than once.
    destroy(empty);
    destroy(nullptr);
    // The calls are mixed over both kinds of missing operation, a wrapper with a null slot and no
    // wrapper at all, because both must end in the same exception.
    const std::vector<std::function<void()>> calls = {
        [&] { isDone(empty); },         [&] { isDone(nullptr); },   [&] { getPriority(empty); },
        [&] { setAllow(empty, true); }, [&] { getAllow(nullptr); }, [&] { setPriority(empty, 1); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
    {
        const Raised raised = RaisedBy(calls[i]);
        // The index is printed on failure, since the lambdas have no name to tell them apart.
        EXPECT_EQ(raised.type, "System.NullReferenceException") << i;
        EXPECT_EQ(raised.message, "GetRef") << i;
    }
    LogCapture capture;
    // The value -1 meets two error paths in one call. The log entry and the exception are both
    // expected, which fixes the order: the value is checked before the operation is fetched.
    const Raised raised = RaisedBy([&] { setPriority(nullptr, -1); });
    EXPECT_EQ(raised.message, "GetRef");
    EXPECT_TRUE(capture.Contains("Priority can't be set to negative value"));
}

namespace
{
// A bundle load that its loader completes after a few checks, as the preload manager steps.
class SteppedBundleLoad : public AssetBundleCreateOperation
{
public:
    // The first argument is the instance ID handed over on completion, 0 for a failed load; the
    // second is the number of the IsDone call that completes it, counted from 1.
    SteppedBundleLoad(int32_t bundle, int steps)
        : AssetBundleCreateOperation(kMemTempAlloc), m_Bundle(bundle), m_Steps(steps)
    {
    }
    // Counts the checks and completes the load on the chosen one, before asking the base class, so
    // that same call already answers true. With 4 steps, calls 1 to 3 leave the load open and call
    // 4 finishes it. The equality test keeps later calls from completing it again.
    bool IsDone() const override
    {
        if (++m_Checks == m_Steps)
            const_cast<SteppedBundleLoad*>(this)->Complete(m_Bundle);
        return AssetBundleCreateOperation::IsDone();
    }
    // Mutable because IsDone is const, and public so that the test can read how often the binding
    // asked.
    mutable int m_Checks = 0;

private:
    int32_t m_Bundle;
    int m_Steps;
};

// Does what ManagedOperation does for a class of the caller's choice, since the bundle requests
// have managed classes of their own. A null operation makes a request with an empty slot.
ScriptingObjectPtr Request(ScriptingClassPtr klass, AsyncOperation* operation)
{
    ScriptingObjectPtr wrapper = ScriptingObjectNew(klass);
    *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16) = operation;
    return wrapper;
}
} // namespace

// The create request is waited for inside the call that asks for its bundle, while an asset
// request answers at once with what it has so far.
TEST(AssetBundleRequestBindings, TheBundleIsWaitedForAndLoadedAssetsAreWrapped)
{
    auto getBundle = BINDING("PlimoEngine.AssetBundleCreateRequest::get_assetBundle()",
                             ScriptingObjectPtr(*)(ScriptingObjectPtr));
    auto disableChecks = BINDING("PlimoEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()",
                                 void (*)(ScriptingObjectPtr));
    auto getAsset =
        BINDING("PlimoEngine.AssetBundleRequest::get_asset()", ScriptingObjectPtr(*)(ScriptingObjectPtr));
    auto getAll =
        BINDING("PlimoEngine.AssetBundleRequest::get_allAssets()", ScriptingArrayPtr(*)(ScriptingObjectPtr));
    auto destroy = BINDING("PlimoEngine.AsyncOperation::InternalDestroy()", void (*)(ScriptingObjectPtr));

    // The bundle object stands in for the loaded bundle: the request answers whatever the loader gave.
    GameObject& bundle = NewGameObject("Bundle");
    // Four steps make the load unfinished when the bundle is first asked for, so the answer
    // depends on the binding waiting.
    SteppedBundleLoad* load =
        PLIMO_NEW_ASYNC_OPERATION(SteppedBundleLoad, kMemTempAlloc)(bundle.GetInstanceID(), 4);
    ScriptingObjectPtr create = Request(GetCoreScriptingClasses().assetBundleCreateRequest, load);
    EXPECT_TRUE(load->GetEnableCompatibilityChecks());
    // The flag is changed on the native operation itself, which is why it can be read from there
    // before and after.
    disableChecks(create);
    EXPECT_FALSE(load->GetEnableCompatibilityChecks());
    EXPECT_EQ(getBundle(create), Wrapper(&bundle));
    // The count shows how the binding waits: it asks IsDone until it gets true and then stops, so
    // the four checks come from the first getBundle alone.
    EXPECT_EQ(load->m_Checks, 4);
    EXPECT_EQ(getBundle(create), Wrapper(&bundle));
    destroy(create);

    // A failed load answers null.
    SteppedBundleLoad* failed = PLIMO_NEW_ASYNC_OPERATION(SteppedBundleLoad, kMemTempAlloc)(0, 1);
    // With ID 0 and one step the load completes on the first check without a bundle. The wait
    // still ends, and the request answers null instead of raising.
    ScriptingObjectPtr failedRequest = Request(GetCoreScriptingClasses().assetBundleCreateRequest, failed);
    EXPECT_EQ(getBundle(failedRequest), nullptr);
    destroy(failedRequest);

    GameObject& first = NewGameObject("First");
    GameObject& second = NewGameObject("Second");
    // The label appears twice: the macro allocates with it, and the constructor takes it as its
    // argument.
    AssetBundleLoadOperation* assets =
        PLIMO_NEW_ASYNC_OPERATION(AssetBundleLoadOperation, kMemTempAlloc)(kMemTempAlloc);
    ScriptingObjectPtr request = Request(GetCoreScriptingClasses().assetBundleRequest, assets);
    // Before completion the request gives null for the single asset and an array of length 0 for
    // all of them, without an exception.
    EXPECT_EQ(getAsset(request), nullptr);
    EXPECT_EQ(GetScriptingArrayLength(getAll(request)), 0);
    dynamic_array<int32_t> loaded(kMemTempAlloc);
    // The order of the IDs counts: the first one becomes the answer of get_asset, and the array
    // keeps the same order, with Second at index 1.
    loaded.push_back(first.GetInstanceID());
    loaded.push_back(second.GetInstanceID());
    assets->Complete(loaded);
    EXPECT_EQ(getAsset(request), Wrapper(&first));
    ScriptingArrayPtr all = getAll(request);
    ASSERT_EQ(GetScriptingArrayLength(all), 2);
    EXPECT_EQ(ScriptingArrayGetObjectElement(all, 1), Wrapper(&second));
    // The array is typed by the engine's base object class although both assets are game objects,
    // because one load may hold objects of different types.
    EXPECT_EQ(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(all))->elementClass,
              GetCoreScriptingClasses().object);
    destroy(request);

    // Requests without an operation raise "GetRef".
    ScriptingObjectPtr empty = Request(GetCoreScriptingClasses().assetBundleRequest, nullptr);
    for (const std::function<void()>& call :
         std::vector<std::function<void()>>{[&] { getAsset(empty); }, [&] { getAll(nullptr); },
                                            [&] { getBundle(empty); }, [&] { disableChecks(nullptr); }})
        EXPECT_EQ(RaisedBy(call).message, "GetRef");
    // The game objects are not owned by the operations, so they are still there after the requests
    // are released and have to be destroyed separately.
    DestroyImmediate(&bundle);
    DestroyImmediate(&first);
    DestroyImmediate(&second);
}

// Checks how a path and a type together pick an object, and what happens to entries when their
// objects are destroyed.
TEST(ResourcesBindings, PathsTypesAndPrefabComponents)
{
    auto load = BINDING("PlimoEngine.Resources::Load(System.String,System.Type)",
                        ScriptingObjectPtr(*)(ScriptingStringPtr, System::Type*));
    GameObject& rock = NewGameObject("Rock");
    GameObject& prefab = NewGameObject("Crate");
    GameObject& second = NewGameObject("CrateToo");
    ResourceManager& resources = GetResourceManager();
    resources.AddResource("Textures/Rock", rock.GetInstanceID());
    // Two objects are registered under one path on purpose; the order of these calls decides which
    // one is found first.
    resources.AddResource("Prefabs/Crate", prefab.GetInstanceID());
    resources.AddResource("Prefabs/Crate", second.GetInstanceID());

    System::Type* gameObjectType = ReflectionTypeOf(ClassOf<PlimoEngine::GameObject>());
    System::Type* transformType = ReflectionTypeOf(ClassOf<PlimoEngine::Transform>());
    System::Type* objectType = ReflectionTypeOf(ClassOf<PlimoEngine::Object>());
    // The expected value is the native object, a game object or a component, whose managed wrapper
    // the load must return; null means that nothing may be found.
    struct Case
    {
        const char* path;
        System::Type* type;
        void* expected;
    };
    // Matching ignores case and takes a backslash for a slash, so three spellings find the rock.
    // The rest must match in full: a trailing slash, a folder name alone and an empty path find
    // nothing. Asking for the base Object type also accepts a game object.
    const Case cases[] = {
        {"Textures\\Rock", gameObjectType, &rock},
        {"textures/rock", objectType, &rock},
        {"TEXTURES/ROCK", gameObjectType, &rock},
        {"Textures/Rock/", gameObjectType, nullptr},
        {"Textures", gameObjectType, nullptr},
        // The first object under the path wins.
        {"Prefabs/Crate", gameObjectType, &prefab},
        // A game object answers with its component of the asked type.
        {"Prefabs/Crate", transformType, &TransformOf(prefab)},
        {"Textures/Rock", transformType, &TransformOf(rock)},
        {"", gameObjectType, nullptr},
    };
    for (const Case& c : cases)
    {
        ScriptingObjectPtr found = load(Text(c.path), c.type);
        EXPECT_EQ(found, c.expected != nullptr ? Wrapper(c.expected) : nullptr) << c.path;
    }

    // The path exists here, so the exception comes from the null type alone. Its message is the
    // literal text "(null)".
    const Raised raised = RaisedBy([&] { load(Text("Textures/Rock"), nullptr); });
    EXPECT_EQ(raised.type, "System.NullReferenceException");
    EXPECT_EQ(raised.message, "(null)");
    DestroyImmediate(&rock);
    // An entry whose object is gone is passed over.
    EXPECT_EQ(load(Text("Textures/Rock"), gameObjectType), nullptr);
    // With the first object gone, the search goes on to the next entry under the same path, so the
    // lookup below finds the second one.
    DestroyImmediate(&prefab);
    EXPECT_EQ(load(Text("Prefabs/Crate"), gameObjectType), Wrapper(&second));
    DestroyImmediate(&second);
}

namespace
{
// A handle shape as the bindings take it: a node pointer and a version.
struct HandleCase
{
    // The version the handle carries, as opposed to the one in the node below; 0 marks a handle
    // that was never filled in.
    uint32_t version;
    // Whether the handle points at the node or holds null.
    bool node;
    uint32_t nodeVersion;
    const char* type;
    // A part of the message is enough, as the comparison searches for it within the raised text.
    const char* message;
};

// Builds a handle for each row, passes it to the binding and compares the exception with the row.
// It works for graph, output and playable handles because all three are initialised from a node
// pointer and a version.
template <typename Handle, typename Call>
void CheckHandleCases(const HandleCase* cases, size_t count, Call call)
{
    for (size_t i = 0; i < count; ++i)
    {
        const HandleCase& c = cases[i];
        // The node lives on the stack and holds nothing but a version; its other members are null.
        // The binding must therefore refuse the handle from the versions and the node pointer,
        // before it reaches for an object behind the node.
        HandleNode node{{nullptr}, c.nodeVersion, nullptr};
        Handle handle{c.node ? &node : nullptr, c.version};
        // Stays at its default if the call raises nothing, and the type comparison below then
        // fails, so a handle wrongly accepted does not pass unnoticed.
        Raised raised;
        try
        {
            call(&handle);
        }
        catch (const brenic::ManagedException& thrown)
        {
            raised = Describe(thrown.exception);
            // The null playable's text is the parameter name of its ArgumentNullException.
            if (raised.type == "System.ArgumentNullException")
                raised.message =
                    Utf8(static_cast<System::ArgumentException*>(thrown.exception)->_paramName.Get());
        }
        EXPECT_EQ(raised.type, c.type) << i;
        // The row number and the full text are printed, since several rows share an exception
        // type.
        EXPECT_NE(raised.message.find(c.message), std::string::npos) << i << ": " << raised.message;
    }
}
} // namespace

TEST(PlayableHandleBindings, EachHandleKindIsCheckedByVersionNodeAndNodeVersion)
{
    // The rows fix the order of the checks. Version 0 comes first, so a handle of version 0 with a
    // null node is reported as invalid and not as null. Next comes the null node, and last the
    // version comparison: 10 against a node at 11 means deleted.
    const HandleCase graphCases[] = {
        {0, true, 0, "System.InvalidOperationException",
         "This PlayableGraph is invalid. To create a valid PlayableGraph, please use the CreateGraph "
         "method."},
        {0, false, 0, "System.InvalidOperationException", "To create a valid PlayableGraph"},
        {10, false, 10, "System.NullReferenceException",
         "This PlayableGraph is null. Call IsValid() on PlayableGraphs to verify that they are valid before "
         "calling methods on them."},
        {10, true, 11, "System.InvalidOperationException",
         "This PlayableGraph is invalid. It may have been deleted."},
    };
    auto createPlayable =
        BINDING("PlimoEngine.Playables.PlayableGraph::INTERNAL_CALL_CreatePlayableHandleInternal("
                "PlimoEngine.Playables.PlayableGraph&,PlimoEngine.Playables.PlayableHandle&)",
                bool (*)(PlayableGraphHandle*, PlayableHandle*));
    CheckHandleCases<PlayableGraphHandle>(graphCases, std::size(graphCases),
                                          [&](PlayableGraphHandle* graph)
                                          {
                                              PlayableHandle out{nullptr, 0};
                                              createPlayable(graph, &out);
                                          });

    // Output handles follow the same order as graph handles with texts of their own.
    const HandleCase outputCases[] = {
        {0, true, 0, "System.InvalidOperationException",
         "This PlayableOutput is invalid. To create a valid PlayableOutput, please use the "
         "PlayableGraph.CreateOutput method."},
        {12, false, 12, "System.NullReferenceException",
         "This PlayableOutput is null. Call IsValid() on PlayableOutputs to verify that they are valid "
         "before "
         "calling methods on them."},
        {12, true, 13, "System.InvalidOperationException",
         "This PlayableOutput is invalid. It may have been deleted."},
    };
    auto outputType =
        BINDING("PlimoEngine.Playables.PlayableOutputHandle::INTERNAL_CALL_GetPlayableOutputTypeOf("
                "PlimoEngine.Playables.PlayableOutputHandle&)",
                ScriptingObjectPtr(*)(PlayableOutputHandle*));
    CheckHandleCases<PlayableOutputHandle>(outputCases, std::size(outputCases),
                                           [&](PlayableOutputHandle* output) { outputType(output); });

    // Playable handles use a different exception type for each of the three faults. The last row
    // has a handle newer than its node, 11 against 10, which is refused as well: the versions must
    // be equal, not merely recent enough.
    const HandleCase playableCases[] = {
        {0, true, 0, "System.ArgumentException",
         "The playable passed as an argument is invalid. To create a valid playable, please use the "
         "appropriate "
         "Create method"},
        {10, false, 10, "System.ArgumentNullException",
         "The playable passed as an argument is null. Call IsValid() on playables to verify that they are "
         "valid "
         "before you use them."},
        {11, true, 10, "System.InvalidOperationException",
         "The playable passed as an argument is invalid. It may have been deleted."},
    };
    auto getPlayState = BINDING("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_GetPlayStateInternal("
                                "PlimoEngine.Playables.PlayableHandle&)",
                                int32_t(*)(PlayableHandle*));
    CheckHandleCases<PlayableHandle>(playableCases, std::size(playableCases),
                                     [&](PlayableHandle* handle) { getPlayState(handle); });
}

// Changes are made through the handles and read back from the native playable, so a binding that
// works on the wrong object would show. The test ends by destroying the graph and using the old
// handles again.
TEST(PlayableHandleBindings, PlayablesAndOutputsMadeAndChangedThroughTheirHandles)
{
    auto createPlayable =
        BINDING("PlimoEngine.Playables.PlayableGraph::INTERNAL_CALL_CreatePlayableHandleInternal("
                "PlimoEngine.Playables.PlayableGraph&,PlimoEngine.Playables.PlayableHandle&)",
                bool (*)(PlayableGraphHandle*, PlayableHandle*));
    auto createOutput =
        BINDING("PlimoEngine.Playables.PlayableGraph::INTERNAL_CALL_CreateScriptOutputInternal("
                "PlimoEngine.Playables.PlayableGraph&,System.String,"
                "PlimoEngine.Playables.PlayableOutputHandle&)",
                bool (*)(PlayableGraphHandle*, ScriptingStringPtr, PlayableOutputHandle*));
    auto isValid = BINDING("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_IsValidInternal(PlimoEngine."
                           "Playables.PlayableHandle&)",
                           bool (*)(PlayableHandle*));
    auto outputIsValid = BINDING("PlimoEngine.Playables.PlayableOutputHandle::INTERNAL_CALL_IsValidInternal("
                                 "PlimoEngine.Playables.PlayableOutputHandle&)",
                                 bool (*)(PlayableOutputHandle*));
    auto typeOf = BINDING("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_GetPlayableTypeOf("
                          "PlimoEngine.Playables.PlayableHandle&)",
                          ScriptingObjectPtr(*)(PlayableHandle*));
    auto outputType =
        BINDING("PlimoEngine.Playables.PlayableOutputHandle::INTERNAL_CALL_GetPlayableOutputTypeOf("
                "PlimoEngine.Playables.PlayableOutputHandle&)",
                ScriptingObjectPtr(*)(PlayableOutputHandle*));
    auto getPlayState = BINDING("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_GetPlayStateInternal("
                                "PlimoEngine.Playables.PlayableHandle&)",
                                int32_t(*)(PlayableHandle*));
    auto setPlayState = BINDING("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_SetPlayStateInternal("
                                "PlimoEngine.Playables.PlayableHandle&,PlimoEngine.Playables.PlayState)",
                                void (*)(PlayableHandle*, int32_t));
    auto setTime = BINDING("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_SetTimeInternal("
                           "PlimoEngine.Playables.PlayableHandle&,System.Double)",
                           void (*)(PlayableHandle*, double));
    auto setDuration = BINDING("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_SetDurationInternal("
                               "PlimoEngine.Playables.PlayableHandle&,System.Double)",
                               void (*)(PlayableHandle*, double));
    auto getInputs = BINDING("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_GetInputCountInternal("
                             "PlimoEngine.Playables.PlayableHandle&)",
                             int32_t(*)(PlayableHandle*));
    auto setInputs = BINDING("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_SetInputCountInternal("
                             "PlimoEngine.Playables.PlayableHandle&,System.Int32)",
                             void (*)(PlayableHandle*, int32_t));

    GraphFixture fixture;
    // This is a copy of the node pointer and version, so it does not change when the graph is
    // destroyed and can serve as the stale handle at the end.
    PlayableGraphHandle graph = fixture.graph->GetHandle();
    // Nodes are made at version 10 and recycled with a raised version.
    EXPECT_GE(graph.version, 10u);
    PlayableHandle handle{nullptr, 0};
    ASSERT_TRUE(createPlayable(&graph, &handle));
    ASSERT_EQ(fixture.graph->GetPlayableCount(), 1u);
    EXPECT_TRUE(fixture.graph->IsChanged());
    // Refers to an object inside the graph and must not be used after the graph is destroyed
    // below; from there on the test uses handles alone.
    Playable& playable = *fixture.graph->GetPlayable(0);
    EXPECT_EQ(playable.GetKind(), kPlayableKindGeneric);
    EXPECT_TRUE(isValid(&handle));
    EXPECT_EQ(ScriptingClassFromSystemTypeObject(typeOf(&handle)),
              ClassOf<PlimoEngine::Playables::Playable>());

    // A new playable is already playing, so pausing it is a real change of state.
    EXPECT_EQ(getPlayState(&handle), kPlayStatePlaying);
    setPlayState(&handle, kPlayStatePaused);
    EXPECT_EQ(playable.GetPlayState(), kPlayStatePaused);
    setTime(&handle, 2.5);
    EXPECT_EQ(playable.GetTime(), 2.5);
    // Without a set duration a playable has the largest double as its length, in effect no end.
    EXPECT_EQ(playable.GetDuration(), std::numeric_limits<double>::max());
    setDuration(&handle, 4.0);
    EXPECT_EQ(playable.GetDuration(), 4.0);

    EXPECT_EQ(getInputs(&handle), 0);
    setInputs(&handle, 3);
    EXPECT_EQ(getInputs(&handle), 3);
    // Inputs gained by raising the count start unconnected and with weight 0, here checked on the
    // last of the three.
    EXPECT_EQ(playable.GetInput(2).source, nullptr);
    EXPECT_EQ(playable.GetInput(2).weight, 0.0f);
    // The exception is raised before anything changes: the count is still 3 afterwards.
    const Raised negative = RaisedBy([&] { setInputs(&handle, -1); });
    EXPECT_EQ(negative.type, "System.ArgumentException");
    EXPECT_EQ(negative.message, "Playable Input Count cannot be a negative number.");
    EXPECT_EQ(getInputs(&handle), 3);
    setInputs(&handle, 1);
    EXPECT_EQ(getInputs(&handle), 1);

    PlayableOutputHandle output{nullptr, 0};
    ASSERT_TRUE(createOutput(&graph, Text("Out"), &output));
    ASSERT_EQ(fixture.graph->GetOutputCount(), 1u);
    // The output keeps its name as a CRC32 hash, taken over the three characters without the
    // terminating zero.
    EXPECT_EQ(fixture.graph->GetOutput(0)->GetNameHash(), ComputeCRC32("Out", 3));
    EXPECT_TRUE(outputIsValid(&output));
    EXPECT_EQ(ScriptingClassFromSystemTypeObject(outputType(&output)),
              ClassOf<PlimoEngine::Playables::ScriptPlayableOutput>());

    // A destroyed graph makes its handle and those of its playables and outputs stale.
    PlayableGraph::Destroy(fixture.graph);
    // Stops the fixture's destructor from destroying the graph a second time.
    fixture.graph = nullptr;
    // IsValid answers false for a stale handle, while the other calls raise on the very same
    // handle; it is the call to make first when a graph may be gone.
    EXPECT_FALSE(isValid(&handle));
    EXPECT_FALSE(outputIsValid(&output));
    EXPECT_EQ(RaisedBy([&] { getPlayState(&handle); }).type, "System.InvalidOperationException");
    PlayableHandle created{nullptr, 0};
    const Raised stale = RaisedBy([&] { createPlayable(&graph, &created); });
    EXPECT_EQ(stale.message, "This PlayableGraph is invalid. It may have been deleted.");
    // The output parameter is left as it was when creation is refused, so the caller still holds a
    // handle of version 0.
    EXPECT_EQ(created.version, 0u);

    PlayableHandle defaultHandle{nullptr, 0};
    EXPECT_FALSE(isValid(&defaultHandle));
}

// The bindings receive managed structs through pointers to native handle types, so size and field
// offsets must agree on both sides; a difference would make native code read or write the wrong
// bytes.
TEST(PlayableHandleBindings, TheManagedHandleValuesHaveTheEngineLayout)
{
    struct LayoutCase
    {
        brenic::ClassRecord* klass;
        size_t size;
        size_t versionOffset;
    };
    const LayoutCase cases[] = {
        {ClassOf<PlimoEngine::Playables::PlayableHandle>(), sizeof(PlayableHandle),
         offsetof(PlayableHandle, version)},
        {ClassOf<PlimoEngine::Playables::PlayableOutputHandle>(), sizeof(PlayableOutputHandle),
         offsetof(PlayableOutputHandle, version)},
        {ClassOf<PlimoEngine::Playables::PlayableGraph>(), sizeof(PlayableGraphHandle),
         offsetof(PlayableGraphHandle, version)},
    };
    // Class records count sizes and offsets from the start of a boxed object, header included.
    // With an 8-byte node pointer the version is at native offset 8 and so at managed offset 16 +
    // 8 = 24.
    const int32_t header = 16;
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.klass->name);
        EXPECT_EQ(c.klass->instanceSize - header, static_cast<int32_t>(c.size));
        // The fields are asserted before their offsets are read, because a missing field would
        // give a null pointer to follow.
        ASSERT_NE(brenic::FindField(c.klass, "m_Handle"), nullptr);
        ASSERT_NE(brenic::FindField(c.klass, "m_Version"), nullptr);
        EXPECT_EQ(brenic::FindField(c.klass, "m_Handle")->offset, header);
        EXPECT_EQ(brenic::FindField(c.klass, "m_Version")->offset,
                  header + static_cast<int32_t>(c.versionOffset));
    }
    // The wrappers hold one handle each.
    for (brenic::ClassRecord* wrapper :
         {ClassOf<PlimoEngine::Playables::Playable>(), ClassOf<PlimoEngine::Playables::PlayableOutput>(),
          ClassOf<PlimoEngine::Playables::ScriptPlayableOutput>()})
    {
        EXPECT_EQ(wrapper->instanceSize - header, static_cast<int32_t>(sizeof(PlayableHandle)))
            << wrapper->name;
        ASSERT_NE(brenic::FindField(wrapper, "m_Handle"), nullptr);
        // The handle is the first and sole content of the wrapper, so the address of a wrapper
        // value is also the address of its handle.
        EXPECT_EQ(brenic::FindField(wrapper, "m_Handle")->offset, header);
    }

    // Managed values go through the bindings by address, as the engine's handles.
    auto createPlayable =
        BINDING("PlimoEngine.Playables.PlayableGraph::INTERNAL_CALL_CreatePlayableHandleInternal("
                "PlimoEngine.Playables.PlayableGraph&,PlimoEngine.Playables.PlayableHandle&)",
                bool (*)(PlayableGraphHandle*, PlayableHandle*));
    auto isValid = BINDING("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_IsValidInternal(PlimoEngine."
                           "Playables.PlayableHandle&)",
                           bool (*)(PlayableHandle*));
    GraphFixture fixture;
    const PlayableGraphHandle native = fixture.graph->GetHandle();
    // A struct on the stack has no object header, so its address can be passed straight as a
    // native handle. The header counts only in the offsets above.
    PlimoEngine::Playables::PlayableGraph graph = {};
    graph.m_Handle = native.node;
    // The version is signed on the managed side and unsigned on the native one, hence the casts
    // here and in the comparison at the end.
    graph.m_Version = static_cast<int32_t>(native.version);
    PlimoEngine::Playables::Playable playable = {};
    // The binding writes the node and version directly into the managed Playable's inner handle,
    // and the checks below read them back through the managed fields.
    ASSERT_TRUE(createPlayable(reinterpret_cast<PlayableGraphHandle*>(&graph),
                               reinterpret_cast<PlayableHandle*>(&playable.m_Handle)));
    EXPECT_EQ(playable.m_Handle.m_Handle, fixture.graph->GetPlayable(0)->GetHandle().node);
    EXPECT_TRUE(isValid(reinterpret_cast<PlayableHandle*>(&playable.m_Handle)));
    EXPECT_EQ(playable.m_Handle.m_Version,
              static_cast<int32_t>(fixture.graph->GetPlayable(0)->GetHandle().version));
}
