#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Playables/Playables.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/ObjectModel.h"
#include "Runtime/Animation/Playables/AnimationPlayables.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

// Playable handles, graphs and outputs as scripts hold them, on the engine's own graph: handles go stale
// when their node is released or their graph destroyed.

using brenic::Ref;
namespace PP = PlimoEngine::Playables;

namespace PlayableInterfaceTests
{
const char kPlayableInvalid[] =
    "The playable passed as an argument is invalid. To create a valid playable, please use the appropriate "
    "Create method";
const char kPlayableNull[] = "The playable passed as an argument is null. Call IsValid() on playables to verify "
                             "that they are valid before you use them.";
const char kPlayableDeleted[] = "The playable passed as an argument is invalid. It may have been deleted.";

template <typename To, typename From>
To As(const From& from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// A graph of the engine and the managed value that names it; destroyed with the fixture.
struct Graph
{
    ::PlayableGraph* engine = ::PlayableGraph::Create();
    PP::PlayableGraph managed = As<PP::PlayableGraph>(engine->GetHandle());
    ~Graph()
    {
        if (engine != nullptr)
            ::PlayableGraph::Destroy(engine);
    }
    void Destroy()
    {
        ::PlayableGraph::Destroy(engine);
        engine = nullptr;
    }
};

template <typename H>
Ref<System::Object> Boxed(const H& value)
{
    return Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<H>(), &value));
}

// What a call raised; the null playable's text is the parameter name of its ArgumentNullException.
template <typename F>
Raised Checked(F call)
{
    try
    {
        call();
    }
    catch (const brenic::ManagedException& thrown)
    {
        Raised raised = Describe(thrown.exception);
        if (raised.type == "System.ArgumentNullException")
            raised.message = Utf8(static_cast<System::ArgumentException*>(thrown.exception)->_paramName.Get());
        return raised;
    }
    return {};
}

struct HandleCase
{
    const char* what;
    std::function<PP::PlayableHandle()> handle;
    bool valid;
    const char* type; // raised by a checked call; empty when it passes
    const char* message;
};

TEST(ManagedPlayableHandles, ValidityAndTheEngineChecksThroughEveryHandleOperation)
{
    Graph graph;
    const PP::PlayableHandle live = graph.managed.CreatePlayableHandle();
    ::Playable* released = graph.engine->CreatePlayable<::Playable>(kPlayableKindGeneric);
    const PP::PlayableHandle stale = As<PP::PlayableHandle>(released->GetHandle());
    released->ReleaseHandle();

    const HandleCase cases[] = {
        {"live", [&] { return live; }, true, "", ""},
        {"never created", [] { return PP::PlayableHandle{nullptr, 0}; }, false, "System.ArgumentException",
         kPlayableInvalid},
        {"null", [] { return PP::PlayableHandle::get_Null(); }, false, "System.ArgumentNullException",
         kPlayableNull},
        {"released", [&] { return stale; }, false, "System.InvalidOperationException", kPlayableDeleted},
    };
    const std::function<void(PP::PlayableHandle&)> operations[] = {
        [](PP::PlayableHandle& h) { h.GetPlayableType(); },
        [](PP::PlayableHandle& h) { h.GetInputCount(); },
        [](PP::PlayableHandle& h) { h.SetInputCount(2); },
        [](PP::PlayableHandle& h) { h.GetPlayState(); },
        [](PP::PlayableHandle& h) { h.SetPlayState(PP::PlayState::Playing); },
        [](PP::PlayableHandle& h) { h.SetTime(1.0); },
        [](PP::PlayableHandle& h) { h.SetDuration(2.0); },
        [](PP::PlayableHandle& h) { h.IsPlayableOfType<PP::Playable>(); },
        // Through the untyped wrapper, which stores any handle.
        [](PP::PlayableHandle& h) { PP::PlayableExtensions::SetInputCount(PP::Playable::New(h), 1); },
        [](PP::PlayableHandle& h) { PP::Playable::New(h).GetPlayableType(); },
    };
    for (const HandleCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        PP::PlayableHandle handle = c.handle();
        EXPECT_EQ(handle.IsValid(), c.valid);
        for (size_t i = 0; i < std::size(operations); ++i)
        {
            SCOPED_TRACE(i);
            const Raised raised = Checked([&] { operations[i](handle); });
            EXPECT_EQ(raised.type, c.type);
            EXPECT_EQ(raised.message, c.message);
        }
    }

    // What the operations did on the live handle.
    PP::PlayableHandle handle = live;
    EXPECT_EQ(handle.GetInputCount(), 1);
    EXPECT_EQ(handle.GetPlayState(), PP::PlayState::Playing);
    EXPECT_TRUE(handle.IsPlayableOfType<PP::Playable>());
    EXPECT_FALSE(handle.IsPlayableOfType<PP::ScriptPlayableOutput>());
    EXPECT_EQ(handle.GetPlayableType().Get(), brenic::GetTypeObject(brenic::ClassOf<PP::Playable>()));
}

