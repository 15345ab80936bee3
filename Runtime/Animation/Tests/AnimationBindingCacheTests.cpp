/*
 * Checks how an animation curve reaches its target: path, class and attribute name become a hashed
 * binding, the binding resolves to a target, and values are then written, read back and reported
 * as changes. The cache tests use a root "A" with a child "B" that carries a probe component, and
 * each test gets its own fixture and cache. The property tests go through accessors onto a static
 * light record, so they need no component. The module test works on the process-wide cache and
 * relies on the module's clean-up to drop the binder it registers.
 */
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Kinevra/Clip/TransformAttribute.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SceneGraph/Animation/GenericPropertyBinding.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace animation_binding;

// A component with one field of each kind the binding tables tell apart.
class BindingProbe : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(BindingProbe, Component)
public:
    BindingProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // Counts only the notices sent for animated changes, so a test can tell how often the probe
    // was told.
    void PostLoad(PostLoadMode mode) override
    {
        if (mode == kPostLoadAnimated)
            ++animatedNotices;
    }

    // Gives the probe a nested value, whose leaf binds under the dotted path "b.a" and not under
    // the bare name "a".
    struct Inner
    {
        DECLARE_SERIALIZE_TYPE("Inner")
        float a = 0;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(a);
        }
    };

    float speed = 1.5f;
    bool visible = true;
    // Has the same storage type as counter; the flag passed in Transfer is what sets the two
    // apart.
    uint8_t checkBox = 0;
    uint8_t counter = 0;
    float locked = 0;
    Inner b;
    // An integer field, which the tests expect not to bind as a plain field curve.
    int32_t count = 0;
    int animatedNotices = 0;
};

// Adds no fields, just a type record of its own, so the tests can tell a match on the exact class
// from a match through a base class.
class DerivedBindingProbe : public BindingProbe
{
    PLIMO_DECLARE_OBJECT_CLASS(DerivedBindingProbe, BindingProbe)
public:
    DerivedBindingProbe(MemLabelIdentifier label, ObjectCreationMode mode) : BindingProbe(label, mode) {}
};

template <class TransferFunction>
void BindingProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(speed);
    TRANSFER(visible);
    // The flag makes this byte bind as a Bool; counter, sent without it, does not bind at all.
    transfer.Transfer(checkBox, "checkBox", kMetaShowAsCheckBox);
    TRANSFER(counter);
    // The bit that keeps a field away from animation.
    transfer.Transfer(locked, "locked", 1u << 23);
    transfer.Align();
    TRANSFER(b);
    TRANSFER(count);
}

PLIMO_IMPLEMENT_OBJECT_SERIALIZE(BindingProbe)
PLIMO_REGISTER_CLASS(BindingProbe, 900761);
PLIMO_REGISTER_CLASS(DerivedBindingProbe, 900762);

