/*
 * Exercises handle comparison, attribute values, overridable state callbacks and static event
 * delegates. The script classes defined here report through globals, a call counter and the last
 * object received, because they are reached through delegates or virtual calls. Cases that read
 * the counter set it to zero first. The static handlers would outlive their test, so they are
 * cleared at its end.
 */
#include "Managed/PlimoEngine/Core/EngineNotifications.h"
#include "Managed/PlimoEngine/Core/MarkerAttributes.h"
#include "Managed/PlimoEngine/Core/StateMachineBehaviour.h"
#include "Managed/PlimoEngine/Tests/TestScripts.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"

#include <gtest/gtest.h>

#include <string>

// Pointer equality of tracked references, the state-machine callbacks, default-value attributes and
// the two notifications the engine raises by name.

using brenic::ClassOf;
using brenic::Ref;
using PlimoEngine::TrackedReference;
using PlimoEngineTesting::RaisedClass;
using PlimoEngineTesting::Text;
using PlimoEngineTesting::Utf8;

namespace NotificationCases
{
int g_Calls = 0;
// A raw pointer, used to check identity while the test itself still holds the object.
PlimoEngine::RectTransform* g_Driven = nullptr;

class Handlers : public System::Object
{
    PLIMO_CLASS(Handlers, System::Object)
public:
    void Updated() { ++g_Calls; }
    void Reapply(Ref<PlimoEngine::RectTransform> driven)
    {
        ++g_Calls;
        g_Driven = driven.Get();
    }
    void Throws() { brenic::RaiseNew(ClassOf<System::InvalidOperationException>(), "handler"); }
};

class EnterOnly : public PlimoEngine::StateMachineBehaviour
{
    PLIMO_CLASS(EnterOnly, PlimoEngine::StateMachineBehaviour)
public:
    void OnStateEnter(Ref<PlimoEngine::Animator>, PlimoEngine::AnimatorStateInfo, int32_t layer) override
    {
        // Adding the layer instead of one lets the total show which calls got here.
        g_Calls += layer;
    }
};
} // namespace NotificationCases

// Bound finds a handler by its name in this description, so a handler missing here could not be
// attached.
PLIMO_DESCRIBE(NotificationCases::Handlers, kPlimoEngineTestImage, "NotificationCases", "Handlers")
{
    d.Method("Updated", &NotificationCases::Handlers::Updated);
    d.Method("Reapply", &NotificationCases::Handlers::Reapply);
    d.Method("Throws", &NotificationCases::Handlers::Throws);
}
PLIMO_DESCRIBE(NotificationCases::EnterOnly, kPlimoEngineTestImage, "NotificationCases", "EnterOnly")
{
}

namespace
{
// The number serves as a pointer value to compare and is not followed here, so made-up addresses
// will do. Zero makes a dead handle.
Ref<TrackedReference> Tracked(uintptr_t pointer)
{
    Ref<TrackedReference> handle = brenic::New<TrackedReference>();
    handle->nativePointer = reinterpret_cast<void*>(pointer);
    return handle;
}

template <typename D>
Ref<D> Bound(Ref<System::Object> target, const char* method)
{
    // The method is looked up on the target's run-time class. CreateDelegate returns a general
    // delegate, so the result is cast to the wanted type.
    return Ref<D>::FromObject(System::Delegate::CreateDelegate(
                                  brenic::TypeObjectOf<D>(), target,
                                  brenic::NewMethodInfo(brenic::FindMethod(target->GetClass(), method, -1)))
                                  .GetObject());
}
} // namespace

TEST(TrackedReferences, EqualByPointerAndADeadHandleEqualsNull)
{
    Ref<TrackedReference> a = Tracked(0x40);
    Ref<TrackedReference> sameAsA = Tracked(0x40);
    Ref<TrackedReference> b = Tracked(0x80);
    Ref<TrackedReference> dead = Tracked(0);
    struct Case
    {
        Ref<TrackedReference> x, y;
        bool equal;
    };
    // Null and dead handles appear on either side, so an operator that read nativePointer without
    // checking for null first would fail on these rows.
    const Case cases[] = {
        {a, sameAsA, true},    {a, b, false},       {nullptr, nullptr, true}, {dead, nullptr, true},
        {nullptr, dead, true}, {a, nullptr, false}, {dead, Tracked(0), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TrackedReference::op_Equality(c.x, c.y), c.equal);
        EXPECT_EQ(TrackedReference::op_Inequality(c.x, c.y), !c.equal);
    }
    // Any object that is no handle counts as null.
    EXPECT_FALSE(a->Equals(Text("text")));
    // The text counts as null and a dead handle equals null, so this is true, while the live
    // handle above gives false for the same text.
    EXPECT_TRUE(dead->Equals(Text("text")));
    EXPECT_TRUE(a->Equals(sameAsA));
    // The hash is the pointer value itself, shown here for a small address that fits in 32 bits.
    EXPECT_EQ(Tracked(0x1234)->GetHashCode(), 0x1234);
}