TEST(ManagedPlayableHandles, NullValuesEqualityAndHash)
{
    const PP::PlayableHandle null = PP::PlayableHandle::get_Null();
    const PP::PlayableHandle zero{nullptr, 0};
    EXPECT_EQ(null.m_Version, 10);
    EXPECT_EQ(PP::PlayableOutputHandle::get_Null().m_Version, INT32_MAX);
    EXPECT_FALSE(PP::PlayableHandle::op_Equality(null, zero));
    EXPECT_TRUE(PP::PlayableHandle::op_Inequality(null, zero));
    EXPECT_TRUE(PP::PlayableHandle::CompareVersion(null, PP::PlayableHandle::get_Null()));
    EXPECT_TRUE(PP::PlayableHandle::op_Equality(PP::Playable::get_Null().GetHandle(), null));
    EXPECT_TRUE(PP::PlayableOutputHandle::CompareVersion(PP::PlayableOutput::get_Null().GetHandle(),
                                                         PP::PlayableOutputHandle::get_Null()));

    int anchor = 0;
    void* pointer = &anchor;
    PP::PlayableHandle handle{pointer, 7};
    const PP::PlayableOutputHandle output{pointer, 7};
    struct EqualsCase
    {
        const char* what;
        Ref<System::Object> other;
        bool equal;
    };
    const EqualsCase equalsCases[] = {
        {"same bits boxed", Boxed(handle), true},
        {"other version", Boxed(PP::PlayableHandle{pointer, 8}), false},
        {"other pointer", Boxed(PP::PlayableHandle{&handle, 7}), false},
        {"an output handle of the same bits", Boxed(output), false},
        {"null", nullptr, false},
    };
    for (const EqualsCase& c : equalsCases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(handle.Equals(c.other), c.equal);
    }
    PP::PlayableOutputHandle outputCopy = output;
    EXPECT_TRUE(outputCopy.Equals(Boxed(output)));
    EXPECT_FALSE(outputCopy.Equals(Boxed(handle)));

    const uint64_t bits = reinterpret_cast<uintptr_t>(pointer);
    const int32_t pointerHash = static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
    EXPECT_EQ(handle.GetHashCode(), pointerHash ^ 7);
    EXPECT_EQ(outputCopy.GetHashCode(), pointerHash ^ 7);
    PP::PlayableHandle nullCopy = null;
    EXPECT_EQ(nullCopy.GetHashCode(), 10);
}

