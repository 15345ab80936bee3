#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Animation/AnimationBinding.h"

#include <cstddef>
#include <cstdint>

class Component;
class GameObject;
class Transform;

namespace animation_binding
{
// How a bound curve writes its value (BoundCurve::boundType); custom binders use their own kinds.
enum BoundType : int32_t
{
    kBoundNone = 0,
    kBoundFloatField = 5,
    kBoundBoolField = 6,
    kBoundGameObjectActive = 7,
    kBoundObjectReferenceField = 9,
};
// GenericBinding::customType of a transform attribute; the attribute then holds the transform code.
constexpr uint8_t kTransformCustomType = 8;
constexpr int kBinderSlotCount = 31;

// One field of a class that curves can drive, by the CRC-32 of its dotted path.
struct PropertyEntry
{
    uint32_t hash;
    int32_t offset;
    int32_t type;
    const TypeRecord* referenceClass;
};

// The sorted fields of one class; header and entries are one allocation.
struct PropertyTable
{
    const void* scriptClass;
    const TypeRecord* type;
    uint32_t count;
    PropertyEntry* entries;
};
} // namespace animation_binding

// Turns what a curve names (path, class, attribute) into a generic binding and that into a bound value:
// transform attributes, a game object's activity, component fields through per-class tables built from
// type trees, and the binders other modules register. One per process, installed as the registry those
// modules register into. Main thread only.
class AnimationBindingCache final : public IAnimationBindingRegistry
{
public:
    AnimationBindingCache();
    ~AnimationBindingCache() override;
    AnimationBindingCache(const AnimationBindingCache&) = delete;
    AnimationBindingCache& operator=(const AnimationBindingCache&) = delete;

    // Binders outside 0..30 are refused with an error: the table has 31 slots.
    void RegisterBinding(const TypeRecord* type, int bindingKind, IAnimationBinding* binding) override;
    IAnimationBinding* GetBinder(int bindingKind) const;
    // Forgets every binder: the classes free theirs at engine shutdown and register anew at a restart.
    void ForgetBinders();

    void CreateGenericBinding(const char* path, const TypeRecord* type, int32_t scriptInstanceID,
                              const char* attribute, bool isReferenceCurve, GenericBinding& out) const;
    // The value type the curve binds to ("float", "bool" or an engine class), null when it does not bind.
    const TypeRecord* BindCurve(const GenericBinding& binding, Transform& transform, BoundCurve& out);
    // Only what the Animator does not resolve itself: custom binders and scripts.
    const TypeRecord* BindAnimatorCurve(const GenericBinding& binding, Transform& transform, BoundCurve& out);

    // Forgets the tables of script classes; component tables stay.
    void FlushScriptTables();
    size_t GetScriptTableCount() const { return m_ScriptTables.size(); }
    // The table of a built-in component's class, built on first use; null when the class has no slot.
    const animation_binding::PropertyTable* GetComponentTable(Object& component);
    // The table of a script component's class, shared by every component running it; built on first use.
    const animation_binding::PropertyTable* GetScriptTable(Component& behaviour);

private:
    struct RegisteredType
    {
        const TypeRecord* type;
        uint32_t bindingKind;
    };

    const TypeRecord* BindCustom(const GenericBinding& binding, const TypeRecord* type,
                                 GameObject& gameObject, BoundCurve& out) const;
    const TypeRecord* BindComponent(const GenericBinding& binding, const TypeRecord* type,
                                    GameObject& gameObject, BoundCurve& out);
    const TypeRecord* BindScript(const GenericBinding& binding, GameObject& gameObject, BoundCurve& out);

    dynamic_array<RegisteredType> m_RegisteredTypes;
    dynamic_array<IAnimationBinding*> m_Binders;
    dynamic_array<animation_binding::PropertyTable*> m_ComponentTables;
    dynamic_array<animation_binding::PropertyTable*> m_ScriptTables;
    uint32_t m_ActiveAttributeHash;
};

// The process's cache between the runtime initialisation and clean-up; null outside.
AnimationBindingCache* GetAnimationBindingCache();

// The table of an object's type tree: fields at valid native offsets, codes 5 (float) and 6 (bool, and
// UInt8 flagged as a boolean), nodes flagged as not animatable left out; sorted by hash. Null when the
// class has no such field. Freed with FreePropertyTable.
animation_binding::PropertyTable* BuildComponentPropertyTable(Object& component);
// The same for a script component's managed fields (offsets into its managed instance's field data),
// with code 9 for top-level references to engine classes other than scripts and the base object class.
animation_binding::PropertyTable* BuildScriptPropertyTable(Object& behaviour, const void* scriptClass);
// The script component of the game object running the script asset with that instance ID, or a class
// derived from its class; null without one or without scripting.
Component* FindScriptComponent(GameObject& gameObject, int32_t scriptInstanceID);
void FreePropertyTable(animation_binding::PropertyTable* table);
// Looks the attribute up by halving; fills target, pointer and type, and answers the value type.
const TypeRecord* BindPropertyFromTable(const animation_binding::PropertyTable& table, uint32_t attribute,
                                        bool isReferenceCurve, Object* target, void* base, BoundCurve& out);

bool IsTransformBinding(const GenericBinding& binding);

// Writes and reads a bound value; the writes report a change only for fields.
bool SetBoundFloatValue(const BoundCurve& bound, float value);
float GetBoundFloatValue(const BoundCurve& bound);
bool SetBoundObjectReference(const BoundCurve& bound, int32_t instanceID);
int32_t GetBoundObjectReference(const BoundCurve& bound);

// Tells the target that animation changed its properties.
void NotifyAnimatedTarget(Object* target);
// NotifyAnimatedTarget for the targets of the changed curves, once per run of curves on one target.
void NotifyChangedTargets(const BoundCurve* curves, const bool* changed, size_t count);