namespace
{
// Hashes the characters without the terminating zero, giving the value the tests expect in a
// binding's path and attribute.
uint32_t Crc(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

class BindingCacheTest : public ::testing::Test
{
protected:
    // Parents the child under the root, which is the one object the tear-down destroys by name.
    void SetUp() override
    {
        root = NewGameObject("A", nullptr);
        child = NewGameObject("B", TransformOf(root));
        probe = static_cast<BindingProbe*>(AddComponent(*child, BindingProbe::GetClassTypeRecord()));
    }
    void TearDown() override { DestroyObjectImmediateChecked(root, true); }

    static GameObject* NewGameObject(const char* name, Transform* parent)
    {
        GameObject* go = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        go->SetName(name);
        // Added before the parenting step, because the parent link runs between transforms and
        // TransformOf looks this component up.
        Transform* t = static_cast<Transform*>(AddComponent(*go, Transform::GetClassTypeRecord()));
        if (parent != nullptr)
            t->SetParent(parent, false);
        return go;
    }
    static Transform* TransformOf(GameObject* go) { return go->QueryComponent<Transform>(); }

    // Runs both steps, names to binding and binding to target. The path goes only into the
    // binding: the transform passed on is the child's whatever the path says, so an empty path
    // here tests the rule for the root path and not the root object.
    const TypeRecord* Bind(const char* path, const TypeRecord* type, const char* attribute, bool reference,
                           BoundCurve& bound)
    {
        GenericBinding binding;
        // The zero is the script's instance ID, meaning no script.
        cache.CreateGenericBinding(path, type, 0, attribute, reference, binding);
        return cache.BindCurve(binding, *TransformOf(child), bound);
    }

    AnimationBindingCache cache;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    BindingProbe* probe = nullptr;
};

TEST(TransformAttributeTest, NamesOfTheFourLocalAttributesGiveTheirCodes)
{
    EXPECT_EQ(kinevra::TransformAttributeFromHash(Crc("m_LocalPosition")), 1);
    EXPECT_EQ(kinevra::TransformAttributeFromHash(Crc("m_LocalRotation")), 2);
    EXPECT_EQ(kinevra::TransformAttributeFromHash(Crc("m_LocalScale")), 3);
    EXPECT_EQ(kinevra::TransformAttributeFromHash(Crc("m_LocalEuler")), 4);
    // Attributes are matched by the hash of the whole name, so a single axis such as ".x" is not a
    // transform attribute.
    EXPECT_EQ(kinevra::TransformAttributeFromHash(Crc("m_LocalPosition.x")), -1);
    EXPECT_EQ(kinevra::TransformAttributeFromHash(0), -1);
}

// A transform attribute is stored as its small code in place of the name's hash, and the custom
// type marks which of the two the number is.
TEST_F(BindingCacheTest, GenericBindingsCarryHashesAndTransformCodes)
{
    const TypeRecord* transform = Transform::GetClassTypeRecord();
    GenericBinding binding;
    cache.CreateGenericBinding("B/C", transform, 0, "m_LocalRotation", false, binding);
    EXPECT_EQ(binding.path, Crc("B/C"));
    // The code for "m_LocalRotation", the same 2 that the hash lookup gives in the test above.
    EXPECT_EQ(binding.attribute, 2u);
    EXPECT_EQ(binding.customType, kTransformCustomType);
    EXPECT_TRUE(IsTransformBinding(binding));

    // A reference curve on the same name, another attribute and no class all stay plain.
    const struct
    {
        const TypeRecord* type;
        const char* attribute;
        bool reference;
    } plain[] = {{transform, "m_LocalRotation", true},
                 {transform, "m_Other", false},
                 {nullptr, "m_LocalScale", false}};
    // Each row breaks one condition for the transform form, so the attribute stays the CRC of the
    // name and the custom type stays 0. The 7 passed in must come back as the script's instance
    // ID.
    for (const auto& c : plain)
    {
        GenericBinding out;
        cache.CreateGenericBinding("B", c.type, 7, c.attribute, c.reference, out);
        EXPECT_EQ(out.attribute, Crc(c.attribute)) << c.attribute;
        EXPECT_EQ(out.customType, 0) << c.attribute;
        EXPECT_EQ(out.isPPtrCurve, c.reference ? 1 : 0);
        EXPECT_EQ(out.script.GetInstanceID(), 7);
        EXPECT_FALSE(IsTransformBinding(out));
    }
}

// The active flag is refused for the empty path, which stands for the root, and another game
// object attribute is refused even below it.
TEST_F(BindingCacheTest, ActivityBindsOnlyBelowTheRoot)
{
    BoundCurve bound;
    EXPECT_EQ(Bind("", GameObject::GetClassTypeRecord(), "m_IsActive", false, bound), nullptr);
    EXPECT_EQ(Bind("B", GameObject::GetClassTypeRecord(), "m_Name", false, bound), nullptr);
    ASSERT_EQ(Bind("B", GameObject::GetClassTypeRecord(), "m_IsActive", false, bound),
              &BuiltinValueTypes::Bool);
    EXPECT_EQ(bound.boundType, kBoundGameObjectActive);
    EXPECT_EQ(bound.targetObject, child);
    // A value counts as on by its distance from zero, not its sign: -0.5 activates the child,
    // while 0.0005 is near enough to zero to deactivate it.
    const struct
    {
        float value;
        bool active;
    } cases[] = {{1.0f, true}, {0.0005f, false}, {-0.5f, true}, {0.0f, false}};
    for (const auto& c : cases)
    {
        // Expected false even when the state flips, as when -0.5 follows 0.0005 and turns the
        // inactive child on: activity writes do not report a change.
        EXPECT_FALSE(SetBoundFloatValue(bound, c.value));
        EXPECT_EQ(child->IsActive(), c.active) << c.value;
        EXPECT_EQ(GetBoundFloatValue(bound), c.active ? 1.0f : 0.0f);
    }
}

// A field curve must yield the value type and the address of the field inside the component.
// Refused are a plain byte, a field barred from animation, an integer, an incomplete path and a
// reference curve on a float.
TEST_F(BindingCacheTest, ComponentFieldsBindThroughTheirTypeTreeTable)
{
    const TypeRecord* type = BindingProbe::GetClassTypeRecord();
    const struct
    {
        const char* attribute;
        bool reference;
        const TypeRecord* result;
        // Address the bound curve must hold, null where the binding is refused.
        void* field;
    } cases[] = {
        {"speed", false, &BuiltinValueTypes::Float, &probe->speed},
        {"visible", false, &BuiltinValueTypes::Bool, &probe->visible},
        {"checkBox", false, &BuiltinValueTypes::Bool, &probe->checkBox},
        {"b.a", false, &BuiltinValueTypes::Float, &probe->b.a},
        {"counter", false, nullptr, nullptr},
        {"locked", false, nullptr, nullptr},
        {"count", false, nullptr, nullptr},
        {"a", false, nullptr, nullptr},
        {"speed", true, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        // Fresh for each row, so a refused bind is checked against an untouched curve and not
        // against the row before.
        BoundCurve bound;
        EXPECT_EQ(Bind("B", type, c.attribute, c.reference, bound), c.result) << c.attribute;
        EXPECT_EQ(bound.value, c.field) << c.attribute;
        EXPECT_EQ(bound.targetObject, c.result != nullptr ? probe : nullptr) << c.attribute;
        if (c.result == nullptr)
            EXPECT_EQ(bound.boundType, kBoundNone) << c.attribute;
    }
    // The class's table is built once.
    EXPECT_EQ(cache.GetComponentTable(*probe), cache.GetComponentTable(*probe));
    BoundCurve missing;
    // The child carries the base probe, which does not satisfy a binding that asks for the derived
    // class.
    EXPECT_EQ(Bind("B", DerivedBindingProbe::GetClassTypeRecord(), "speed", false, missing), nullptr);
}

// The result of a write tells whether the stored value changed, not whether the curve value did.
TEST_F(BindingCacheTest, FieldWritesReportOnlyRealChanges)
{
    BoundCurve flag;
    ASSERT_NE(Bind("B", BindingProbe::GetClassTypeRecord(), "visible", false, flag), nullptr);
    const struct
    {
        float value;
        bool stored;
        // The rows depend on their order, starting from true: 0.0005 stores false and is a change,
        // 0 stores false again and is none, -0.5 turns the flag on, and 2 leaves it on.
        bool changed;
    } flags[] = {{0.0005f, false, true}, {0.0f, false, false}, {-0.5f, true, true}, {2.0f, true, false}};
    for (const auto& c : flags)
    {
        EXPECT_EQ(SetBoundFloatValue(flag, c.value), c.changed) << c.value;
        EXPECT_EQ(probe->visible, c.stored) << c.value;
        EXPECT_EQ(GetBoundFloatValue(flag), c.stored ? 1.0f : 0.0f);
    }
    BoundCurve number;
    ASSERT_NE(Bind("B", BindingProbe::GetClassTypeRecord(), "b.a", false, number), nullptr);
    // The field starts at 0, so the first write of 3 is a change and the repeat is not.
    EXPECT_TRUE(SetBoundFloatValue(number, 3.0f));
    EXPECT_FALSE(SetBoundFloatValue(number, 3.0f));
    EXPECT_EQ(probe->b.a, 3.0f);
    EXPECT_EQ(GetBoundFloatValue(number), 3.0f);
    // Tracking nulls the target of a destroyed component; its field is not touched any more.
    number.targetObject = nullptr;
    EXPECT_FALSE(SetBoundFloatValue(number, 5.0f));
    EXPECT_EQ(probe->b.a, 3.0f);
    // With no target the read gives 0, although the field itself still holds 3.
    EXPECT_EQ(GetBoundFloatValue(number), 0.0f);
}

// The factor of ten keeps the curve value apart from the stored one, so a test can see that the
// accessors ran and the field was not written directly.
float ReadSpeed(Object* target)
{
    return static_cast<BindingProbe*>(target)->speed * 10.0f;
}

void WriteSpeed(Object* target, float value)
{
    static_cast<BindingProbe*>(target)->speed = value / 10.0f;
}

// A binder registered for the base probe must also serve bindings made for the derived class.
TEST_F(BindingCacheTest, BinderOfABaseClassClaimsDerivedBindings)
{
    GenericPropertyBinding binder;
    binder.RegisterProperty("m_Speed", &BuiltinValueTypes::Float, &ReadSpeed, &WriteSpeed);
    // The 25 is the kind: it comes back as the custom type of the bindings this binder claims and
    // is the key GetBinder looks up.
    cache.RegisterBinding(BindingProbe::GetClassTypeRecord(), 25, &binder);
    EXPECT_EQ(cache.GetBinder(25), &binder);

    // Leaves the derived component as the one probe on the child, so the target check has a single
    // possible answer. The fixture's probe pointer must not be used after this.
    DestroyObjectImmediateChecked(probe, true);
    DerivedBindingProbe* derived =
        static_cast<DerivedBindingProbe*>(AddComponent(*child, DerivedBindingProbe::GetClassTypeRecord()));
    GenericBinding binding;
    cache.CreateGenericBinding("B", DerivedBindingProbe::GetClassTypeRecord(), 0, "m_Speed", false, binding);
    EXPECT_EQ(binding.customType, 25);
    BoundCurve bound;
    ASSERT_EQ(cache.BindCurve(binding, *TransformOf(child), bound), &BuiltinValueTypes::Float);
    EXPECT_EQ(bound.binder, &binder);
    EXPECT_EQ(bound.targetObject, derived);
    // A write through the binder reports no change, although the speed goes from 1.5 to 4 (40
    // divided by ten).
    EXPECT_FALSE(SetBoundFloatValue(bound, 40.0f));
    EXPECT_EQ(derived->speed, 4.0f);
    EXPECT_EQ(GetBoundFloatValue(bound), 40.0f);
    // The Animator's entry point must resolve the same binding when a binder has claimed it.
    BoundCurve viaAnimator;
    EXPECT_EQ(cache.BindAnimatorCurve(binding, *TransformOf(child), viaAnimator), &BuiltinValueTypes::Float);

    // The binder's class on no component of the game object binds nothing.
    GenericBinding elsewhere = binding;
    // Passed to both refused binds below, where only the null result is checked.
    BoundCurve none;
    EXPECT_EQ(cache.BindCurve(elsewhere, *TransformOf(root), none), nullptr);
    // The Animator leaves plain field curves to its own path.
    GenericBinding field;
    cache.CreateGenericBinding("B", DerivedBindingProbe::GetClassTypeRecord(), 0, "visible", false, field);
    EXPECT_EQ(cache.BindAnimatorCurve(field, *TransformOf(child), none), nullptr);
}

TEST_F(BindingCacheTest, BinderKindsOutsideTheTableAreRefused)
{
    GenericPropertyBinding binder;
    // Declared ahead of the two registrations so that it catches their messages.
    LogCapture log;
    // 31 lies just past the last kind and -1 just below the first, so both ends of the range are
    // tried.
    cache.RegisterBinding(BindingProbe::GetClassTypeRecord(), 31, &binder);
    cache.RegisterBinding(BindingProbe::GetClassTypeRecord(), -1, &binder);
    EXPECT_EQ(
        log.Count("Animation binder of kind 31 for BindingProbe not registered: kinds run from 0 to 30."), 1);
    // One message for each refused kind; the text is compared for 31 alone.
    EXPECT_EQ(log.Entries().size(), 2u);
    GenericBinding binding;
    cache.CreateGenericBinding("B", BindingProbe::GetClassTypeRecord(), 0, "speed", false, binding);
    EXPECT_EQ(binding.customType, 0);
}

// Neighbouring changed curves with the same target share one notice, so curves sorted by target
// cost one notice per component.
TEST_F(BindingCacheTest, ChangedTargetsHearOncePerRun)
{
    BindingProbe* other = static_cast<BindingProbe*>(AddComponent(*root, BindingProbe::GetClassTypeRecord()));
    BoundCurve curves[6];
    // Traced with the flags below: curves one and two give the probe one notice, curve three gives
    // the other component one, and curve five gives the probe a second because another target came
    // between. That makes 2 and 1.
    Object* targets[6] = {probe, probe, other, other, probe, other};
    for (int i = 0; i < 6; ++i)
        curves[i].targetObject = targets[i];
    // The unchanged fourth and sixth curves end no run of their own.
    const bool changed[6] = {true, true, true, false, true, false};
    NotifyChangedTargets(curves, changed, 6);
    EXPECT_EQ(probe->animatedNotices, 2);
    EXPECT_EQ(other->animatedNotices, 1);
    // With nothing changed no notice goes out, so the total stays at 2 + 1 = 3.
    const bool none[6] = {};
    NotifyChangedTargets(curves, none, 6);
    EXPECT_EQ(probe->animatedNotices + other->animatedNotices, 3);
}

// The cache exists before the module starts and is still usable after clean-up; what start-up sets
// and clean-up resets is the registry pointer and the animation interface.
TEST(AnimationModuleTest, StartUpInstallsTheProcessCacheAndShutdownForgetsItsBinders)
{
    AnimationBindingCache* cache = GetAnimationBindingCache();
    ASSERT_NE(cache, nullptr);
    InitializeAnimationModule();
    EXPECT_EQ(GetAnimationBindingRegistry(), cache);
    EXPECT_NE(GetIAnimation(), nullptr);
    GenericPropertyBinding binder;
    // Null accessors are enough here, because the test matches the name and does not read or write
    // a value.
    binder.RegisterProperty("speed", &BuiltinValueTypes::Float, nullptr, nullptr);
    GetAnimationBindingRegistry()->RegisterBinding(BindingProbe::GetClassTypeRecord(), 25, &binder);
    EXPECT_EQ(cache->GetBinder(25), &binder);
    CleanupAnimationModule();
    EXPECT_EQ(GetAnimationBindingRegistry(), nullptr);
    EXPECT_EQ(GetIAnimation(), nullptr);
    // The classes free their binders after this; none may stay behind.
    EXPECT_EQ(cache->GetBinder(25), nullptr);
    GenericBinding binding;
    // The same name the binder offered now gives a plain binding, since clean-up dropped the
    // binder.
    cache->CreateGenericBinding("B", BindingProbe::GetClassTypeRecord(), 0, "speed", false, binding);
    EXPECT_EQ(binding.customType, 0);
}

// A component class that registers a light's fourteen properties.
struct LightLike
{
    float color[4] = {};
    float cookieSize = 0, intensity = 0, range = 0, strength = 0, bias = 0, normalBias = 0, nearPlane = 0;
    float spotAngle = 0;
    bool drawHalo = false, colorTemperature = false;
};
// Shared by the property tests and not reset between them, so a test must write a value before it
// checks one.
LightLike s_Light;

// The member pointer is a template argument, so each field gets a plain function whose address can
// be registered. The object argument is ignored, which is why the tests can pass a null target.
template <float LightLike::*Field>
float GetField(Object*)
{
    return s_Light.*Field;
}
template <float LightLike::*Field>
void SetField(Object*, float value)
{
    s_Light.*Field = value;
}
// A curve carries floats, so a flag reads back as exactly 1 or 0.
template <bool LightLike::*Field>
float GetFlag(Object*)
{
    return s_Light.*Field ? 1.0f : 0.0f;
}
template <bool LightLike::*Field>
void SetFlag(Object*, float value)
{
    // Uses the shared float-to-flag conversion instead of a cast, which would turn a tiny value
    // such as 0.0005 into true.
    s_Light.*Field = GenericPropertyBoolFromFloat(value);
}
float GetRed(Object*)
{
    return s_Light.color[0];
}
void SetRed(Object*, float value)
{
    s_Light.color[0] = value;
}

// Registers four colour channels and ten further properties, fourteen in all, which leaves two
// places free below the limit of sixteen.
void RegisterLightProperties(GenericPropertyBinding& binding)
{
    const TypeRecord* f = &BuiltinValueTypes::Float;
    const TypeRecord* b = &BuiltinValueTypes::Bool;
    // The four channels share the red accessors, since the tests use these entries for their names
    // and their count, not their values.
    binding.RegisterProperty("m_Color.r", f, &GetRed, &SetRed);
    binding.RegisterProperty("m_Color.g", f, &GetRed, &SetRed);
    binding.RegisterProperty("m_Color.b", f, &GetRed, &SetRed);
    binding.RegisterProperty("m_Color.a", f, &GetRed, &SetRed);
    binding.RegisterProperty("m_CookieSize", f, &GetField<&LightLike::cookieSize>,
                             &SetField<&LightLike::cookieSize>);
    binding.RegisterProperty("m_DrawHalo", b, &GetFlag<&LightLike::drawHalo>, &SetFlag<&LightLike::drawHalo>);
    binding.RegisterProperty("m_Intensity", f, &GetField<&LightLike::intensity>,
                             &SetField<&LightLike::intensity>);
    binding.RegisterProperty("m_Range", f, &GetField<&LightLike::range>, &SetField<&LightLike::range>);
    binding.RegisterProperty("m_Shadows.m_Strength", f, &GetField<&LightLike::strength>,
                             &SetField<&LightLike::strength>);
    binding.RegisterProperty("m_Shadows.m_Bias", f, &GetField<&LightLike::bias>, &SetField<&LightLike::bias>);
    binding.RegisterProperty("m_Shadows.m_NormalBias", f, &GetField<&LightLike::normalBias>,
                             &SetField<&LightLike::normalBias>);
    binding.RegisterProperty("m_Shadows.m_NearPlane", f, &GetField<&LightLike::nearPlane>,
                             &SetField<&LightLike::nearPlane>);
    binding.RegisterProperty("m_SpotAngle", f, &GetField<&LightLike::spotAngle>,
                             &SetField<&LightLike::spotAngle>);
    binding.RegisterProperty("m_ColorTemperature", b, &GetFlag<&LightLike::colorTemperature>,
                             &SetFlag<&LightLike::colorTemperature>);
}

// A match needs the whole path in the same letter case and a value curve: "m_intensity" and the
// bare prefix "m_Shadows" fail, and so does a registered name on a reference curve.
TEST(GenericPropertyBindingTest, LightPropertiesResolveByExactPath)
{
    GenericPropertyBinding binding;
    RegisterLightProperties(binding);
    EXPECT_EQ(binding.GetPropertyCount(), 14u);
    const struct
    {
        const char* path;
        bool reference;
        bool matches;
    } cases[] = {{"m_Intensity", false, true},           {"m_intensity", false, false},
                 {"m_Intensity", true, false},           {"m_DrawHalo", true, false},
                 {"m_Shadows.m_NearPlane", false, true}, {"m_Shadows", false, false}};
    for (const auto& c : cases)
    {
        GenericBinding out;
        EXPECT_EQ(binding.MatchAttribute(core::string(c.path, kMemString), c.reference, out), c.matches)
            << c.path;
        // A failed match must leave the binding's attribute at its initial 0.
        EXPECT_EQ(out.attribute, c.matches ? Crc(c.path) : 0u) << c.path;
    }
    GenericBinding reference;
    // "m_Range" is registered, so the reference flag alone makes the resolve below fail.
    reference.attribute = Crc("m_Range");
    reference.isPPtrCurve = 1;
    uint32_t index = 99;
    EXPECT_EQ(binding.ResolveTarget(nullptr, reference, index), nullptr);
    BoundCurve bound;
    EXPECT_EQ(binding.ReadReference(bound), 0);
}

// Follows the full path of a value: the name is matched to a hash, the hash resolves to an index
// kept in the bound curve, and that index picks the accessors for each write and read.
TEST(GenericPropertyBindingTest, ValuesGoThroughTheRegisteredAccessors)
{
    GenericPropertyBinding binding;
    RegisterLightProperties(binding);
    GenericBinding halo;
    ASSERT_TRUE(binding.MatchAttribute(core::string("m_DrawHalo", kMemString), false, halo));
    BoundCurve bound;
    ASSERT_EQ(binding.ResolveTarget(nullptr, halo, bound.boundIndex), &BuiltinValueTypes::Bool);
    // Marks the edge of the flag conversion: 0.001 itself is still off, while -0.0011 is on
    // because the sign does not count.
    const struct
    {
        float value;
        bool on;
    } cases[] = {{0.5f, true}, {0.0005f, false}, {-0.0011f, true}, {0.001f, false}};
    for (const auto& c : cases)
    {
        binding.WriteValue(bound, c.value);
        EXPECT_EQ(s_Light.drawHalo, c.on) << c.value;
        EXPECT_EQ(binding.ReadValue(bound), c.on ? 1.0f : 0.0f);
    }
    GenericBinding intensity;
    ASSERT_TRUE(binding.MatchAttribute(core::string("m_Intensity", kMemString), false, intensity));
    // Overwrites the index in the same bound curve, which turns it from the halo flag to the
    // intensity.
    ASSERT_EQ(binding.ResolveTarget(nullptr, intensity, bound.boundIndex), &BuiltinValueTypes::Float);
    // 2.25 has an exact binary form, so comparing with equality is sound.
    binding.WriteValue(bound, 2.25f);
    EXPECT_EQ(s_Light.intensity, 2.25f);
    EXPECT_EQ(binding.ReadValue(bound), 2.25f);
}

// The fourteen light properties and two extras fill the sixteen places, so the next registration
// must return false and log why.
TEST(GenericPropertyBindingTest, APropertyPastTheSixteenthIsRefused)
{
    GenericPropertyBinding binding;
    RegisterLightProperties(binding);
    EXPECT_TRUE(binding.RegisterProperty("extra0", &BuiltinValueTypes::Float, &GetRed, &SetRed));
    EXPECT_TRUE(binding.RegisterProperty("extra1", &BuiltinValueTypes::Float, &GetRed, &SetRed));
    LogCapture log;
    EXPECT_FALSE(binding.RegisterProperty("m_Extra", &BuiltinValueTypes::Float, &GetRed, &SetRed));
    EXPECT_EQ(
        log.Count("Animated property \"m_Extra\" not registered: a binding holds at most 16 properties."), 1);
    EXPECT_EQ(binding.GetPropertyCount(), 16u);
    GenericBinding out;
    // The refused name must not have been stored, while the last accepted one, in the sixteenth
    // place, is still found.
    EXPECT_FALSE(binding.MatchAttribute(core::string("m_Extra", kMemString), false, out));
    EXPECT_TRUE(binding.MatchAttribute(core::string("extra1", kMemString), false, out));
}
} // namespace