TEST(ManagedPlayableGraphs, GraphAndOutputChecksAndScriptOutputs)
{
    Graph graph;
    Graph gone;
    const PP::PlayableGraph staleGraph = gone.managed;
    gone.Destroy();

    struct GraphCase
    {
        const char* what;
        PP::PlayableGraph graph;
        const char* type;
        const char* message;
    };
    const GraphCase graphCases[] = {
        {"never created", {nullptr, 0}, "System.InvalidOperationException",
         "This PlayableGraph is invalid. To create a valid PlayableGraph, please use the CreateGraph method."},
        {"null", {nullptr, 10}, "System.NullReferenceException",
         "This PlayableGraph is null. Call IsValid() on PlayableGraphs to verify that they are valid before "
         "calling methods on them."},
        {"destroyed", staleGraph, "System.InvalidOperationException",
         "This PlayableGraph is invalid. It may have been deleted."},
    };
    for (const GraphCase& c : graphCases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& call : {std::function<void()>([&] { PP::PlayableGraph(c.graph).CreatePlayableHandle(); }),
                                 std::function<void()>([&] { PP::Playable::Create(c.graph, 2); }),
                                 std::function<void()>([&] { PP::ScriptPlayableOutput::Create(c.graph, Text("o")); })})
        {
            const Raised raised = RaisedBy(call);
            EXPECT_EQ(raised.type, c.type);
            EXPECT_EQ(raised.message, c.message);
        }
    }

    // Made on the live graph: a playable with its inputs, a script output of its own type.
    const PP::Playable playable = PP::Playable::Create(graph.managed, 3);
    PP::PlayableHandle made = playable.GetHandle();
    EXPECT_TRUE(made.IsValid());
    EXPECT_EQ(made.GetInputCount(), 3);
    EXPECT_TRUE(playable.Equals(PP::Playable::New(made)));
    EXPECT_FALSE(playable.Equals(PP::Playable::get_Null()));

    const PP::ScriptPlayableOutput output = PP::ScriptPlayableOutput::Create(graph.managed, Text("scripted"));
    PP::PlayableOutputHandle outputHandle = output.GetHandle();
    EXPECT_TRUE(outputHandle.IsValid());
    EXPECT_TRUE(outputHandle.IsPlayableOutputOfType<PP::ScriptPlayableOutput>());
    EXPECT_EQ(graph.engine->GetOutputCount(), 1u);
    const PP::PlayableOutput general = output.op_Implicit();
    EXPECT_TRUE(general.Equals(PP::PlayableOutput::New(outputHandle)));
    EXPECT_TRUE(PP::ScriptPlayableOutput::op_Explicit(general).Equals(output));

    // The checking constructor: another output type raises, invalid handles are kept untested.
    ::AnimationPlayableOutput* animation = graph.engine->CreateOutput<::AnimationPlayableOutput>("animation");
    const PP::PlayableOutputHandle animationHandle = As<PP::PlayableOutputHandle>(animation->GetHandle());
    EXPECT_EQ(RaisedBy([&] { PP::ScriptPlayableOutput::New(animationHandle); }).type, "System.InvalidCastException");
    EXPECT_EQ(RaisedBy([&] { PP::ScriptPlayableOutput::op_Explicit(PP::PlayableOutput::New(animationHandle)); }).type,
              "System.InvalidCastException");

    struct OutputCase
    {
        const char* what;
        PP::PlayableOutputHandle handle;
        const char* type;
        const char* message;
    };
    const OutputCase outputCases[] = {
        {"never created", {nullptr, 0}, "System.InvalidOperationException",
         "This PlayableOutput is invalid. To create a valid PlayableOutput, please use the "
         "PlayableGraph.CreateOutput method."},
        {"null", PP::PlayableOutputHandle::get_Null(), "System.NullReferenceException",
         "This PlayableOutput is null. Call IsValid() on PlayableOutputs to verify that they are valid before "
         "calling methods on them."},
        {"stale", {outputHandle.m_Handle, outputHandle.m_Version + 1}, "System.InvalidOperationException",
         "This PlayableOutput is invalid. It may have been deleted."},
    };
    for (const OutputCase& c : outputCases)
    {
        SCOPED_TRACE(c.what);
        const PP::ScriptPlayableOutput kept = PP::ScriptPlayableOutput::New(c.handle);
        EXPECT_TRUE(PP::PlayableOutputHandle::CompareVersion(kept.GetHandle(), c.handle));
        PP::PlayableOutputHandle handle = c.handle;
        EXPECT_FALSE(handle.IsValid());
        const Raised raised = RaisedBy([&] { handle.GetPlayableOutputType(); });
        EXPECT_EQ(raised.type, c.type);
        EXPECT_EQ(raised.message, c.message);
    }
    EXPECT_TRUE(PP::PlayableOutputHandle::CompareVersion(PP::ScriptPlayableOutput::get_Null().GetHandle(),
                                                         PP::PlayableOutputHandle::get_Null()));

    // Destroying the graph leaves every handle made before stale, untouched.
    graph.Destroy();
    EXPECT_FALSE(made.IsValid());
    EXPECT_FALSE(outputHandle.IsValid());
    EXPECT_EQ(RaisedBy([&] { made.GetInputCount(); }).message, kPlayableDeleted);
}

// An asset of a game's own: its playable is a fresh one on the graph it is given.
class CountingAsset : public PP::PlayableAsset
{
    PLIMO_CLASS(CountingAsset, PP::PlayableAsset)
public:
    PP::Playable CreatePlayable(PP::PlayableGraph graph, Ref<PlimoEngine::GameObject>) override
    {
        return PP::Playable::Create(graph, 4);
    }
};

TEST(ManagedPlayableAssets, EngineEntryPointsWriteThePlayableAndTheDuration)
{
    Graph graph;
    PP::PlayableHandle written{reinterpret_cast<void*>(1), 1};
    PP::PlayableAsset::Internal_CreatePlayable(nullptr, graph.managed, nullptr, &written);
    EXPECT_TRUE(PP::PlayableHandle::CompareVersion(written, PP::PlayableHandle::get_Null()));

    Ref<CountingAsset> asset = PlimoEngine::ScriptableObject::CreateInstance<CountingAsset>();
    ASSERT_TRUE(asset);
    PP::PlayableAsset::Internal_CreatePlayable(asset, graph.managed, nullptr, &written);
    EXPECT_TRUE(written.IsValid());
    EXPECT_EQ(written.GetInputCount(), 4);

    double duration = 0.0;
    PP::PlayableAsset::Internal_GetPlayableAssetDuration(asset, &duration);
    EXPECT_TRUE(std::isinf(duration) && duration > 0.0);
    EXPECT_EQ(RaisedBy([&] { PP::PlayableAsset::Internal_GetPlayableAssetDuration(nullptr, &duration); }).type,
              "System.NullReferenceException");

    // A destroyed asset counts as none.
    DestroyImmediate(asset->GetNativeObject());
    written = {reinterpret_cast<void*>(1), 1};
    PP::PlayableAsset::Internal_CreatePlayable(asset, graph.managed, nullptr, &written);
    EXPECT_TRUE(PP::PlayableHandle::CompareVersion(written, PP::PlayableHandle::get_Null()));
}
} // namespace PlayableInterfaceTests

PLIMO_DESCRIBE(PlayableInterfaceTests::CountingAsset, kBindingTestImage, "BindingTests",
               "CountingAsset")
{
}
