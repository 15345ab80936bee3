/*
 * Tests the managed view of playables against the engine graph beneath it: handles, graphs,
 * outputs, assets, and the animation, audio and controller wrappers. Most cases are table rows
 * that run a call and compare the value or the exception it raises. Graph pairs an engine graph
 * with the managed value naming it, and Checked turns an exception into comparable text. Some
 * engine calls are replaced for the whole process by functions that forward to the original; these
 * must be installed before the first use of the call, and the global switches steering them must
 * be reset after use.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Animation/AnimationPlayables.h"
#include "Managed/PlimoEngine/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Managed/PlimoEngine/Audio/AudioPlayables.h"
#include "Platform/Brenic/ClassLibrary/Marshal.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Core/Testing/LogCapture.h"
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
#include <limits>
#include <vector>
#include <string>

// Playable handles, graphs and outputs as scripts hold them, on the engine's own graph: handles go stale
// when their node is released or their graph destroyed.

using brenic::Ref;
namespace PP = PlimoEngine::Playables;

namespace PlayableCreationFailureTests
{

// Creation fails in the engine only when memory runs out: stand-ins answer false while a case asks
// for it and forward to the engine's own call otherwise. Each call site keeps the function it resolved
// first, so every case of this file installs them before it makes anything.
bool g_FailCreation = false;

// Id keeps the instantiations apart. Ids 0 and 4 have the same parameter types, so without it they
// would share one engine pointer, and the second Install would return early and leave its call
// unreplaced.
template <int Id, typename... A>
struct FailingCreate
{
    static inline bool (*engine)(A...) = nullptr;
    // On a forced failure it returns false without touching the arguments, so the handle that the
    // caller passed for the result keeps the value it had.
    static bool Call(A... arguments) { return g_FailCreation ? false : engine(arguments...); }
    static void Install(const char* signature)
    {
        // The replacement stays for the whole process while each test calls Install again.
        // Resolving a second time would find Call itself, which would then forward to itself
        // without end.
        if (engine != nullptr)
            return;
        engine = reinterpret_cast<bool (*)(A...)>(brenic::ResolveInternalCall(signature));
        // A failed lookup leaves the function here, before anything is registered. The assertion
        // needs a function returning void, which Install is.
        ASSERT_NE(engine, nullptr) << signature;
        brenic::AddInternalCall(signature, &Call);
    }
};

// The three parameter types that recur in the signatures below, kept as string literals so that
// they join with the neighbouring ones.
#define GRAPH "PlimoEngine.Playables.PlayableGraph&"
#define HANDLE "PlimoEngine.Playables.PlayableHandle&"
#define OUTPUT "PlimoEngine.Playables.PlayableOutputHandle&"
// Each signature has to match the registered text character for character, and the template
// arguments must follow its parameter list, because the found address is cast without a check.
// By-reference parameters become pointers, System.Int32 becomes int32_t and System.Boolean becomes
// bool. A new entry needs an Id of its own.
void InstallFailingCreates()
{
    using G = ::PlayableGraphHandle*;
    using H = ::PlayableHandle*;
    using O = ::PlayableOutputHandle*;
    FailingCreate<0, G, H>::Install(
        "PlimoEngine.Playables.PlayableGraph::INTERNAL_CALL_CreatePlayableHandleInternal(" GRAPH "," HANDLE ")");
    FailingCreate<1, G, System::String*, O>::Install(
        "PlimoEngine.Playables.PlayableGraph::INTERNAL_CALL_CreateScriptOutputInternal(" GRAPH ",System.String," OUTPUT
        ")");
    // Managed objects such as the clip arrive as plain System::Object pointers, whatever class the
    // signature names.
    FailingCreate<2, G, System::Object*, H>::Install("PlimoEngine.Animations.AnimationClipPlayable::INTERNAL_CALL_"
                                                     "CreateHandleInternal(" GRAPH ",PlimoEngine.AnimationClip," HANDLE
                                                     ")");
    FailingCreate<3, G, int32_t, bool, H>::Install("PlimoEngine.Animations.AnimationMixerPlayable::INTERNAL_CALL_"
                                                   "CreateHandleInternal(" GRAPH ",System.Int32,System.Boolean," HANDLE
                                                   ")");
    FailingCreate<4, G, H>::Install(
        "PlimoEngine.Animations.AnimationLayerMixerPlayable::INTERNAL_CALL_CreateHandleInternal(" GRAPH "," HANDLE ")");
    FailingCreate<5, G, Vector3f*, Quaternionf*, H>::Install(
        "PlimoEngine.Animations.AnimationOffsetPlayable::INTERNAL_CALL_CreateHandleInternal(" GRAPH
        ",PlimoEngine.Vector3&,PlimoEngine.Quaternion&," HANDLE ")");
    FailingCreate<6, G, System::String*, O>::Install(
        "PlimoEngine.Animations.AnimationPlayableGraphExtensions::INTERNAL_CALL_InternalCreateAnimationOutput(" GRAPH
        ",System.String," OUTPUT ")");
    FailingCreate<7, G, System::Object*, H>::Install(
        "PlimoEngine.Animations.AnimatorControllerPlayable::INTERNAL_CALL_CreateHandleInternal(" GRAPH
        ",PlimoEngine.RuntimeAnimatorController," HANDLE ")");
    FailingCreate<8, G, System::Object*, bool, H>::Install(
        "PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_InternalCreateAudioClipPlayable(" GRAPH
        ",PlimoEngine.AudioClip,System.Boolean," HANDLE ")");
    FailingCreate<9, G, int32_t, bool, H>::Install(
        "PlimoEngine.Audio.AudioMixerPlayable::INTERNAL_CALL_CreateAudioMixerPlayableInternal(" GRAPH
        ",System.Int32,System.Boolean," HANDLE ")");
    // This one is registered under PlimoEngine.Playables, unlike the two audio playables above,
    // which are under PlimoEngine.Audio.
    FailingCreate<10, G, System::String*, O>::Install(
        "PlimoEngine.Playables.AudioPlayableGraphExtensions::INTERNAL_CALL_InternalCreateAudioOutput(" GRAPH
        ",System.String," OUTPUT ")");
}
#undef GRAPH
#undef HANDLE
#undef OUTPUT
} // namespace PlayableCreationFailureTests

namespace PlayableInterfaceTests
{
// The engine tells three kinds of bad handle apart: this text is for one that was never created,
// the next for the null handle and the last for a handle whose node is gone.
const char kPlayableInvalid[] =
    "The playable passed as an argument is invalid. To create a valid playable, please use the appropriate "
    "Create method";
const char kPlayableNull[] = "The playable passed as an argument is null. Call IsValid() on playables to verify "
                             "that they are valid before you use them.";
const char kPlayableDeleted[] = "The playable passed as an argument is invalid. It may have been deleted.";

// Reinterprets an engine handle as its managed twin or the other way round. The assertion guards
// the size only; the order of the fields must agree as well.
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
    // Depends on engine being declared, and so initialised, before it. The value is a plain copy
    // and keeps naming the graph after that has been destroyed, which the stale-handle cases make
    // use of.
    PP::PlayableGraph managed = As<PP::PlayableGraph>(engine->GetHandle());
    ~Graph()
    {
        if (engine != nullptr)
            ::PlayableGraph::Destroy(engine);
    }
    // Ends the graph early; the null pointer then tells the destructor that nothing is left to do.
    void Destroy()
    {
        ::PlayableGraph::Destroy(engine);
        engine = nullptr;
    }
};

// The box carries the class of H along with the bits, and that class is what lets Equals reject
// another handle type with the same content.
template <typename H>
Ref<System::Object> Boxed(const H& value)
{
    return Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<H>(), &value));
}

// What a call raised; the null playable's text is the parameter name of its ArgumentNullException.
template <typename F>
Raised Checked(F call)
{
    // Runs the call and returns what it raised. A call that passes gives an empty Raised, so
    // comparing the type with "" means that no exception came.
    try
    {
        call();
    }
    catch (const brenic::ManagedException& thrown)
    {
        Raised raised = Describe(thrown.exception);
        // For this exception the parameter name replaces the message. The engine's null-playable
        // text travels in that field, and so does a real parameter name such as "mask" or "clips".
        if (raised.type == "System.ArgumentNullException")
            raised.message = Utf8(static_cast<System::ArgumentException*>(thrown.exception)->_paramName.Get());
        return raised;
    }
    return {};
}

// One kind of handle with the result expected from each checked operation; a passing case has
// empty type and message, matching what Checked returns.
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
    PlayableCreationFailureTests::InstallFailingCreates();
    Graph graph;
    const PP::PlayableHandle live = graph.managed.CreatePlayableHandle();
    ::Playable* released = graph.engine->CreatePlayable<::Playable>(kPlayableKindGeneric);
    // The handle has to be copied before the release: it then keeps the old version while the node
    // has moved on, which is what makes it stale.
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
    // Each operation must pass on the live handle and raise the same exception as the others on
    // each bad one. Their order counts too, because the state they leave on the live node is
    // checked after the loop.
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
        // Four handles times ten operations; the index in the trace tells which operation failed.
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
    // The operations set the count to 2 first and then, through the untyped wrapper, to 1, so the
    // last one wins.
    EXPECT_EQ(handle.GetInputCount(), 1);
    EXPECT_EQ(handle.GetPlayState(), PP::PlayState::Playing);
    EXPECT_TRUE(handle.IsPlayableOfType<PP::Playable>());
    // Asking a playable for an output type is answered with false rather than with an exception.
    EXPECT_FALSE(handle.IsPlayableOfType<PP::ScriptPlayableOutput>());
    EXPECT_EQ(handle.GetPlayableType().Get(), brenic::GetTypeObject(brenic::ClassOf<PP::Playable>()));
}

TEST(ManagedPlayableHandles, NullValuesEqualityAndHash)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    const PP::PlayableHandle null = PP::PlayableHandle::get_Null();
    const PP::PlayableHandle zero{nullptr, 0};
    // Both null handles have a null pointer and are told apart from a zeroed one by their version:
    // 10 for playables, the largest int32 for outputs.
    EXPECT_EQ(null.m_Version, 10);
    EXPECT_EQ(PP::PlayableOutputHandle::get_Null().m_Version, INT32_MAX);
    // Equality takes the version into account: both pointers are null, but 10 differs from 0.
    EXPECT_FALSE(PP::PlayableHandle::op_Equality(null, zero));
    EXPECT_TRUE(PP::PlayableHandle::op_Inequality(null, zero));
    EXPECT_TRUE(PP::PlayableHandle::CompareVersion(null, PP::PlayableHandle::get_Null()));
    EXPECT_TRUE(PP::PlayableHandle::op_Equality(PP::Playable::get_Null().GetHandle(), null));
    EXPECT_TRUE(PP::PlayableOutputHandle::CompareVersion(PP::PlayableOutput::get_Null().GetHandle(),
                                                         PP::PlayableOutputHandle::get_Null()));

    // Serves only as an address. Equals and GetHashCode are expected to work from the stored bits,
    // so no playable has to exist behind the handle.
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
    // Each row departs from the handle in one respect: version, pointer, boxed type or no object
    // at all.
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
    // The expected hash folds the pointer's upper half into its lower half and then mixes in the
    // version. For a pointer of 0x100000010 that is 0x10 ^ 0x1 = 0x11, and 0x11 ^ 7 = 0x16.
    // Widening to 64 bits first keeps the shift by 32 defined where pointers are shorter.
    const int32_t pointerHash = static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
    EXPECT_EQ(handle.GetHashCode(), pointerHash ^ 7);
    EXPECT_EQ(outputCopy.GetHashCode(), pointerHash ^ 7);
    PP::PlayableHandle nullCopy = null;
    // The null pointer folds to 0, and 0 ^ 10 leaves the version.
    EXPECT_EQ(nullCopy.GetHashCode(), 10);
}

TEST(ManagedPlayableGraphs, GraphAndOutputChecksAndScriptOutputs)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    Graph graph;
    Graph gone;
    // Copied from a graph that really existed, so it holds a once valid pointer and version and
    // gets the "may have been deleted" text instead of the one for a zeroed value.
    const PP::PlayableGraph staleGraph = gone.managed;
    gone.Destroy();

    struct GraphCase
    {
        const char* what;
        PP::PlayableGraph graph;
        const char* type;
        const char* message;
    };
    // The same three kinds as for playables, but with other exception types: the null graph raises
    // a NullReferenceException, not an ArgumentNullException.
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
        // Three ways to create something on a graph, each expected to raise the graph's own
        // exception, so a bad graph is reported before any playable or output is made.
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
    // Wrappers compare by the handle they hold, so a second wrapper built from the same handle is
    // equal.
    EXPECT_TRUE(playable.Equals(PP::Playable::New(made)));
    EXPECT_FALSE(playable.Equals(PP::Playable::get_Null()));

    const PP::ScriptPlayableOutput output = PP::ScriptPlayableOutput::Create(graph.managed, Text("scripted"));
    PP::PlayableOutputHandle outputHandle = output.GetHandle();
    EXPECT_TRUE(outputHandle.IsValid());
    EXPECT_TRUE(outputHandle.IsPlayableOutputOfType<PP::ScriptPlayableOutput>());
    EXPECT_EQ(graph.engine->GetOutputCount(), 1u);
    // Converting to the general output loses only the static type: the handle is kept, and the
    // explicit conversion back tests the type again.
    const PP::PlayableOutput general = output.op_Implicit();
    EXPECT_TRUE(general.Equals(PP::PlayableOutput::New(outputHandle)));
    EXPECT_TRUE(PP::ScriptPlayableOutput::op_Explicit(general).Equals(output));

    // The checking constructor: another output type raises, invalid handles are kept untested.
    ::AnimationPlayableOutput* animation = graph.engine->CreateOutput<::AnimationPlayableOutput>("animation");
    // Created directly in the engine, so a valid handle of the wrong output type can be passed to
    // the managed constructor.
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
    // The stale row raises the version by one instead of destroying anything, so the live output
    // remains usable for the checks further down.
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
        // Construction from an invalid handle succeeds and keeps it bit for bit; the exception
        // comes only with the first call that needs the engine.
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
    // Uses RaisedBy, not Checked, though either would do here: the message is substituted only for
    // ArgumentNullException, and a deleted playable raises InvalidOperationException.
    EXPECT_EQ(RaisedBy([&] { made.GetInputCount(); }).message, kPlayableDeleted);
}

// An asset of a game's own: its playable is a fresh one on the graph it is given.
class CountingAsset : public PP::PlayableAsset
{
    PLIMO_CLASS(CountingAsset, PP::PlayableAsset)
public:
    PP::Playable CreatePlayable(PP::PlayableGraph graph, Ref<PlimoEngine::GameObject>) override
    {
        // Four inputs serve as a mark: the test recognises by that count that the playable came
        // from this method.
        return PP::Playable::Create(graph, 4);
    }
};

TEST(ManagedPlayableAssets, EngineEntryPointsWriteThePlayableAndTheDuration)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    Graph graph;
    // Filled with a recognisable wrong value, so that the null handle found afterwards must have
    // been written by the call. The pointer is not a real address and is only ever compared or
    // overwritten.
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
    // An asset that does not override its duration reports positive infinity, and the start value
    // of 0.0 shows that it was written.
    EXPECT_TRUE(std::isinf(duration) && duration > 0.0);
    // The two entry points differ on a missing asset: creation answers with the null handle, the
    // duration raises.
    EXPECT_EQ(RaisedBy([&] { PP::PlayableAsset::Internal_GetPlayableAssetDuration(nullptr, &duration); }).type,
              "System.NullReferenceException");

    // A destroyed asset counts as none.
    DestroyImmediate(asset->GetNativeObject());
    // Set to the wrong value again, because the previous call left a valid handle here that would
    // hide a missing write.
    written = {reinterpret_cast<void*>(1), 1};
    PP::PlayableAsset::Internal_CreatePlayable(asset, graph.managed, nullptr, &written);
    EXPECT_TRUE(PP::PlayableHandle::CompareVersion(written, PP::PlayableHandle::get_Null()));
}

// No bindings and an endless default length; the record holds references, so it never converts.
TEST(ManagedPlayableBindings, NoneDefaultDurationAndNoConversion)
{
    // None and DefaultDuration are static members that the class initialisation fills in, so it
    // has to run before they are read directly.
    brenic::EnsureClassInitialized(brenic::ClassOf<PP::PlayableBinding>());
    ASSERT_TRUE(PP::PlayableBinding::None);
    EXPECT_EQ(PP::PlayableBinding::None.GetObject()->GetClass(), brenic::ClassOf<brenic::Array<PP::PlayableBinding>>());
    // An empty array rather than a null one, so a caller can loop over it without a test.
    EXPECT_EQ(PP::PlayableBinding::None->GetLength(), 0);
    EXPECT_TRUE(std::isinf(PP::PlayableBinding::DefaultDuration) && PP::PlayableBinding::DefaultDuration > 0.0);

    PP::PlayableBinding binding{};
    binding.set_streamName(Text("stream"));
    binding.set_sourceBindingType(brenic::TypeObjectOf<PlimoEngine::AudioSource>());
    EXPECT_EQ(binding.get_sourceBindingType().Get(), brenic::TypeObjectOf<PlimoEngine::AudioSource>().Get());
    const Ref<System::Object> boxed = Boxed(binding);
    // Only a target for the refused conversion: StructureToPtr is expected to raise.
    char native[64] = {};
    namespace Interop = System::Runtime::InteropServices;
    // Asking for the size and doing the conversion must fail alike, with the same field named in
    // the message.
    for (const auto& convert :
         {std::function<void()>([] { Interop::Marshal::SizeOf(brenic::TypeObjectOf<PP::PlayableBinding>()); }),
          std::function<void()>([&] { Interop::Marshal::StructureToPtr(boxed, native, false); })})
    {
        const Raised raised = RaisedBy(convert);
        EXPECT_EQ(raised.type, "System.Runtime.InteropServices.MarshalDirectiveException");
        EXPECT_EQ(raised.message, "Cannot marshal field '<sourceBindingType>k__BackingField' of type "
                                  "'PlayableBinding': Reference type field marshaling is not supported.");
    }
}
} // namespace PlayableInterfaceTests

// No method is listed, although the class overrides CreatePlayable; the test expects the engine's
// entry point to reach the override all the same.
PLIMO_DESCRIBE(PlayableInterfaceTests::CountingAsset, kBindingTestImage, "BindingTests",
               "CountingAsset")
{
}

namespace AnimationPlayableInterfaceTests
{
using PlayableInterfaceTests::Checked;
using PlayableInterfaceTests::Graph;
namespace PA = PlimoEngine::Animations;

// One case per wrapper: how it is made on a graph and one operation that reaches the engine.
struct WrapperCase
{
    const char* name;
    // Returns the bare handle, so wrappers of different types can sit in one table.
    std::function<PP::PlayableHandle(PP::PlayableGraph)> create;
    // Builds the wrapper from the handle first, which tests the type, and then makes a call that
    // needs a live node. A wrong type therefore fails before the engine is asked.
    std::function<void(PP::PlayableHandle)> operate;
    std::function<bool(PP::PlayableHandle)> isOwnType;
};

// The test below uses positions in this table: 0 is the clip, 1 the mixer, 2 the layer mixer and 3
// the offset. New entries belong at the end.
const WrapperCase kWrappers[] = {
    {"clip", [](PP::PlayableGraph g) { return PA::AnimationClipPlayable::Create(g, nullptr).GetHandle(); },
     [](PP::PlayableHandle h) { PA::AnimationClipPlayable::New(h).SetApplyFootIK(true); },
     [](PP::PlayableHandle h) { return h.IsPlayableOfType<PA::AnimationClipPlayable>(); }},
    {"mixer", [](PP::PlayableGraph g) { return PA::AnimationMixerPlayable::Create(g, 2, true).GetHandle(); },
     [](PP::PlayableHandle h) { PP::PlayableExtensions::SetInputCount(PA::AnimationMixerPlayable::New(h), 1); },
     [](PP::PlayableHandle h) { return h.IsPlayableOfType<PA::AnimationMixerPlayable>(); }},
    {"layer mixer", [](PP::PlayableGraph g) { return PA::AnimationLayerMixerPlayable::Create(g, 2).GetHandle(); },
     [](PP::PlayableHandle h) { PA::AnimationLayerMixerPlayable::New(h).IsLayerAdditive(0); },
     [](PP::PlayableHandle h) { return h.IsPlayableOfType<PA::AnimationLayerMixerPlayable>(); }},
    {"offset",
     [](PP::PlayableGraph g)
     {
         return PA::AnimationOffsetPlayable::Create(g, PlimoEngine::Vector3::New(1, 2, 3),
                                                    PlimoEngine::Quaternion{0, 0, 0, 1}, 1)
             .GetHandle();
     },
     [](PP::PlayableHandle h) { PA::AnimationOffsetPlayable::New(h).GetPosition(); },
     [](PP::PlayableHandle h) { return h.IsPlayableOfType<PA::AnimationOffsetPlayable>(); }},
};

TEST(ManagedAnimationPlayables, EachWrapperIsMadeTypedAndCheckedByTheEngine)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    Graph graph;
    PP::PlayableHandle made[std::size(kWrappers)];
    // All of them are made before any is checked, because the next loop compares each with the
    // others.
    for (size_t i = 0; i < std::size(kWrappers); ++i)
    {
        made[i] = kWrappers[i].create(graph.managed);
        EXPECT_TRUE(made[i].IsValid()) << kWrappers[i].name;
    }
    for (size_t i = 0; i < std::size(kWrappers); ++i)
    {
        SCOPED_TRACE(kWrappers[i].name);
        // Its own type, no other wrapper's; a valid handle of another type is refused by the constructor.
        for (size_t j = 0; j < std::size(kWrappers); ++j)
            EXPECT_EQ(kWrappers[i].isOwnType(made[j]), i == j) << kWrappers[j].name;
        // Picks the next wrapper's playable and wraps around at the end: for the offset at index 3
        // that is (3 + 1) % 4 = 0, the clip.
        const PP::PlayableHandle other = made[(i + 1) % std::size(kWrappers)];
        EXPECT_EQ(Checked([&] { kWrappers[i].operate(other); }).type, "System.InvalidCastException");
        // This also changes the nodes: the clip gets its foot IK turned on and the mixer its input
        // count set to 1. The checks after the loop rely on both.
        EXPECT_EQ(Checked([&] { kWrappers[i].operate(made[i]); }).type, "");

        // Invalid handles are stored untested and fail in the engine with its texts.
        const struct
        {
            PP::PlayableHandle handle;
            const char* type;
            const char* message;
        } invalid[] = {
            {{nullptr, 0}, "System.ArgumentException", PlayableInterfaceTests::kPlayableInvalid},
            {PP::PlayableHandle::get_Null(), "System.ArgumentNullException", PlayableInterfaceTests::kPlayableNull},
            {{made[i].m_Handle, made[i].m_Version + 1}, "System.InvalidOperationException",
             PlayableInterfaceTests::kPlayableDeleted},
        };
        // The constructor lets these handles through, so the exception expected here is the
        // engine's and not an InvalidCastException.
        for (const auto& c : invalid)
        {
            const Raised raised = Checked([&] { kWrappers[i].operate(c.handle); });
            EXPECT_EQ(raised.type, c.type);
            EXPECT_EQ(raised.message, c.message);
        }
    }

    // The mixers and the offset set their input count once more after the engine made them.
    EXPECT_EQ(made[1].GetInputCount(), 1);
    // Unlike the mixer, whose operation cut its inputs from 2 to 1, the layer mixer was only
    // queried and still has the 2 it was made with.
    EXPECT_EQ(made[2].GetInputCount(), 2);
    EXPECT_EQ(made[3].GetInputCount(), 1);

    const PA::AnimationOffsetPlayable offset = PA::AnimationOffsetPlayable::New(made[3]);
    // A second wrapper around the same node, not a second playable: what is set through it changes
    // the offset node itself.
    PA::AnimationOffsetPlayable copy = offset;
    EXPECT_TRUE(offset.Equals(PA::AnimationOffsetPlayable::New(made[3])));
    EXPECT_FALSE(offset.Equals(PA::AnimationOffsetPlayable::get_Null()));
    // The 2 is the middle component of the position (1, 2, 3) that the table's create function
    // passed.
    EXPECT_EQ(copy.GetPosition().y, 2.0f);
    copy.SetPosition(PlimoEngine::Vector3::New(4, 5, 6));
    copy.SetRotation(PlimoEngine::Quaternion{0, 1, 0, 0});
    EXPECT_EQ(copy.GetPosition().z, 6.0f);
    EXPECT_EQ(copy.GetRotation().y, 1.0f);
    const PP::Playable general = offset.op_Implicit();
    EXPECT_TRUE(PA::AnimationOffsetPlayable::op_Explicit(general).Equals(offset));
    // The general wrapper takes a playable of any type, so the test of the type happens on the way
    // back to a concrete one.
    EXPECT_EQ(Checked([&] { PA::AnimationLayerMixerPlayable::op_Explicit(general); }).type,
              "System.InvalidCastException");
    EXPECT_TRUE(PP::PlayableHandle::CompareVersion(PA::AnimationLayerMixerPlayable::get_Null().GetHandle(),
                                                   PP::PlayableHandle::get_Null()));

    PA::AnimationClipPlayable clip = PA::AnimationClipPlayable::New(made[0]);
    EXPECT_FALSE(clip.GetAnimationClip());
    // True because the clip's operation switched it on in the loop above.
    EXPECT_TRUE(clip.GetApplyFootIK());
    clip.SetRemoveStartOffset(false);
    EXPECT_FALSE(clip.GetRemoveStartOffset());

    // Stale once their graph is gone.
    graph.Destroy();
    for (size_t i = 0; i < std::size(kWrappers); ++i)
        EXPECT_EQ(Checked([&] { kWrappers[i].operate(made[i]); }).message, PlayableInterfaceTests::kPlayableDeleted);
}

TEST(ManagedAnimationPlayables, LayerChecksReadTheInputCountAndReportTheIndexBeforeTheMask)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    Graph graph;
    // A mixer without inputs has no valid layer at all, so even index 0 has to be refused.
    PA::AnimationLayerMixerPlayable none = PA::AnimationLayerMixerPlayable::Create(graph.managed, 0);
    PA::AnimationLayerMixerPlayable two = PA::AnimationLayerMixerPlayable::Create(graph.managed, 2);
    Ref<PlimoEngine::AvatarMask> noMask = nullptr;

    struct LayerCase
    {
        const char* what;
        std::function<void()> call;
        const char* type;
        const char* text; // the message, or the parameter name of ArgumentNullException
    };
    // The upper bound in the message is the input count minus one, which gives "0 to -1" for no
    // inputs. The index is unsigned, so the largest value appears as 4294967295 and not as -1.
    // Where both arguments are wrong, the index is the one reported.
    const LayerCase cases[] = {
        {"no inputs", [&] { none.IsLayerAdditive(0); }, "System.ArgumentOutOfRangeException",
         "layerIndex 0 must be in the range of 0 to -1."},
        {"the count", [&] { two.IsLayerAdditive(2); }, "System.ArgumentOutOfRangeException",
         "layerIndex 2 must be in the range of 0 to 1."},
        {"one below the count", [&] { two.SetLayerAdditive(1, true); }, "", ""},
        {"largest unsigned", [&] { two.SetLayerAdditive(UINT32_MAX, true); }, "System.ArgumentOutOfRangeException",
         "layerIndex 4294967295 must be in the range of 0 to 1."},
        {"index and mask both wrong", [&] { two.SetLayerMaskFromAvatarMask(5, noMask); },
         "System.ArgumentOutOfRangeException", "layerIndex 5 must be in the range of 0 to 1."},
        {"mask null", [&] { two.SetLayerMaskFromAvatarMask(0, noMask); }, "System.ArgumentNullException", "mask"},
    };
    for (const LayerCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Raised raised = Checked(c.call);
        EXPECT_EQ(raised.type, c.type);
        // Compared as a beginning only, since this exception's message may go on after the text.
        // The other cases must match in full.
        if (raised.type == "System.ArgumentOutOfRangeException")
        {
            EXPECT_EQ(raised.message.find(c.text), 0u) << raised.message;
        }
        else
        {
            EXPECT_EQ(raised.message, c.text);
        }
    }
    // The one accepted change reached layer 1, and layer 0 shows that neither it nor the refused
    // calls touched another layer.
    EXPECT_TRUE(two.IsLayerAdditive(1));
    EXPECT_FALSE(two.IsLayerAdditive(0));
}

TEST(ManagedAnimationPlayables, TheOutputIsMadeWithItsTarget)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    Graph graph;
    // Creating an output without a target is allowed, and GetTarget then answers none.
    PA::AnimationPlayableOutput output = PA::AnimationPlayableOutput::Create(graph.managed, Text("pose"), nullptr);
    PP::PlayableOutputHandle handle = output.GetHandle();
    EXPECT_TRUE(handle.IsValid());
    EXPECT_TRUE(handle.IsPlayableOutputOfType<PA::AnimationPlayableOutput>());
    EXPECT_FALSE(handle.IsPlayableOutputOfType<PP::ScriptPlayableOutput>());
    EXPECT_FALSE(output.GetTarget());
    EXPECT_TRUE(PP::PlayableOutputHandle::CompareVersion(PA::AnimationPlayableOutput::get_Null().GetHandle(),
                                                         PP::PlayableOutputHandle::get_Null()));
    const PP::ScriptPlayableOutput script = PP::ScriptPlayableOutput::Create(graph.managed, Text("script"));
    // Both outputs are on the same graph and valid, so the type alone is the reason for the
    // refusal.
    EXPECT_EQ(Checked([&] { PA::AnimationPlayableOutput::op_Explicit(script.op_Implicit()); }).type,
              "System.InvalidCastException");
    EXPECT_TRUE(PA::AnimationPlayableOutput::op_Explicit(output.op_Implicit()).Equals(output));
}
} // namespace AnimationPlayableInterfaceTests

namespace AudioPlayableInterfaceTests
{
using PlayableInterfaceTests::Checked;
using PlayableInterfaceTests::Graph;
namespace PAu = PlimoEngine::Audio;

// Used both to find the engine's function and to replace it, so the two steps cannot drift apart
// in spelling.
const char kIsPlaying[] =
    "PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_GetIsPlayingInternal(PlimoEngine.Playables.PlayableHandle&)";

// Whether a clip plays is the audio system's answer, and it is off here: the cases say it in its place.
// Every other caller is forwarded to the engine's own call.
bool (*g_EngineIsPlaying)(::PlayableHandle*) = nullptr;
// 1 answers playing and 0 not playing. The replacement stays installed after a test, so this must
// go back to -1 or later tests get the forced answer.
int g_Playing = -1; // -1: ask the engine
bool IsPlayingStandIn(::PlayableHandle* handle)
{
    // Called even when its answer is going to be discarded: with a stale handle it raises, as the
    // delay calls on a destroyed graph expect.
    const bool engine = g_EngineIsPlaying(handle); // keeps the handle check
    return g_Playing < 0 ? engine : g_Playing == 1;
}

void StandInForIsPlaying()
{
    // Installing twice would store the replacement as the engine's function, and it would then
    // call itself.
    if (g_EngineIsPlaying != nullptr)
        return;
    g_EngineIsPlaying = reinterpret_cast<bool (*)(::PlayableHandle*)>(brenic::ResolveInternalCall(kIsPlaying));
    ASSERT_NE(g_EngineIsPlaying, nullptr);
    brenic::AddInternalCall(kIsPlaying, &IsPlayingStandIn);
}

TEST(ManagedAudioPlayables, StartAndPauseDelaysWhilePlayingOrNot)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    StandInForIsPlaying();
    Graph graph;
    // One delay change from current to next, tried on both delays. The same numbers can give
    // different results, since a start delay at most warns while a pause delay can be refused.
    struct DelayCase
    {
        bool playing;
        double current;
        double next;
        bool startWarns;
        bool pauseRaises;
    };
    // A clip that is not playing accepts any change here. While it plays, 0.04 causes an objection
    // both as the old and as the new value, whereas 0.05 and 0.1 do not. An old value of exactly 0
    // is no obstacle; 0.000005 passes as zero for the start delay but not for the pause delay,
    // which the row going from 0.000005 to 0.1 shows.
    const DelayCase cases[] = {
        {false, 0.0, 0.04, false, false},      {false, 0.04, 0.01, false, false},
        {true, 0.0, 0.04, true, true},         {true, 0.0, 0.1, false, false},
        {true, 0.000005, 0.1, false, true},    {true, 0.04, 0.1, true, true},
        {true, 0.05, 0.05, false, false},      {true, 0.000005, 0.04, true, true},
    };
    for (const DelayCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "playing " << c.playing << " current " << c.current << " next " << c.next);
        // A new playable for each row, so no delay or play state is carried over from the row
        // before.
        PAu::AudioClipPlayable clip = PAu::AudioClipPlayable::Create(graph.managed, nullptr, false);
        g_Playing = -1;
        // New playables play; the current delays are set while paused.
        const Raised setUp = Checked([&] {
            clip.GetHandle().SetPlayState(PP::PlayState::Paused);
            clip.SetStartDelay(c.current);
            clip.SetPauseDelay(c.current);
        });
        // Stops here if the starting delays could not be set, because the row would then test a
        // change from a different value.
        ASSERT_EQ(setUp.type, "") << setUp.message;
        PP::PlayableHandle handle = clip.GetHandle();
        handle.SetPlayState(c.playing ? PP::PlayState::Playing : PP::PlayState::Paused);
        // Forced only now: with a playing answer during the preparation, setting the small current
        // delays would itself have been objected to.
        g_Playing = c.playing ? 1 : 0;
        {
            // Covers the start delay call alone, so that a log entry can only stem from it.
            LogCapture capture;
            clip.SetStartDelay(c.next);
            const std::vector<LogCapture::Entry> entries = capture.Entries();
            EXPECT_EQ(!entries.empty(), c.startWarns);
            if (c.startWarns && !entries.empty())
            {
                EXPECT_NE(entries[0].message.find("current start delay is "), std::string::npos) << entries[0].message;
            }
        }
        // The warning does not prevent the change: the new start delay is stored either way.
        EXPECT_EQ(clip.GetStartDelay(), c.next);
        const Raised raised = Checked([&] { clip.SetPauseDelay(c.next); });
        EXPECT_EQ(raised.type, c.pauseRaises ? "System.ArgumentException" : "");
        // A refused pause delay leaves the earlier value in place, in contrast to the start delay.
        EXPECT_EQ(clip.GetPauseDelay(), c.pauseRaises ? c.current : c.next);
        if (c.pauseRaises)
        {
            EXPECT_NE(raised.message.find("current pause delay is "), std::string::npos) << raised.message;
        }
    }
    // Returns the decision to the engine, as the seek test uses the same replacement.
    g_Playing = -1;
}

// The managed type test goes through the engine's playable: audio playables answer to their own class
// and to Playable; an animation playable and a plain one only to the class they are.
TEST(ManagedAudioPlayables, AudioPlayablesAreOfTheirOwnTypeAndOfPlayable)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    Graph graph;
    const PP::PlayableHandle clip = PAu::AudioClipPlayable::Create(graph.managed, nullptr, false).GetHandle();
    const PP::PlayableHandle mixer = PAu::AudioMixerPlayable::Create(graph.managed, 2, false).GetHandle();
    const PP::PlayableHandle animation =
        PlimoEngine::Animations::AnimationClipPlayable::Create(graph.managed, nullptr).GetHandle();
    const PP::PlayableHandle plain = PP::Playable::Create(graph.managed, 0).GetHandle();
    const struct
    {
        const char* what;
        PP::PlayableHandle handle;
        // The answers expected for the three playable types; the output type tested at the end of
        // the loop is false for each row and so has no column.
        bool isPlayable, isClip, isMixer;
    } cases[] = {{"clip", clip, true, true, false},
                 {"mixer", mixer, true, false, true},
                 {"animation clip", animation, false, false, false},
                 {"plain", plain, true, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PP::PlayableHandle handle = c.handle;
        EXPECT_EQ(handle.IsPlayableOfType<PP::Playable>(), c.isPlayable);
        EXPECT_EQ(handle.IsPlayableOfType<PAu::AudioClipPlayable>(), c.isClip);
        EXPECT_EQ(handle.IsPlayableOfType<PAu::AudioMixerPlayable>(), c.isMixer);
        // An output type matches no playable, whichever kind it is.
        EXPECT_FALSE(handle.IsPlayableOfType<PP::ScriptPlayableOutput>());
    }
}

TEST(ManagedAudioPlayables, SeekCreateAndTheOutput)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    StandInForIsPlaying();
    Graph graph;
    // The arguments of a seek and the two values derived from them; start time and start delay are
    // expected back unchanged.
    struct SeekCase
    {
        double startTime, startDelay, duration;
        double wantDuration, wantPause;
    };
    // A duration of zero or less means no end: the largest double as duration and no pause delay.
    // Otherwise both ends are shifted by their start: 1.0 + 2.0 = 3.0 for the duration and 0.5 +
    // 2.0 = 2.5 for the pause delay.
    const SeekCase seeks[] = {
        {1.0, 0.5, 0.0, std::numeric_limits<double>::max(), 0.0},
        {1.0, 0.5, -2.0, std::numeric_limits<double>::max(), 0.0},
        {1.0, 0.5, 2.0, 3.0, 2.5},
    };
    for (const SeekCase& c : seeks)
    {
        SCOPED_TRACE(c.duration);
        PAu::AudioClipPlayable clip = PAu::AudioClipPlayable::Create(graph.managed, nullptr, true);
        ::Playable* node = graph.engine->GetPlayable(graph.engine->GetPlayableCount() - 1);
        // The node is the last in the engine's list because it was just created. Its duration is
        // read now, as the seek is about to overwrite it.
        const double defaultDuration = node->GetDuration();
        clip.Seek(c.startTime, c.startDelay, c.duration);
        EXPECT_EQ(node->GetDuration(), c.wantDuration);
        EXPECT_EQ(clip.GetPauseDelay(), c.wantPause);
        EXPECT_EQ(clip.GetStartDelay(), c.startDelay);
        EXPECT_EQ(node->GetTime(), c.startTime);
        // A seek leaves the clip playing.
        EXPECT_EQ(clip.GetHandle().GetPlayState(), PP::PlayState::Playing);
        EXPECT_TRUE(clip.GetLooped());
        EXPECT_FALSE(clip.GetClip());
        // Without a clip the engine's default duration stayed until the seek.
        PP::Playable::Create(graph.managed, 0);
        // The plain playable made on the line above is now the last in the list, so the two
        // default durations are compared without naming a number.
        EXPECT_EQ(defaultDuration, graph.engine->GetPlayable(graph.engine->GetPlayableCount() - 1)->GetDuration());
    }

    // A live clip gives the playable its length.
    ::AudioClip& clip = *static_cast<::AudioClip*>(
        Object::CreateObjectOfType(::AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
    // 2.5 can be represented exactly both as float and as double, so the comparison with the
    // playable's duration can be exact.
    clip.SetLength(2.5f);
    Ref<PlimoEngine::AudioClip> managedClip = Ref<PlimoEngine::AudioClip>::FromObject(Wrapper(&clip));
    PAu::AudioClipPlayable withClip = PAu::AudioClipPlayable::Create(graph.managed, managedClip, false);
    EXPECT_EQ(graph.engine->GetPlayable(graph.engine->GetPlayableCount() - 1)->GetDuration(), 2.5);
    // Compares object identity: the playable gives back the very managed object it was created
    // with.
    EXPECT_EQ(withClip.GetClip().Get(), managedClip.Get());
    PP::PlayableHandle clipHandle = withClip.GetHandle();
    EXPECT_TRUE(PAu::AudioClipPlayable::ValidateType(clipHandle));
    EXPECT_TRUE(clipHandle.IsPlayableOfType<PAu::AudioClipPlayable>());

    PAu::AudioMixerPlayable mixer = PAu::AudioMixerPlayable::Create(graph.managed, 3, true);
    PP::PlayableHandle mixerHandle = mixer.GetHandle();
    EXPECT_EQ(mixerHandle.GetInputCount(), 3);
    EXPECT_TRUE(mixer.GetAutoNormalize());
    EXPECT_TRUE(mixerHandle.IsPlayableOfType<PAu::AudioMixerPlayable>());
    EXPECT_FALSE(PAu::AudioClipPlayable::ValidateType(mixerHandle));
    // The handle is valid and belongs to an audio playable, yet the constructor accepts only its
    // own type.
    EXPECT_EQ(Checked([&] { PAu::AudioClipPlayable::New(mixerHandle); }).type, "System.InvalidCastException");
    EXPECT_EQ(Checked([&] { PAu::AudioMixerPlayable::op_Explicit(withClip.op_Implicit()); }).type,
              "System.InvalidCastException");
    EXPECT_TRUE(PAu::AudioMixerPlayable::op_Explicit(mixer.op_Implicit()).Equals(mixer));

    PAu::AudioPlayableOutput output = PAu::AudioPlayableOutput::Create(graph.managed, Text("sound"), nullptr);
    PP::PlayableOutputHandle outputHandle = output.GetHandle();
    EXPECT_TRUE(outputHandle.IsPlayableOutputOfType<PAu::AudioPlayableOutput>());
    EXPECT_FALSE(output.GetTarget());
    EXPECT_TRUE(PP::PlayableOutputHandle::CompareVersion(PAu::AudioPlayableOutput::get_Null().GetHandle(),
                                                         PP::PlayableOutputHandle::get_Null()));

    // Stale after the graph: the delays and the seek fail with the engine's text.
    graph.Destroy();
    // One call per setter and one seek, each expected to notice the dead handle. Seek is used here
    // without a duration, through its two-argument form.
    for (const auto& call : {std::function<void()>([&] { withClip.SetStartDelay(1.0); }),
                             std::function<void()>([&] { withClip.SetPauseDelay(1.0); }),
                             std::function<void()>([&] { withClip.Seek(0.0, 1.0); }),
                             std::function<void()>([&] { mixer.SetAutoNormalize(false); })})
        EXPECT_EQ(Checked(call).message, PlayableInterfaceTests::kPlayableDeleted);
    // Destroyed after the graph, so that the playable never outlives the clip it was given.
    DestroyImmediate(&clip);
}
} // namespace AudioPlayableInterfaceTests

namespace PlayableOutputTargetTests
{
using PlayableInterfaceTests::Checked;
using PlayableInterfaceTests::Graph;
namespace PA = PlimoEngine::Animations;
namespace PAu = PlimoEngine::Audio;

// Both outputs with a target of their own kind on a live game object: made with it, set to another and
// to none, and answering none once the component is gone; the same through every case.
template <typename Output, typename Managed, typename Engine>
void CheckOutputTargets(const char* what)
{
    // Output is the managed output wrapper, Managed the script-side class of its target and Engine
    // the engine's class of the same component. The last two must belong together, since the
    // wrapper object of an Engine is taken as a Managed.
    SCOPED_TRACE(what);
    Graph graph;
    GameObject& first = NewGameObject("first target");
    GameObject& second = NewGameObject("second target");
    // The cast depends on AddComponent being given the type record of the same class.
    Engine& firstTarget = *static_cast<Engine*>(AddComponent(first, Engine::GetClassTypeRecord()));
    Engine& secondTarget = *static_cast<Engine*>(AddComponent(second, Engine::GetClassTypeRecord()));
    const Ref<Managed> firstManaged = Ref<Managed>::FromObject(Wrapper(&firstTarget));
    const Ref<Managed> secondManaged = Ref<Managed>::FromObject(Wrapper(&secondTarget));

    Output output = Output::Create(graph.managed, Text("out"), firstManaged);
    PP::PlayableOutputHandle handle = output.GetHandle();
    ASSERT_TRUE(handle.IsValid());
    EXPECT_TRUE(handle.template IsPlayableOutputOfType<Output>());
    // Identity again: the target read back is the same managed object, not another wrapper for the
    // component.
    EXPECT_EQ(output.GetTarget().Get(), firstManaged.Get());
    output.SetTarget(secondManaged);
    EXPECT_EQ(output.GetTarget().Get(), secondManaged.Get());
    // Passing null clears the target without an exception.
    output.SetTarget(nullptr);
    EXPECT_FALSE(output.GetTarget());

    // Another output of the same graph keeps its own target.
    Output other = Output::Create(graph.managed, Text("other"), firstManaged);
    // Puts the second target back on the first output, so that the two outputs differ and
    // destroying one object can affect only one of them.
    output.SetTarget(secondManaged);
    EXPECT_EQ(other.GetTarget().Get(), firstManaged.Get());

    // Destroying the game object takes its component along. Nobody clears the output, yet it must
    // answer none from then on.
    DestroyImmediate(&second);
    EXPECT_FALSE(output.GetTarget());
    EXPECT_EQ(other.GetTarget().Get(), firstManaged.Get());

    graph.Destroy();
    // The output's target is still alive at this point, so the exception is due to the destroyed
    // graph alone.
    const Raised raised = Checked([&] { other.GetTarget(); });
    EXPECT_EQ(raised.type, "System.InvalidOperationException");
    EXPECT_EQ(raised.message, "This PlayableOutput is invalid. It may have been deleted.");
    EXPECT_EQ(Checked([&] { other.SetTarget(firstManaged); }).message, raised.message);
    // Kept until the end because firstManaged is passed to SetTarget on the line before.
    DestroyImmediate(&first);
}

TEST(ManagedPlayableOutputs, TargetsAreLiveComponentsOfTheirKind)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    // The arguments name the same component twice, as the script class and as the engine class.
    CheckOutputTargets<PAu::AudioPlayableOutput, PlimoEngine::AudioSource, ::AudioSource>("audio");
    CheckOutputTargets<PA::AnimationPlayableOutput, PlimoEngine::Animator, ::Animator>("animation");
}
} // namespace PlayableOutputTargetTests

namespace ControllerPlayableInterfaceTests
{
using PlayableInterfaceTests::Checked;
using PlayableInterfaceTests::Graph;
namespace PA = PlimoEngine::Animations;

// The state changes reach the engine through stand-ins that note the arguments and forward them.
struct StateCall
{
    // Tells the four forms apart by the engine call that was reached, not by the overload that the
    // script used.
    std::string name;
    int32_t hash;
    float duration; // NaN for the play forms
    int32_t layer;
    float time;
};
// Filled by the replacements below; the overload test empties it before each call so that it can
// insist on exactly one entry.
std::vector<StateCall> g_StateCalls;
// The engine's own functions, null until StandInForStateChanges has run. The replacements forward
// through them, so they must be set before a replacement can be called.
void (*g_CrossFade)(::PlayableHandle*, int32_t, float, int32_t, float);
void (*g_CrossFadeFixed)(::PlayableHandle*, int32_t, float, int32_t, float);
void (*g_Play)(::PlayableHandle*, int32_t, int32_t, float);
void (*g_PlayFixed)(::PlayableHandle*, int32_t, int32_t, float);
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Joins the call's name, turned into text by the preprocessor, with the literal parameter list.
// The handle parameter is common to the four calls and therefore built in.
#define CONTROLLER_SIGNATURE(Name, Arguments)                                                                   \
    "PlimoEngine.Animations.AnimatorControllerPlayable::INTERNAL_CALL_" #Name                                   \
    "(PlimoEngine.Playables.PlayableHandle&," Arguments ")"

// F is the plain function type, deduced from both pointers, so an engine pointer and a replacement
// with different parameters do not compile. The pointer comes by reference because it is filled in
// here.
template <typename F>
void StandIn(const char* signature, F*& engine, F* standIn)
{
    // Has to happen before the replacement is registered; afterwards the same signature would lead
    // to the replacement.
    engine = reinterpret_cast<F*>(brenic::ResolveInternalCall(signature));
    ASSERT_NE(engine, nullptr);
    brenic::AddInternalCall(signature, standIn);
}

void StandInForStateChanges()
{
    // Guards the whole set at once. A second round would store the replacements as the engine's
    // functions and make them call themselves.
    static bool done = false;
    if (done)
        return;
    done = true;
    StandIn(CONTROLLER_SIGNATURE(CrossFadeInternal, "System.Int32,System.Single,System.Int32,System.Single"),
            g_CrossFade, +[](::PlayableHandle* h, int32_t hash, float d, int32_t layer, float t)
            {
                // Noted before forwarding, so the entry exists whatever the engine then does with
                // the call. The unary plus on these lambdas turns them into function pointers,
                // which the deduction in StandIn needs.
                g_StateCalls.push_back({"CrossFade", hash, d, layer, t});
                g_CrossFade(h, hash, d, layer, t);
            });
    StandIn(CONTROLLER_SIGNATURE(CrossFadeInFixedTimeInternal, "System.Int32,System.Single,System.Int32,System.Single"),
            g_CrossFadeFixed, +[](::PlayableHandle* h, int32_t hash, float d, int32_t layer, float t)
            {
                g_StateCalls.push_back({"CrossFadeInFixedTime", hash, d, layer, t});
                g_CrossFadeFixed(h, hash, d, layer, t);
            });
    StandIn(CONTROLLER_SIGNATURE(PlayInternal, "System.Int32,System.Int32,System.Single"), g_Play,
            +[](::PlayableHandle* h, int32_t hash, int32_t layer, float t)
            {
                // The play forms have no transition duration; NaN marks that, since no real
                // argument of the cases uses it.
                g_StateCalls.push_back({"Play", hash, kNaN, layer, t});
                g_Play(h, hash, layer, t);
            });
    StandIn(CONTROLLER_SIGNATURE(PlayInFixedTimeInternal, "System.Int32,System.Int32,System.Single"), g_PlayFixed,
            +[](::PlayableHandle* h, int32_t hash, int32_t layer, float t)
            {
                g_StateCalls.push_back({"PlayInFixedTime", hash, kNaN, layer, t});
                g_PlayFixed(h, hash, layer, t);
            });
}
#undef CONTROLLER_SIGNATURE

struct ControllerGraph : Graph
{
    ::AnimatorController& controller = *static_cast<::AnimatorController*>(
        Object::CreateObjectOfType(::AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
    // Starts out empty and is assigned in the constructor body, because the controller has to be
    // filled first.
    PA::AnimatorControllerPlayable playable;
    ControllerGraph()
    {
        controller.AddLayer("Base Layer");
        // Speed starts at 0.5 and Grounded at true. Indices follow the order of adding, so
        // Grounded is parameter 1.
        controller.AddParameter({"Speed", kAnimatorParameterFloat, 0.5f, 0, false});
        controller.AddParameter({"Grounded", kAnimatorParameterBool, 0.0f, 0, true});
        playable = PA::AnimatorControllerPlayable::Create(
            managed, Ref<PlimoEngine::RuntimeAnimatorController>::FromObject(Wrapper(&controller)));
    }
    ~ControllerGraph()
    {
        // The graph has to go before the controller that its playable uses. The base destructor
        // would run only after this body, too late for that; it later finds the pointer null and
        // does nothing.
        Destroy();
        DestroyImmediate(&controller);
    }
};

TEST(ManagedAnimatorControllerPlayable, HandleIsSetOnceAndTypeChecked)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    ControllerGraph graph;
    PP::PlayableHandle handle = graph.playable.GetHandle();
    ASSERT_TRUE(handle.IsValid());
    EXPECT_TRUE(handle.IsPlayableOfType<PA::AnimatorControllerPlayable>());

    // From the null handle (the Null value included) one valid handle is accepted, then none.
    PA::AnimatorControllerPlayable fresh = PA::AnimatorControllerPlayable::get_Null();
    fresh.SetHandle(handle);
    EXPECT_TRUE(fresh.Equals(graph.playable));
    // Refused although it is the same handle: what counts is that a valid one is already stored.
    EXPECT_EQ(Checked([&] { fresh.SetHandle(handle); }).type, "System.InvalidOperationException");
    PA::AnimatorControllerPlayable built = PA::AnimatorControllerPlayable::New(PP::PlayableHandle::get_Null());
    // Storing an invalid handle passes and does not use up the one assignment. The next line shows
    // it, because there the mixer is refused for its type and not because a handle was already
    // set.
    EXPECT_EQ(Checked([&] { built.SetHandle(PP::PlayableHandle{nullptr, 0}); }).type, "");
    const PP::PlayableHandle mixer = PA::AnimationMixerPlayable::Create(graph.managed, 1, false).GetHandle();
    EXPECT_EQ(Checked([&] { built.SetHandle(mixer); }).type, "System.InvalidCastException");
    EXPECT_EQ(Checked([&] { PA::AnimatorControllerPlayable::New(mixer); }).type, "System.InvalidCastException");
    EXPECT_EQ(Checked([&] { PA::AnimatorControllerPlayable::op_Explicit(PP::Playable::New(mixer)); }).type,
              "System.InvalidCastException");
    EXPECT_TRUE(PA::AnimatorControllerPlayable::op_Explicit(graph.playable.op_Implicit()).Equals(graph.playable));
    // Comes back as the controller's own managed wrapper, the object the playable was created
    // from.
    EXPECT_EQ(PA::AnimatorControllerPlayable::GetAnimatorControllerInternal(handle).Get(), Wrapper(&graph.controller));
}

TEST(ManagedAnimatorControllerPlayable, ParametersListsAndWarnings)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    ControllerGraph graph;
    PA::AnimatorControllerPlayable& playable = graph.playable;
    EXPECT_EQ(playable.GetParameterCount(), 2);
    // The nearest indices outside the two parameters, one on either side.
    for (int32_t index : {-1, 2})
        EXPECT_EQ(Checked([&] { playable.GetParameter(index); }).type, "System.IndexOutOfRangeException") << index;
    Ref<PlimoEngine::AnimatorControllerParameter> first = playable.GetParameter(1);
    EXPECT_EQ(Utf8(first->m_Name.Get()), "Grounded");
    EXPECT_NE(playable.GetParameter(1).Get(), first.Get()); // a fresh array on each call

    playable.SetFloat(Text("Speed"), 2.0f);
    // Written by name and read by hash, which shows that both forms address the same parameter.
    EXPECT_EQ(playable.GetFloat(PA::AnimatorControllerPlayable::StringToHash(Text("Speed"))), 2.0f);
    EXPECT_TRUE(playable.GetBool(Text("Grounded")));
    EXPECT_EQ(playable.GetLayerCount(), 1);
    EXPECT_EQ(Utf8(playable.GetLayerName(0).Get()), "Base Layer");
    {
        LogCapture capture;
        // An unknown parameter is reported in the log, not raised. Given as a bare hash, it can be
        // named only by its number.
        playable.SetFloat(1234, 1.0f);
        EXPECT_TRUE(capture.Contains("Parameter 'Hash 1234' does not exist.")) << capture.Entries().size();
    }

    // A null list is refused before the engine sees the call, even on a stale handle.
    Ref<PA::AnimatorControllerPlayable::ClipList> none = nullptr;
    PA::AnimatorControllerPlayable stale = playable;
    // Raising the version makes this copy stale while the graph and the original wrapper stay
    // usable.
    stale.m_Handle.m_Version += 1;
    // The stale wrapper must give the same answer as the live one: "clips" and not the text for a
    // deleted playable, which proves that the list is tested first.
    for (auto* target : {&playable, &stale})
    {
        const Raised current = Checked([&] { target->GetCurrentAnimatorClipInfo(0, none); });
        EXPECT_EQ(current.type, "System.ArgumentNullException");
        EXPECT_EQ(current.message, "clips");
        EXPECT_EQ(Checked([&] { target->GetNextAnimatorClipInfo(0, none); }).message, "clips");
    }
    // Confirms that the copy really is stale; without it the loop above would prove nothing about
    // the order of the checks.
    EXPECT_EQ(Checked([&] { stale.GetLayerCount(); }).message, PlayableInterfaceTests::kPlayableDeleted);
}

// No layer has a state yet: the records come back empty, as the typed values and arrays scripts read them
// as; a layer out of range is reported once per request; a stale handle reaches none of it.
TEST(ManagedAnimatorControllerPlayable, StateTransitionAndClipRecords)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    ControllerGraph graph;
    PA::AnimatorControllerPlayable& playable = graph.playable;
    using ClipArray = brenic::Array<PlimoEngine::AnimatorClipInfo>;
    using ClipList = PA::AnimatorControllerPlayable::ClipList;

    // The controller has one layer, so 0 is valid and 3 is not. Both must give the same empty
    // results and differ only in what is logged.
    for (int32_t layer : {0, 3})
    {
        SCOPED_TRACE(layer);
        LogCapture capture;
        const PlimoEngine::AnimatorStateInfo current = playable.GetCurrentAnimatorStateInfo(layer);
        const PlimoEngine::AnimatorStateInfo next = playable.GetNextAnimatorStateInfo(layer);
        for (const PlimoEngine::AnimatorStateInfo& info : {current, next})
        {
            EXPECT_EQ(info.get_fullPathHash(), 0);
            EXPECT_EQ(info.get_shortNameHash(), 0);
            EXPECT_EQ(info.get_normalizedTime(), 0.0f);
            EXPECT_EQ(info.get_length(), 0.0f);
        }
        const PlimoEngine::AnimatorTransitionInfo transition = playable.GetAnimatorTransitionInfo(layer);
        EXPECT_EQ(transition.get_fullPathHash(), 0);
        EXPECT_FALSE(transition.get_anyState());
        EXPECT_FALSE(playable.IsInTransition(layer));
        EXPECT_FALSE(playable.HasState(layer, PA::AnimatorControllerPlayable::StringToHash(Text("Idle"))));

        for (Ref<ClipArray> clips : {playable.GetCurrentAnimatorClipInfo(layer), playable.GetNextAnimatorClipInfo(layer)})
        {
            // Scripts get an empty array here, not null, even for the layer that does not exist.
            ASSERT_TRUE(clips);
            EXPECT_EQ(clips.GetObject()->GetClass(), brenic::ClassOf<ClipArray>());
            EXPECT_EQ(clips->GetLength(), 0);
        }
        EXPECT_EQ(playable.GetCurrentAnimatorClipInfoCount(layer), 0);
        EXPECT_EQ(playable.GetNextAnimatorClipInfoCount(layer), 0);

        // A list with room keeps its array; a list without one gets an empty one of the typed kind.
        Ref<ClipList> filled = brenic::New<ClipList>();
        // The two entries give the list an array with room and a count to lose, so that emptying
        // it can be observed.
        filled->Add(PlimoEngine::AnimatorClipInfo{7, 0.5f});
        filled->Add(PlimoEngine::AnimatorClipInfo{8, 0.5f});
        // Array and version are remembered before the call: the array must be the same object
        // afterwards, and the version must go up by exactly one for the whole refill.
        const Ref<ClipArray> kept = filled->_items;
        const int32_t version = filled->_version;
        playable.GetCurrentAnimatorClipInfo(layer, filled);
        EXPECT_EQ(filled->_items.Get(), kept.Get());
        EXPECT_EQ(filled->get_Count(), 0);
        EXPECT_EQ(filled->_version, version + 1);
        Ref<ClipList> empty = brenic::New<ClipList>();
        playable.GetNextAnimatorClipInfo(layer, empty);
        ASSERT_TRUE(empty->_items);
        EXPECT_EQ(empty->_items->GetLength(), 0);
        EXPECT_EQ(empty->get_Count(), 0);
        // A new list starts at version 0 and has no array yet; the single refill brings both.
        EXPECT_EQ(empty->_version, 1);
        // Shows that the list is still usable after the engine has written to it: the next entry
        // lands at index 0.
        filled->Add(PlimoEngine::AnimatorClipInfo{9, 1.0f});
        EXPECT_EQ(filled->get_Item(0).m_ClipInstanceID, 9);

        // Eleven requests above, each reporting a layer out of range once.
        size_t reports = 0;
        for (const LogCapture::Entry& entry : capture.Entries())
            reports += entry.message.find("Invalid Layer Index '3'") != std::string::npos ? 1 : 0;
        // The eleven are two state infos, the transition, IsInTransition, HasState, two clip
        // arrays, two clip counts and two list refills. Adding a request to this loop changes the
        // number.
        EXPECT_EQ(reports, layer == 0 ? 0u : 11u);
    }

    PA::AnimatorControllerPlayable stale = playable;
    stale.m_Handle.m_Version += 1;
    Ref<ClipList> list = brenic::New<ClipList>();
    // Covers the state, transition, clip and query calls with layer 0, which exists, so that the
    // stale handle is the only thing wrong.
    const std::function<void()> staleCalls[] = {
        [&] { stale.GetCurrentAnimatorStateInfo(0); },
        [&] { stale.GetNextAnimatorStateInfo(0); },
        [&] { stale.GetAnimatorTransitionInfo(0); },
        [&] { stale.GetCurrentAnimatorClipInfo(0); },
        [&] { stale.GetNextAnimatorClipInfo(0); },
        [&] { stale.GetCurrentAnimatorClipInfo(0, list); },
        [&] { stale.GetNextAnimatorClipInfoCount(0); },
        [&] { stale.IsInTransition(0); },
        [&] { stale.HasState(0, 1); },
    };
    for (size_t i = 0; i < std::size(staleCalls); ++i)
        EXPECT_EQ(Checked(staleCalls[i]).message, PlayableInterfaceTests::kPlayableDeleted) << i;
    // The list passed along with the stale handle still has no array, so the call failed before
    // writing to it.
    EXPECT_FALSE(list->_items);
}

TEST(ManagedAnimatorControllerPlayable, StateChangeOverloadsPassTheirDefaults)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    // Must precede the first state change, since a call site keeps the function it has resolved
    // once.
    StandInForStateChanges();
    ControllerGraph graph;
    PA::AnimatorControllerPlayable& p = graph.playable;
    const int32_t walk = PA::AnimatorControllerPlayable::StringToHash(Text("Walk"));
    // Despite its name this is negative infinity, the time that most of the forms pass when the
    // script gives none.
    const float inf = -std::numeric_limits<float>::infinity();
    struct OverloadCase
    {
        const char* what;
        std::function<void()> call;
        StateCall expected;
    };
    // The number in each name is the count of arguments given; the rest are defaults. A missing
    // layer is passed as -1. A missing time becomes negative infinity for CrossFade, Play and
    // PlayInFixedTime, but 0 for CrossFadeInFixedTime. The name forms must arrive as the hash of
    // the name.
    const OverloadCase cases[] = {
        {"CrossFade name, 2", [&] { p.CrossFade(Text("Walk"), 0.3f); }, {"CrossFade", walk, 0.3f, -1, inf}},
        {"CrossFade name, 3", [&] { p.CrossFade(Text("Walk"), 0.3f, 2); }, {"CrossFade", walk, 0.3f, 2, inf}},
        {"CrossFade name, 4", [&] { p.CrossFade(Text("Walk"), 0.3f, 2, 0.5f); }, {"CrossFade", walk, 0.3f, 2, 0.5f}},
        {"CrossFade hash, 2", [&] { p.CrossFade(77, 0.3f); }, {"CrossFade", 77, 0.3f, -1, inf}},
        {"CrossFade hash, 3", [&] { p.CrossFade(77, 0.3f, 1); }, {"CrossFade", 77, 0.3f, 1, inf}},
        {"CrossFadeInFixedTime name, 2", [&] { p.CrossFadeInFixedTime(Text("Walk"), 0.3f); },
         {"CrossFadeInFixedTime", walk, 0.3f, -1, 0.0f}},
        {"CrossFadeInFixedTime name, 3", [&] { p.CrossFadeInFixedTime(Text("Walk"), 0.3f, 1); },
         {"CrossFadeInFixedTime", walk, 0.3f, 1, 0.0f}},
        {"CrossFadeInFixedTime hash, 4", [&] { p.CrossFadeInFixedTime(77, 0.3f, 1, 4.0f); },
         {"CrossFadeInFixedTime", 77, 0.3f, 1, 4.0f}},
        {"Play name, 1", [&] { p.Play(Text("Walk")); }, {"Play", walk, kNaN, -1, inf}},
        {"Play name, 2", [&] { p.Play(Text("Walk"), 3); }, {"Play", walk, kNaN, 3, inf}},
        {"Play hash, 3", [&] { p.Play(77, 3, 0.25f); }, {"Play", 77, kNaN, 3, 0.25f}},
        {"PlayInFixedTime name, 1", [&] { p.PlayInFixedTime(Text("Walk")); }, {"PlayInFixedTime", walk, kNaN, -1, inf}},
        {"PlayInFixedTime hash, 2", [&] { p.PlayInFixedTime(77, 0); }, {"PlayInFixedTime", 77, kNaN, 0, inf}},
        {"PlayInFixedTime hash, 3", [&] { p.PlayInFixedTime(77, 0, 1.5f); }, {"PlayInFixedTime", 77, kNaN, 0, 1.5f}},
    };
    for (const OverloadCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_StateCalls.clear();
        c.call();
        // Exactly one call must reach the engine, however many overloads hand it on among
        // themselves; the entry is read right after.
        ASSERT_EQ(g_StateCalls.size(), 1u);
        const StateCall& got = g_StateCalls[0];
        EXPECT_EQ(got.name, c.expected.name);
        EXPECT_EQ(got.hash, c.expected.hash);
        // NaN is unequal to itself, so the two sides are first compared on being NaN and by value
        // only if they are not.
        EXPECT_EQ(std::isnan(got.duration), std::isnan(c.expected.duration));
        if (!std::isnan(c.expected.duration))
        {
            EXPECT_EQ(got.duration, c.expected.duration);
        }
        EXPECT_EQ(got.layer, c.expected.layer);
        // Equal infinities compare as equal, so the default time needs no special treatment.
        EXPECT_EQ(got.time, c.expected.time);
    }
    g_StateCalls.clear();
}
} // namespace ControllerPlayableInterfaceTests

namespace PlayableCreationFailureTests
{
namespace PA = PlimoEngine::Animations;
namespace PAu = PlimoEngine::Audio;
using PlayableInterfaceTests::Graph;

TEST(ManagedPlayableCreation, EveryCreateAnswersTheNullHandleWhenTheEngineFails)
{
    PlayableCreationFailureTests::InstallFailingCreates();
    Graph graph;
    const PP::PlayableHandle null = PP::PlayableHandle::get_Null();
    const PP::PlayableOutputHandle nullOutput = PP::PlayableOutputHandle::get_Null();
    struct CreateCase
    {
        const char* what;
        // Each row sets one of the two functions and leaves the other empty; the loop chooses its
        // checks by whether this one is set.
        std::function<PP::PlayableHandle()> playable; // null for outputs
        std::function<PP::PlayableOutputHandle()> output;
    };
    const CreateCase cases[] = {
        {"handle", [&] { return graph.managed.CreatePlayableHandle(); }, nullptr},
        {"clip", [&] { return PA::AnimationClipPlayable::Create(graph.managed, nullptr).GetHandle(); }, nullptr},
        {"mixer", [&] { return PA::AnimationMixerPlayable::Create(graph.managed, 2, false).GetHandle(); }, nullptr},
        {"layer mixer", [&] { return PA::AnimationLayerMixerPlayable::Create(graph.managed, 2).GetHandle(); },
         nullptr},
        {"offset",
         [&]
         {
             return PA::AnimationOffsetPlayable::Create(graph.managed, PlimoEngine::Vector3::New(0, 0, 0),
                                                        PlimoEngine::Quaternion{0, 0, 0, 1}, 1)
                 .GetHandle();
         },
         nullptr},
        {"controller", [&] { return PA::AnimatorControllerPlayable::Create(graph.managed, nullptr).GetHandle(); },
         nullptr},
        {"audio clip", [&] { return PAu::AudioClipPlayable::Create(graph.managed, nullptr, false).GetHandle(); },
         nullptr},
        {"audio mixer", [&] { return PAu::AudioMixerPlayable::Create(graph.managed, 2, false).GetHandle(); }, nullptr},
        {"script output", nullptr,
         [&] { return PP::ScriptPlayableOutput::Create(graph.managed, Text("s")).GetHandle(); }},
        {"animation output", nullptr,
         [&] { return PA::AnimationPlayableOutput::Create(graph.managed, Text("a"), nullptr).GetHandle(); }},
        {"audio output", nullptr,
         [&] { return PAu::AudioPlayableOutput::Create(graph.managed, Text("u"), nullptr).GetHandle(); }},
    };
    for (const CreateCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The successful run comes first and shows that the call works and adds one object. The
        // forced failure then differs only in the engine's answer.
        for (bool fail : {false, true})
        {
            g_FailCreation = fail;
            // Taken anew on each pass, because the successful one leaves its playable or output on
            // the graph.
            const size_t playables = graph.engine->GetPlayableCount();
            const size_t outputs = graph.engine->GetOutputCount();
            if (c.playable)
            {
                PP::PlayableHandle made = PP::PlayableHandle::get_Null();
                const Raised raised = PlayableInterfaceTests::Checked([&] { made = c.playable(); });
                // Needed besides the null check: the handle starts out as null, so a call that
                // raised would otherwise look like a proper null answer.
                EXPECT_EQ(raised.type, "") << raised.message;
                EXPECT_EQ(PP::PlayableHandle::CompareVersion(made, null), fail);
                EXPECT_EQ(made.IsValid(), !fail);
                // A success adds exactly one node, also for the mixers made with two inputs, and a
                // failure adds none.
                EXPECT_EQ(graph.engine->GetPlayableCount(), playables + (fail ? 0 : 1));
            }
            else
            {
                PP::PlayableOutputHandle made = nullOutput;
                // The target is not set on failure: the null output would raise if it were.
                const Raised raised = PlayableInterfaceTests::Checked([&] { made = c.output(); });
                EXPECT_EQ(raised.type, "") << raised.message;
                EXPECT_EQ(PP::PlayableOutputHandle::CompareVersion(made, nullOutput), fail);
                EXPECT_EQ(graph.engine->GetOutputCount(), outputs + (fail ? 0 : 1));
            }
        }
    }
    // The replaced calls remain in place for the rest of the process, so with the flag left on
    // each later creation through them would fail.
    g_FailCreation = false;
}
} // namespace PlayableCreationFailureTests