TEST(ParameterDefaults, EqualByTheirValues)
{
    // New does not take the value; it arrives through CtorValue, which has to run before the
    // attribute is compared.
    auto make = [](Ref<System::Object> value)
    {
        Ref<PlimoEngine::ParameterDefaultAttribute> attribute =
            brenic::New<PlimoEngine::ParameterDefaultAttribute>();
        attribute->CtorValue(value);
        return attribute;
    };
    EXPECT_TRUE(make(nullptr)->Equals(make(nullptr)));
    EXPECT_TRUE(make(Text("false"))->Equals(make(Text("false"))));
    // Attributes that compare equal must also give equal hashes, or lookups in hashed collections
    // would miss them.
    EXPECT_EQ(make(Text("false"))->GetHashCode(), make(Text("false"))->GetHashCode());
    EXPECT_FALSE(make(Text("false"))->Equals(make(nullptr)));
    // A null value differs from the text "null", and below, an attribute holding "-1" differs from
    // the bare string "-1".
    EXPECT_FALSE(make(nullptr)->Equals(make(Text("null"))));
    EXPECT_FALSE(make(Text("-1"))->Equals(Text("-1")));
    EXPECT_EQ(Utf8(Ref<System::String>::FromObject(make(Text("Vector3.up"))->get_Value().GetObject())),
              "Vector3.up");
}

TEST(StateMachineBehaviours, CallbacksAreEmptyUntilOverridden)
{
    brenic::ClassRecord* base = ClassOf<PlimoEngine::StateMachineBehaviour>();
    int32_t callbacks = 0;
    // Searching backwards from position 0 can match only at the very start, so this counts the
    // described methods whose names begin with "OnState", OnStateMachineEnter among them.
    for (int32_t i = 0; i < base->methodCount; ++i)
        callbacks += std::string(base->methods[i]->name).rfind("OnState", 0) == 0 ? 1 : 0;
    EXPECT_EQ(callbacks, 14);
    EXPECT_TRUE(brenic::InheritsFrom(base, ClassOf<PlimoEngine::ScriptableObject>()));

    NotificationCases::g_Calls = 0;
    Ref<NotificationCases::EnterOnly> behaviour = brenic::New<NotificationCases::EnterOnly>();
    Ref<PlimoEngine::StateMachineBehaviour> asBase = behaviour;
    // The calls go through the base type, so virtual dispatch has to find the override. Only
    // OnStateEnter is overridden and adds its layer, 3; the two calls with 5 must add nothing, or
    // the total would be 8 or 13.
    asBase->OnStateEnter(nullptr, {}, 3);
    asBase->OnStateExit(nullptr, {}, 5);
    asBase->OnStateMachineEnter(nullptr, 5);
    EXPECT_EQ(NotificationCases::g_Calls, 3);
}

TEST(EngineNotifications, EntryPointsCallTheirHandlersOnlyWhenSet)
{
    using PlimoEngine::RectTransform;
    using PlimoEngine::RemoteSettings;
    NotificationCases::g_Calls = 0;
    // This part needs both static handlers to be null still: the calls must then return without
    // raising and leave the counter at 0.
    RemoteSettings::CallOnUpdate();
    RectTransform::SendReapplyDrivenProperties(nullptr);
    EXPECT_EQ(NotificationCases::g_Calls, 0);

    Ref<NotificationCases::Handlers> handlers = brenic::New<NotificationCases::Handlers>();
    RemoteSettings::updated = Bound<RemoteSettings::UpdatedEventHandler>(handlers, "Updated");
    RectTransform::reapplyDrivenProperties =
        Bound<RectTransform::ReapplyDrivenProperties>(handlers, "Reapply");
    Ref<RectTransform> driven = brenic::New<RectTransform>();
    RemoteSettings::CallOnUpdate();
    RectTransform::SendReapplyDrivenProperties(driven);
    // The counter was still 0, and each entry point has called its handler once.
    EXPECT_EQ(NotificationCases::g_Calls, 2);
    EXPECT_EQ(NotificationCases::g_Driven, driven.Get());

    // The engine's by-name calls reach the same entry points; a handler's exception propagates.
    RemoteSettings::updated = Bound<RemoteSettings::UpdatedEventHandler>(handlers, "Throws");
    // The assignment above replaced the earlier handler. The exception must pass through both the
    // delegate and CallOnUpdate, neither of them swallowing it.
    EXPECT_EQ(RaisedClass([] { RemoteSettings::CallOnUpdate(); }),
              ClassOf<System::InvalidOperationException>());
    RemoteSettings::updated = nullptr;
    RectTransform::reapplyDrivenProperties = nullptr;
    // A nested class is joined to its outer class with a plus sign in the full name, while a dot
    // follows the namespace.
    EXPECT_EQ(Utf8(brenic::TypeObjectOf<RemoteSettings::UpdatedEventHandler>()->get_FullName()),
              "PlimoEngine.RemoteSettings+UpdatedEventHandler");
}

TEST(EngineNotifications, HelpAddressesAreKept)
{
    Ref<PlimoEngine::HelpURLAttribute> help = brenic::New<PlimoEngine::HelpURLAttribute>();
    help->CtorUrl(Text("https://example.invalid/help"));
    EXPECT_EQ(Utf8(help->get_URL()), "https://example.invalid/help");
}
