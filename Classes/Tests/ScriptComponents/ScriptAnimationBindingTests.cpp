/*
 * Puts scripts with a known set of fields on fresh game objects, binds curves to those fields
 * through the animation binding cache, and checks both where a curve points and what a write
 * through it does. Cases turn an attribute path and a script instance ID into a generic binding,
 * then resolve that against a game object's Transform into a bound curve. Expected addresses are
 * taken straight from the managed instance, so a match proves the curve writes into the live
 * script. The cache is shared by the whole process, so tables can outlive a case, and an exact
 * table count is only expected after a script reload has emptied it.
 */
#include "Classes/Tests/ScriptComponents/ScriptComponentTestEngine.h"
#include "Classes/Tests/ScriptComponents/ScriptComponentTestScripts.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"

#include <gtest/gtest.h>

// Curves on the fields of script components, bound by the animation binding cache through the tables
// it builds from the scripts' type trees.
namespace ScriptAnimationBindingTests
{
// Nested in AnimatedFields as b, so its float is reached by the path "b.a". Its managed name is
// AnimatedInner, not the C++ name.
struct Inner
{
    PLIMO_VALUE_TYPE(Inner)
public:
    float a;
};

// The field types cover the different binding outcomes: speed, visible and b.a accept float
// curves, target accepts a reference curve only, count is refused as a float curve and partner as
// a reference curve.
class AnimatedFields : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(AnimatedFields, PlimoEngine::MonoBehaviour)
public:
    float speed;
    bool visible;
    Inner b;
    int32_t count;
    brenic::Ref<PlimoEngine::Transform> target;
    brenic::Ref<PlimoEngine::MonoBehaviour> partner;
};

// Adds no fields, so a curve that binds here must have found a field declared by the base class.
class DerivedAnimatedFields : public AnimatedFields
{
    PLIMO_CLASS(DerivedAnimatedFields, AnimatedFields)
};
} // namespace ScriptAnimationBindingTests

