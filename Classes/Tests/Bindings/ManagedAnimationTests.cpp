/*
 * Checks curves, animation events, the animator's name hash, its state records and its parameters
 * through the managed classes. Most tests build a record by hand and look at what its methods
 * answer, with ZlibHash giving the expected hashes independently of the engine. The hash ties the
 * tests together: state and transition records store names as hashes, and parameters are set and
 * read by hash. The last test joins a controller, a playable, a graph output and an animator, then
 * sends parameter values through the managed handle and takes the chain apart in order.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Animation/AnimationEvent.h"
#include "Managed/PlimoEngine/Animation/AnimatorControllerParameter.h"
#include "Managed/PlimoEngine/Animation/AnimatorStateRecords.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorInfo.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Playables/AnimationPlayables.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>

// Curves, animation events, the animator and its state records as game code reaches them, on the
// engine started as the player starts it. zlib's crc32 is the oracle of the name hash.

using brenic::Ref;
namespace PE = PlimoEngine;

namespace AnimationInterfaceTests
{
// The bytes are taken as UTF-8, so an accented literal becomes the matching UTF-16 managed string.
Ref<System::String> AS(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

// The list's order is kept as given, which lets a test hand over keys that are not sorted by time.
Ref<brenic::Array<PE::Keyframe>> Keys(std::initializer_list<PE::Keyframe> keys)
{
    Ref<brenic::Array<PE::Keyframe>> array =
        brenic::NewArrayOf<PE::Keyframe>(static_cast<int32_t>(keys.size()));
    int32_t i = 0;
    for (const PE::Keyframe& key : keys)
        (*array)[i++] = key;
    return array;
}

// zlib returns an unsigned long, which can be 64 bits wide. Narrowing it to 32 bits first and then
// reading those as signed gives the number expected of StringToHash; a CRC of 0xFFFFFFFF, for
// instance, becomes -1. No bytes give 0.
int32_t ZlibHash(const std::string& bytes)
{
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    return static_cast<int32_t>(static_cast<uint32_t>(crc));
}

// A parameter record of a class derived from the parameter class.
class DerivedParameter : public PE::AnimatorControllerParameter
{
    // The class adds no fields, so a record of it can differ from a base record by class alone,
    // which is the difference Equals has to notice.
    PLIMO_CLASS(DerivedParameter, PE::AnimatorControllerParameter)
};

// A null name stays a null managed string and does not become an empty one. The tests need that
// difference, because hashing a record with a null name raises.
Ref<PE::AnimatorControllerParameter> Parameter(const char* name, int32_t type, float f, int32_t i, bool b)
{
    Ref<PE::AnimatorControllerParameter> parameter = brenic::New<PE::AnimatorControllerParameter>();
    parameter->m_Name = name != nullptr ? AS(name) : nullptr;
    parameter->m_Type = type;
    parameter->m_DefaultFloat = f;
    parameter->m_DefaultInt = i;
    parameter->m_DefaultBool = b;
    return parameter;
}
} // namespace AnimationInterfaceTests

PLIMO_DESCRIBE(AnimationInterfaceTests::DerivedParameter, kBindingTestImage, "BindingTests",
               "DerivedParameter")
{
}

using namespace AnimationInterfaceTests;

TEST(ManagedCurves, BuiltEmptyOrFromUnsortedKeysAndCleanedUpOnce)
{
    // A curve made without keys still owns a native curve from the start, so it can be evaluated
    // at once and gives 0.
    Ref<PE::AnimationCurve> empty = brenic::New<PE::AnimationCurve>();
    ASSERT_NE(empty->m_Ptr, nullptr);
    EXPECT_EQ(empty->Evaluate(0.5f), 0.0f);

    // The first two numbers of a key are its time and value: {1, 2, 0, 0} makes the curve answer 2
    // at time 1. The keys arrive in the order 2, 0, 1 and have to be sorted on the way in.
    Ref<brenic::Array<PE::Keyframe>> keys = Keys({{2, 4, 0, 0}, {0, 0, 0, 0}, {1, 2, 0, 0}});
    Ref<PE::AnimationCurve> curve = PE::AnimationCurve::New(keys);
    Ref<PE::AnimationCurve> sorted =
        PE::AnimationCurve::New(Keys({{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 4, 0, 0}}));
    // The times fall before the first key, on keys, between keys and after the last one. Comparing
    // with a curve built from sorted keys avoids fixing the interpolated numbers here.
    for (float t : {-1.0f, 0.0f, 0.25f, 1.0f, 1.5f, 2.0f, 3.0f})
        EXPECT_EQ(curve->Evaluate(t), sorted->Evaluate(t)) << t;
    EXPECT_EQ(curve->Evaluate(1.0f), 2.0f);
    // The keys were copied: the caller's array may change.
    (*keys)[2].m_Value = 100.0f;
    EXPECT_EQ(curve->Evaluate(1.0f), 2.0f);

    // Cleanup releases the native curve and clears m_Ptr, so the second Cleanup and the finalizer
    // find null and do nothing. If the pointer stayed set, the same curve would be released twice.
    curve->Cleanup();
    EXPECT_EQ(curve->m_Ptr, nullptr);
    curve->Cleanup();
    curve->Finalize();
    // The managed object outlives its native curve, and using it then raises a managed exception
    // instead of following a null pointer.
    const Raised raised = RaisedBy([&] { curve->Evaluate(1.0f); });
    EXPECT_EQ(raised.type, "System.NullReferenceException");
    EXPECT_EQ(raised.message, "GetRef");
    // Either route is enough on its own: one curve is released by its finalizer alone, the other
    // by Cleanup alone.
    empty->Finalize();
    sorted->Cleanup();
}

TEST(ManagedAnimationEvents, DefaultsParametersAndHash)
{
    // A new event holds empty strings, not null ones. That matters for the hash, which accepts an
    // empty function name but raises for a null one.
    Ref<PE::AnimationEvent> event = brenic::New<PE::AnimationEvent>();
    ASSERT_TRUE(static_cast<bool>(event->get_functionName()));
    EXPECT_EQ(event->get_functionName()->GetLength(), 0);
    EXPECT_EQ(event->get_stringParameter()->GetLength(), 0);
    EXPECT_EQ(event->get_objectReferenceParameter(), nullptr);
    EXPECT_FALSE(event->get_isFiredByLegacy());
    EXPECT_FALSE(event->get_isFiredByAnimator());
    // The empty name hashes.
    EXPECT_EQ(RaisedBy([&] { event->GetHashCode(); }).type, "");

    // data and stringParameter are two names for one stored string, so a value set through either
    // is seen through the other.
    event->set_stringParameter(AS("left"));
    EXPECT_TRUE(brenic::Strings::Equals(event->get_data(), AS("left")));
    event->set_data(AS("right"));
    EXPECT_TRUE(brenic::Strings::Equals(event->get_stringParameter(), AS("right")));

    event->set_functionName(AS("Footstep"));
    event->set_time(0.25f);
    // Two separate events with equal name and time must hash alike. Changing the time from 0.25 to
    // 0.5 alone changes the hash, so time takes part in it.
    Ref<PE::AnimationEvent> same = brenic::New<PE::AnimationEvent>();
    same->set_functionName(AS("Footstep"));
    same->set_time(0.25f);
    EXPECT_EQ(event->GetHashCode(), same->GetHashCode());
    same->set_time(0.5f);
    EXPECT_NE(event->GetHashCode(), same->GetHashCode());
    event->set_functionName(nullptr);
    EXPECT_EQ(RaisedBy([&] { event->GetHashCode(); }).type, "System.NullReferenceException");
}

TEST(ManagedAnimationEvents, SourceGettersLogForTheOtherSourceAndAnswerTheStoredValue)
{
    struct Case
    {
        int32_t source;
        int stateLogs;    // animationState
        int animatorLogs; // animatorStateInfo and animatorClipInfo together
    };
    // Source 1 is the legacy animation and 2 the animator. A getter logs once when the source is
    // not its own: with 0, animationState logs one message and the two animator getters log one
    // each, giving {1, 2}. The value 7 belongs to neither and behaves like 0.
    const Case cases[] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}, {7, 1, 2}};
    for (const Case& c : cases)
    {
        Ref<PE::AnimationEvent> event = brenic::New<PE::AnimationEvent>();
        event->m_Source = c.source;
        // 77 and 0.5 are markers. They must come back even where the getter logs, since the
        // message does not replace the stored value.
        event->m_AnimatorStateInfo.m_FullPath = 77;
        event->m_AnimatorClipInfo.m_Weight = 0.5f;
        EXPECT_EQ(event->get_isFiredByLegacy(), c.source == 1);
        EXPECT_EQ(event->get_isFiredByAnimator(), c.source == 2);
        LogCapture capture;
        EXPECT_EQ(event->get_animationState(), nullptr);
        // The capture keeps collecting, so the count is noted between the two groups. Subtracting
        // it later leaves the messages of the animator getters alone.
        const int afterState = static_cast<int>(capture.Entries().size());
        EXPECT_EQ(event->get_animatorStateInfo().m_FullPath, 77) << c.source;
        EXPECT_EQ(event->get_animatorClipInfo().m_Weight, 0.5f) << c.source;
        EXPECT_EQ(afterState, c.stateLogs) << c.source;
        EXPECT_EQ(static_cast<int>(capture.Entries().size()) - afterState, c.animatorLogs) << c.source;
        for (const LogCapture::Entry& entry : capture.Entries())
            EXPECT_NE(entry.mode & kLogModeScriptError, 0) << c.source;
    }
}

TEST(ManagedAnimator, StringToHashIsZlibsCrc32ReadAsSigned)
{
    // The names mix plain and accented text. The last two are longer than sixty-four UTF-16 units,
    // one in ASCII and one with accents, so length and encoding are also tried together.
    const char* const names[] = {"Speed",
                                 "Base Layer.Run",
                                 "Jump",
                                 "a",
                                 "Zürich → Åre",
                                 "A rather longer state name with spaces and digits 0123456789",
                                 "Base Layer.Locomotion.Blend Tree.A state name longer than sixty-four units",
                                 "Base Layer.Locomotion.Blend Tree.Ünïcödé past sixty-four units as well"};
    for (const char* name : names)
        EXPECT_EQ(PE::Animator::StringToHash(AS(name)), ZlibHash(name)) << name;
    // Null and the empty string share the hash 0 and raise nothing. The state records below
    // inherit this: a field that was never filled matches a null name.
    EXPECT_EQ(PE::Animator::StringToHash(AS("")), 0);
    EXPECT_EQ(PE::Animator::StringToHash(nullptr), 0);
    // Up to the first zero byte.
    const uint16_t units[] = {'a', 'b', 0, 'c'};
    // The length is passed explicitly, so the zero becomes part of the managed string. The hash
    // stops there, and 'c' does not count.
    Ref<System::String> embedded = Ref<System::String>::FromObject(brenic::NewStringUTF16(units, 4));
    EXPECT_EQ(PE::Animator::StringToHash(embedded), ZlibHash("ab"));
    // U+00E9 takes the two bytes C3 A9 in UTF-8. The zero after it ends the text, so 'x' is left
    // out even when the text before it is not ASCII.
    const uint16_t accented[] = {0xE9, 0, 'x'};
    EXPECT_EQ(
        PE::Animator::StringToHash(Ref<System::String>::FromObject(brenic::NewStringUTF16(accented, 3))),
        ZlibHash("\xC3\xA9"));
    // A pair of surrogates is one four-byte character; a lone one is written as its own three bytes.
    const uint16_t clef[] = {0xD834, 0xDD1E, ' '};
    // The pair stands for 0x10000 + (0x34 << 10) + 0x11E = 0x1D11E, whose UTF-8 bytes are F0 9D 84
    // 9E. The space after it shows that the conversion goes on at the right unit.
    EXPECT_EQ(PE::Animator::StringToHash(Ref<System::String>::FromObject(brenic::NewStringUTF16(clef, 3))),
              ZlibHash("\xF0\x9D\x84\x9E "));
    const uint16_t lone[] = {'a', 0xD800, 'b'};
    // The literal is split before the b because a hex escape takes in every hex digit that
    // follows; written together, \x80b would be one escape.
    EXPECT_EQ(PE::Animator::StringToHash(Ref<System::String>::FromObject(brenic::NewStringUTF16(lone, 3))),
              ZlibHash("a\xED\xA0\x80"
                       "b"));
    // A name whose CRC has the top bit set comes out negative.
    bool sawNegative = false;
    for (const char* name : names)
        sawNegative = sawNegative || PE::Animator::StringToHash(AS(name)) < 0;
    EXPECT_TRUE(sawNegative);
}

TEST(ManagedAnimator, StateRecordsMatchNamesByTheirHashes)
{
    // The record keeps hashes and no text. IsName hashes its argument and accepts a match with the
    // full path, the name or the path, while the tag is compared by IsTag alone.
    PE::AnimatorStateInfo state = {};
    state.m_FullPath = ZlibHash("Base Layer.Run");
    state.m_Name = ZlibHash("Run");
    state.m_Path = ZlibHash("Locomotion.Run");
    state.m_Tag = ZlibHash("Moving");
    for (const char* name : {"Base Layer.Run", "Run", "Locomotion.Run"})
        EXPECT_TRUE(state.IsName(AS(name))) << name;
    EXPECT_FALSE(state.IsName(AS("Walk")));
    EXPECT_FALSE(state.IsName(nullptr));
    EXPECT_TRUE(state.IsTag(AS("Moving")));
    EXPECT_FALSE(state.IsTag(AS("Run")));
    // Null hashes to 0, which equals the zeroed fields, so this record matches it. The filled
    // record above refused the same null because none of its hashes is 0.
    PE::AnimatorStateInfo zero = {};
    EXPECT_TRUE(zero.IsName(nullptr));
    EXPECT_TRUE(zero.IsTag(AS("")));
    EXPECT_FALSE(zero.get_loop());
    // The loop field is a number, and a value other than 1 still counts as true.
    zero.m_Loop = 5;
    EXPECT_TRUE(zero.get_loop());

    PE::AnimatorTransitionInfo transition = {};
    // IsName looks at the full path and the name but not at the user's name, which has its own
    // method. Each method must refuse the other's text.
    transition.m_FullPath = ZlibHash("Base Layer.Run -> Jump");
    transition.m_Name = ZlibHash("Run -> Jump");
    transition.m_UserName = ZlibHash("takeoff");
    EXPECT_TRUE(transition.IsName(AS("Run -> Jump")));
    EXPECT_TRUE(transition.IsName(AS("Base Layer.Run -> Jump")));
    EXPECT_FALSE(transition.IsName(AS("takeoff")));
    EXPECT_TRUE(transition.IsUserName(AS("takeoff")));
    EXPECT_FALSE(transition.IsUserName(AS("Run -> Jump")));

    struct Flags
    {
        int32_t type;
        bool flag2;
        bool flag4;
    };
    // The two flags are the bits 2 and 4 of the type. 6 is 2 + 4 and sets both, 1 sets neither,
    // and -1 has every bit set and so gives both.
    for (const Flags& f : {Flags{0, false, false}, Flags{2, true, false}, Flags{4, false, true},
                           Flags{6, true, true}, Flags{1, false, false}, Flags{-1, true, true}})
    {
        transition.m_TransitionType = f.type;
        EXPECT_EQ(transition.get_typeFlag2(), f.flag2) << f.type;
        EXPECT_EQ(transition.get_typeFlag4(), f.flag4) << f.type;
    }

    // The native form: six words, the bool as a word; any non-zero word reads back as true.
    transition.m_NormalizedTime = 0.75f;
    transition.m_AnyState = true;
    transition.m_TransitionType = 6;
    const ::AnimatorTransitionInfo native = transition.ToNative();
    EXPECT_EQ(native.words[0], transition.m_FullPath);
    EXPECT_EQ(native.words[1], transition.m_UserName);
    EXPECT_EQ(native.words[2], transition.m_Name);
    float time;
    // The words are integers, so the float travels as its bit pattern: 0.75 is stored as
    // 0x3F400000. Copying the bytes recovers it, where an ordinary conversion of the word would
    // give a huge number.
    std::memcpy(&time, &native.words[3], sizeof time);
    EXPECT_EQ(time, 0.75f);
    EXPECT_EQ(native.words[4], 1);
    EXPECT_EQ(native.words[5], 6);
    ::AnimatorTransitionInfo other = native;
    // The low byte of 256 is zero, so it reads back as true only when the whole word is tested and
    // not just eight bits of it.
    other.words[4] = 256;
    const PE::AnimatorTransitionInfo back = PE::AnimatorTransitionInfo::FromNative(other);
    EXPECT_TRUE(back.get_anyState());
    EXPECT_EQ(back.m_Name, transition.m_Name);
    EXPECT_EQ(back.get_normalizedTime(), 0.75f);
    other.words[4] = 0;
    EXPECT_FALSE(PE::AnimatorTransitionInfo::FromNative(other).get_anyState());
}

TEST(ManagedAnimator, ControllerParametersCompareByValueAndExactClass)
{
    // The refused records below each differ from this one in a single field: name missing, name in
    // other case, type, float, integer and boolean. A field left out of Equals would therefore
    // fail its own line. Two null names count as equal.
    Ref<PE::AnimatorControllerParameter> speed = Parameter("Speed", 1, 0.5f, 0, false);
    EXPECT_TRUE(speed->Equals(Parameter("Speed", 1, 0.5f, 0, false)));
    EXPECT_TRUE(Parameter(nullptr, 1, 0.0f, 0, false)->Equals(Parameter(nullptr, 1, 0.0f, 0, false)));
    EXPECT_FALSE(speed->Equals(Parameter(nullptr, 1, 0.5f, 0, false)));
    EXPECT_FALSE(speed->Equals(Parameter("speed", 1, 0.5f, 0, false)));
    EXPECT_FALSE(speed->Equals(Parameter("Speed", 3, 0.5f, 0, false)));
    EXPECT_FALSE(speed->Equals(Parameter("Speed", 1, 0.25f, 0, false)));
    EXPECT_FALSE(speed->Equals(Parameter("Speed", 1, 0.5f, 1, false)));
    EXPECT_FALSE(speed->Equals(Parameter("Speed", 1, 0.5f, 0, true)));
    EXPECT_FALSE(speed->Equals(nullptr));
    Ref<DerivedParameter> derived = brenic::New<DerivedParameter>();
    derived->m_Name = AS("Speed");
    derived->m_Type = 1;
    derived->m_DefaultFloat = 0.5f;
    // The derived record has the same name, type and float, and its class alone is enough to make
    // it unequal.
    EXPECT_FALSE(speed->Equals(derived));
    const int32_t one = 1;
    // An object of an unrelated class, here a boxed integer, must give false and not a failed
    // cast.
    EXPECT_FALSE(
        speed->Equals(Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &one))));
    // Only the name enters the hash, so records with other types and defaults share it. This
    // agrees with Equals, because equal records have equal names. A null name has no hash and
    // raises, although Equals accepts it.
    EXPECT_EQ(speed->GetHashCode(), Parameter("Speed", 4, 1.0f, 2, true)->GetHashCode());
    EXPECT_TRUE(brenic::Strings::Equals(speed->get_name(), AS("Speed")));
    EXPECT_EQ(RaisedBy([&] { Parameter(nullptr, 1, 0, 0, false)->GetHashCode(); }).type,
              "System.NullReferenceException");
}

TEST(ManagedAnimator, ParametersByHashSpeedAndStateOnARealAnimator)
{
    Ref<PE::GameObject> runner = PE::GameObject::New(AS("Runner"));
    Ref<PE::Animator> animator = runner->AddComponent<PE::Animator>();
    ASSERT_TRUE(static_cast<bool>(animator));
    ::Animator& native = *static_cast<::Animator*>(animator->m_NativeObject);
    animator->set_speed(1.5f);
    EXPECT_EQ(native.GetSpeed(), 1.5f);

    const int32_t speedHash = PE::Animator::StringToHash(AS("Speed"));
    // Without a controller nothing is set and nothing is raised.
    EXPECT_EQ(RaisedBy([&] { animator->SetFloat(speedHash, 2.0f); }).type, "");
    // With no controller bound, reads answer zero, and the state record comes back zeroed in the
    // fields checked below.
    EXPECT_EQ(animator->GetFloat(speedHash), 0.0f);
    const PE::AnimatorStateInfo none = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(none.m_FullPath, 0);
    EXPECT_EQ(none.m_NormalizedTime, 0.0f);

    AnimatorController& controller = *static_cast<AnimatorController*>(
        Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
    controller.SetName("Runner Controller");
    controller.AddLayer("Base Layer");
    // The default 0.5 is what GetFloat must answer once the controller is bound, before any value
    // has been set.
    controller.AddParameter({"Speed", kAnimatorParameterFloat, 0.5f, 0, false});
    controller.AddParameter({"Grounded", kAnimatorParameterBool, 0.0f, 0, false});
    controller.AddParameter({"Jump", kAnimatorParameterTrigger, 0.0f, 0, false});
    PlayableGraph* graph = PlayableGraph::Create();
    AnimatorControllerPlayable* playable = graph->CreatePlayable<AnimatorControllerPlayable>();
    playable->SetController(&controller);
    // An output feeds the animator, as the player's graphs do.
    AnimationPlayableOutput* output = graph->CreateOutput<AnimationPlayableOutput>("Script");
    output->SetSourcePlayable(playable);
    output->SetTarget(&native);
    // The call takes an array of playables and its length, here the single pointer. From this
    // point the managed parameter calls reach the playable, so the same GetFloat that gave 0 now
    // gives 0.5.
    native.BindControllerPlayables(&playable, 1);

    EXPECT_EQ(animator->GetFloat(speedHash), 0.5f);
    animator->SetFloat(speedHash, 3.0f);
    EXPECT_EQ(animator->GetFloat(speedHash), 3.0f);
    animator->SetBool(PE::Animator::StringToHash(AS("Grounded")), true);
    animator->SetTrigger(PE::Animator::StringToHash(AS("Jump")));
    bool grounded = false;
    bool jump = false;
    // The values are read from the playable itself, which shows that they passed through the
    // animator. A trigger that has been set reads as true through GetBool as well.
    playable->GetBool(PE::Animator::StringToHash(AS("Grounded")), &grounded);
    playable->GetBool(PE::Animator::StringToHash(AS("Jump")), &jump);
    EXPECT_TRUE(grounded);
    EXPECT_TRUE(jump);
    // A hash no parameter has leaves the animator as it was and raises nothing.
    EXPECT_EQ(RaisedBy([&] { animator->SetFloat(12345, 9.0f); }).type, "");
    EXPECT_EQ(animator->GetFloat(speedHash), 3.0f);

    // The chain is taken apart from the animator down: it lets go of the playable first, then the
    // graph that created the playable goes, then the controller the playable used. In another
    // order something would still refer to a destroyed object.
    native.Unbind();
    PlayableGraph::Destroy(graph);
    DestroyImmediate(&controller);
    PE::Object::DestroyImmediate(runner);
    // The managed animator is still reachable after its native object is gone. It raises with an
    // empty message here, unlike the cleaned-up curve, whose message is GetRef.
    const Raised gone = RaisedBy([&] { animator->set_speed(1.0f); });
    EXPECT_EQ(gone.type, "System.NullReferenceException");
    EXPECT_EQ(gone.message, "");
    EXPECT_EQ(RaisedBy([&] { animator->GetCurrentAnimatorStateInfo(0); }).type,
              "System.NullReferenceException");
}