PLIMO_DESCRIBE_VALUE_TYPE(ScriptAnimationBindingTests::Inner, kScriptComponentTestImage, "ScriptTests",
                          "AnimatedInner")
{
    d.Serializable();
    d.Field("a", &ScriptAnimationBindingTests::Inner::a, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(ScriptAnimationBindingTests::AnimatedFields, kScriptComponentTestImage, "ScriptTests",
               "AnimatedFields")
{
    using ScriptAnimationBindingTests::AnimatedFields;
    d.Field("speed", &AnimatedFields::speed, brenic::kFieldPublic);
    d.Field("visible", &AnimatedFields::visible, brenic::kFieldPublic);
    d.Field("b", &AnimatedFields::b, brenic::kFieldPublic);
    d.Field("count", &AnimatedFields::count, brenic::kFieldPublic);
    d.Field("target", &AnimatedFields::target, brenic::kFieldPublic);
    d.Field("partner", &AnimatedFields::partner, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(ScriptAnimationBindingTests::DerivedAnimatedFields, kScriptComponentTestImage, "ScriptTests",
               "DerivedAnimatedFields")
{
}

using namespace ScriptAnimationBindingTests;

namespace
{
// The cast is unchecked: the behaviour must run AnimatedFields or a class derived from it. The
// result points into the managed instance itself, which lets the tests compare field addresses
// with a curve's value pointer.
AnimatedFields* Fields(MonoBehaviour& behaviour)
{
    return reinterpret_cast<AnimatedFields*>(behaviour.GetInstance());
}

// Returns the type record of what was bound, or null when nothing binds. The script argument is
// the instance ID of the script, not of the component, and the empty path keeps the lookup on the
// given game object.
const TypeRecord* BindField(GameObject& gameObject, int32_t script, const char* attribute, bool reference,
                            BoundCurve& bound)
{
    AnimationBindingCache& cache = *GetAnimationBindingCache();
    GenericBinding binding;
    cache.CreateGenericBinding("", MonoBehaviour::GetClassTypeRecord(), script, attribute, reference,
                               binding);
    return cache.BindCurve(binding, *gameObject.QueryComponent<Transform>(), bound);
}
} // namespace

TEST(ScriptAnimationBinding, ScriptFieldsBindByTheirDottedPath)
{
    // Fatal, because BindField dereferences the cache.
    ASSERT_NE(GetAnimationBindingCache(), nullptr);
    GameObject& gameObject = NewGameObject("AnimatedScript");
    MonoBehaviour* behaviour = AddScript(gameObject, brenic::ClassOf<AnimatedFields>());
    ASSERT_NE(behaviour, nullptr);
    const int32_t script = behaviour->GetScriptInstanceID();
    AnimatedFields* fields = Fields(*behaviour);
    // A null result marks a row that must bind nothing. The lone "a" is such a row: a nested field
    // is found by its full path "b.a", not by its own name.
    const struct
    {
        const char* attribute;
        bool reference;
        const TypeRecord* result;
        void* field;
    } cases[] = {
        {"speed", false, &BuiltinValueTypes::Float, &fields->speed},
        {"visible", false, &BuiltinValueTypes::Bool, &fields->visible},
        {"b.a", false, &BuiltinValueTypes::Float, &fields->b.a},
        {"a", false, nullptr, nullptr},
        {"count", false, nullptr, nullptr},
        // A reference curve on a float field binds nothing, nor a float curve on a reference field.
        {"speed", true, nullptr, nullptr},
        {"target", false, nullptr, nullptr},
        {"target", true, Transform::GetClassTypeRecord(), &fields->target},
        // Script references are not animated.
        {"partner", true, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        // A fresh curve for each row, so a row that binds nothing cannot pass or fail on pointers
        // left by the row before.
        BoundCurve bound;
        EXPECT_EQ(BindField(gameObject, script, c.attribute, c.reference, bound), c.result) << c.attribute;
        EXPECT_EQ(bound.value, c.field) << c.attribute;
        EXPECT_EQ(bound.targetObject, c.result != nullptr ? behaviour : nullptr) << c.attribute;
    }
    // This curve is bound to b.a, so the write must land inside the nested struct. 2.5 is exact in
    // binary, which makes the plain equality check sound.
    BoundCurve speed;
    ASSERT_NE(BindField(gameObject, script, "b.a", false, speed), nullptr);
    EXPECT_TRUE(SetBoundFloatValue(speed, 2.5f));
    EXPECT_EQ(fields->b.a, 2.5f);

    // The script component's own switch goes through the binder its class registered.
    GenericBinding enabled;
    GetAnimationBindingCache()->CreateGenericBinding("", MonoBehaviour::GetClassTypeRecord(), script,
                                                     "m_Enabled", false, enabled);
    // The custom type is already set when the generic binding is created, before any game object
    // is involved.
    EXPECT_EQ(enabled.customType, 24);
    BoundCurve enabledCurve;
    ASSERT_NE(
        GetAnimationBindingCache()->BindCurve(enabled, *gameObject.QueryComponent<Transform>(), enabledCurve),
        nullptr);
    EXPECT_EQ(enabledCurve.targetObject, behaviour);
    // A small non-zero value still counts as off: 0.0005 disables the behaviour and 1.0 enables it
    // again.
    SetBoundFloatValue(enabledCurve, 0.0005f);
    EXPECT_FALSE(behaviour->GetEnabled());
    SetBoundFloatValue(enabledCurve, 1.0f);
    EXPECT_TRUE(behaviour->GetEnabled());

    // A script the game object does not run binds nothing.
    GameObject& bare = NewGameObject("Bare");
    BoundCurve none;
    EXPECT_EQ(BindField(bare, script, "speed", false, none), nullptr);
    // A failed bind leaves the curve's type at 0.
    EXPECT_EQ(none.boundType, 0);
    DestroyImmediate(&bare);
    DestroyImmediate(&gameObject);
}

TEST(ScriptAnimationBinding, AReferenceCurveStoresTheWrapperOfTheObjectOfItsClass)
{
    GameObject& gameObject = NewGameObject("Referencing");
    GameObject& other = NewGameObject("Referenced");
    MonoBehaviour* behaviour = AddScript(gameObject, brenic::ClassOf<AnimatedFields>());
    ASSERT_NE(behaviour, nullptr);
    Transform* otherTransform = other.QueryComponent<Transform>();
    BoundCurve bound;
    ASSERT_EQ(BindField(gameObject, behaviour->GetScriptInstanceID(), "target", true, bound),
              Transform::GetClassTypeRecord());
    // A null reference field reads back as instance ID 0.
    EXPECT_EQ(GetBoundObjectReference(bound), 0);

    EXPECT_TRUE(SetBoundObjectReference(bound, otherTransform->GetInstanceID()));
    // Writing the same ID again returns false because the field does not change, so false alone
    // does not mean that the object was refused.
    EXPECT_FALSE(SetBoundObjectReference(bound, otherTransform->GetInstanceID()));
    EXPECT_EQ(GetBoundObjectReference(bound), otherTransform->GetInstanceID());
    // The field holds a managed wrapper, not the native object; the wrapper's cached pointer must
    // lead back to the same Transform.
    auto* managed = Fields(*behaviour)->target.GetObject();
    ASSERT_NE(managed, nullptr);
    EXPECT_EQ(static_cast<Object*>(
                  Scripting::GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(managed))),
              otherTransform);

    // An object of another class would break the field's type: it is refused and the field kept.
    EXPECT_FALSE(SetBoundObjectReference(bound, other.GetInstanceID()));
    // The refused ID was that of the game object, which is not swapped for its Transform.
    EXPECT_EQ(GetBoundObjectReference(bound), otherTransform->GetInstanceID());

    // ID 0 is accepted for a field of any class shown here and clears it; it returns true because
    // the field held a reference until now.
    EXPECT_TRUE(SetBoundObjectReference(bound, 0));
    EXPECT_EQ(Fields(*behaviour)->target.GetObject(), nullptr);
    EXPECT_EQ(GetBoundObjectReference(bound), 0);
    DestroyImmediate(&other);
    DestroyImmediate(&gameObject);
}

TEST(ScriptAnimationBinding, ComponentsOfOneClassShareATableUntilTheScriptsReload)
{
    AnimationBindingCache& cache = *GetAnimationBindingCache();
    GameObject& first = NewGameObject("First");
    GameObject& second = NewGameObject("Second");
    MonoBehaviour* one = AddScript(first, brenic::ClassOf<AnimatedFields>());
    MonoBehaviour* two = AddScript(second, brenic::ClassOf<AnimatedFields>());
    ASSERT_TRUE(one != nullptr && two != nullptr);
    const animation_binding::PropertyTable* table = cache.GetScriptTable(*one);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(cache.GetScriptTable(*two), table);
    // Earlier cases may have left tables behind, so this count is only checked to be at least 1.
    const size_t count = cache.GetScriptTableCount();
    // Empties the cache, so the table pointer taken above must not be used after this.
    EngineCallbackHub::Get().didReloadAllScripts.Invoke();
    EXPECT_EQ(cache.GetScriptTableCount(), 0u);
    BoundCurve bound;
    EXPECT_EQ(BindField(second, two->GetScriptInstanceID(), "visible", false, bound),
              &BuiltinValueTypes::Bool);
    EXPECT_EQ(bound.value, &Fields(*two)->visible);
    // Binding on the second object built its table again on demand, and nothing else was built.
    EXPECT_EQ(cache.GetScriptTableCount(), 1u);
    EXPECT_GE(count, 1u);
    DestroyImmediate(&first);
    DestroyImmediate(&second);
}

TEST(ScriptAnimationBinding, ACurveOnABaseScriptBindsItsDerivedComponent)
{
    GameObject& gameObject = NewGameObject("Derived");
    // This object only supplies the script instance ID of the base class; the curve is bound on
    // the other one.
    MonoBehaviour* base = AddScript(NewGameObject("Base"), brenic::ClassOf<AnimatedFields>());
    MonoBehaviour* derived = AddScript(gameObject, brenic::ClassOf<DerivedAnimatedFields>());
    ASSERT_TRUE(base != nullptr && derived != nullptr);
    BoundCurve bound;
    EXPECT_EQ(BindField(gameObject, base->GetScriptInstanceID(), "speed", false, bound),
              &BuiltinValueTypes::Float);
    // The target is the derived component, although the binding names the base script.
    EXPECT_EQ(bound.targetObject, derived);
    EXPECT_EQ(bound.value, &Fields(*derived)->speed);
    DestroyImmediate(&gameObject);
    DestroyImmediate(&base->GetGameObject());
}
