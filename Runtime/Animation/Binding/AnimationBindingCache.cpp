/*
 * Resolves animation curve bindings to places where values can be read and written: a field of a
 * component or script instance, a game object's active state, or a registered binder. Fields are
 * found through property tables, which map the CRC-32 of a dotted field path to an offset and are
 * built from a type tree at the first request for a class. BindCurve and BindAnimatorCurve fill a
 * BoundCurve, which the free Set and Get functions then work on without another lookup. Script
 * tables are dropped when scripts reload, while component tables live as long as the cache.
 */
#include "Runtime/Animation/Binding/AnimationBindingCache.h"

#include "Runtime/Animation/Kinevra/Clip/TransformAttribute.h"
#include "Runtime/Animation/Scripting/AnimationScriptingHooks.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/GameObjects/ScriptComponentAccess.h"
#include "Runtime/SceneGraph/Objects/PostLoadMode.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileScriptingHooks.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <algorithm>
#include <cstring>

using namespace animation_binding;

namespace
{
// Set in a type tree offset when the field lies in the script's managed instance and not in the
// native object; the other 31 bits are the offset itself.
constexpr uint32_t kOutsideObjectBit = 0x80000000u;
constexpr uint32_t kNotAnimatableFlag = 1u << 23;
// Tells a UInt8 that holds a boolean from one that holds a number; the latter cannot be bound as a
// field.
constexpr uint32_t kBooleanByteFlag = 1u << 8;

AnimationBindingCache* s_Cache = nullptr;

uint32_t HashText(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

// Decides by the type's name. Integers and structs give kBoundNone, but CollectFields still goes
// into a struct's children, so its float and bool members get entries of their own.
int32_t FieldCode(const TypeTreeIterator& node)
{
    const uint32_t flags = node.GetNode().m_MetaFlag;
    if ((flags & kNotAnimatableFlag) != 0)
        return kBoundNone;
    const char* type = node.Type();
    if (std::strcmp(type, "float") == 0)
        return kBoundFloatField;
    if (std::strcmp(type, "bool") == 0 ||
        (std::strcmp(type, "UInt8") == 0 && (flags & kBooleanByteFlag) != 0))
        return kBoundBoolField;
    return kBoundNone;
}

// Offsets from the scripting hook include the object header, while bound offsets count from the
// field data: a hook offset of 24 becomes 8.
constexpr int32_t kManagedHeaderSize = 16;
constexpr int32_t kClassTypeKind = 0x12;

// The engine class a top-level reference field of the script class holds, with the field's offset
// into the instance's field data (past the header); null for a field no curve can drive: value
// fields, scripts and the base object class.
const TypeRecord* FindReferenceField(const void* scriptClass, const char* name, int32_t& offset)
{
    const AnimationScriptingHooks& hooks = GetAnimationScriptingHooks();
    if (hooks.declaredField == nullptr || hooks.parentOf == nullptr || hooks.engineTypeOf == nullptr)
        return nullptr;
    // Goes from the class up through its parents, so a derived class's field hides one of the same
    // name higher up. The first field with the name decides, even when it turns out not to be
    // drivable.
    for (void* klass = const_cast<void*>(scriptClass); klass != nullptr; klass = hooks.parentOf(klass))
    {
        AnimationScriptField field;
        for (int32_t i = 0; hooks.declaredField(klass, i, field); ++i)
        {
            if (std::strcmp(field.name, name) != 0)
                continue;
            const TypeRecord* held = field.typeKind == kClassTypeKind && field.typeClass != nullptr
                                         ? hooks.engineTypeOf(field.typeClass)
                                         : nullptr;
            const TypeRecord* script = GetScriptComponentAccess().scriptComponentType;
            if (held == nullptr || held == Object::GetClassTypeRecord() ||
                (script != nullptr && held->IsDerivedFrom(script)) || field.offset < kManagedHeaderSize)
                return nullptr;
            offset = field.offset - kManagedHeaderSize;
            return held;
        }
    }
    return nullptr;
}

// A reference field's node holds the reference's own parts, which hold nothing.
bool IsReferenceNode(const TypeTreeIterator& node)
{
    // This tests the shape alone: a struct whose first member is a plain number passes too, and
    // FindReferenceField has to sort it out.
    const TypeTreeIterator first = node.Children();
    return !first.IsNull() && first.Children().IsNull();
}

// Children of a node continue its running CRC with "." and their name; the root's children start fresh.
// Reference fields are looked up by name in the script class, which knows only its top-level fields.
void CollectFields(const TypeTreeIterator& parent, uint32_t running, bool parentIsRoot,
                   const void* scriptClass, dynamic_array<PropertyEntry>& entries)
{
    const bool managed = scriptClass != nullptr;
    for (TypeTreeIterator node = parent.Children(); !node.IsNull(); node = node.Next())
    {
        // The result must equal HashText of the dotted path, since CreateGenericBinding hashes
        // attributes that way. Member x of a field named speed continues the register of "speed"
        // with "." and "x", which gives the hash of "speed.x".
        uint32_t hash = running;
        if (!parentIsRoot)
            hash = CRC32Update(hash, ".", 1);
        const char* name = node.Name();
        hash = CRC32Update(hash, name, std::strlen(name));
        const int32_t offset = node.ByteOffset();
        const int32_t code = FieldCode(node);
        // An offset of -1 means no address and has the outside bit set as well, so it is ruled out
        // separately. The last test keeps managed fields for script tables and native fields for
        // component tables.
        if (code != kBoundNone && offset != -1 && ((uint32_t(offset) & kOutsideObjectBit) != 0) == managed)
            entries.push_back(
                PropertyEntry{CRC32End(hash), int32_t(uint32_t(offset) & ~kOutsideObjectBit), code, nullptr});
        else if (managed && parentIsRoot && IsReferenceNode(node))
        {
            int32_t fieldOffset = -1;
            const TypeRecord* held = FindReferenceField(scriptClass, name, fieldOffset);
            if (held != nullptr && fieldOffset >= 0)
                entries.push_back(
                    PropertyEntry{CRC32End(hash), fieldOffset, kBoundObjectReferenceField, held});
        }
        // The unfinished register goes down, not the value from CRC32End, which could not be
        // extended. Passing false for parentIsRoot also keeps nested references out of the table.
        CollectFields(node, hash, false, scriptClass, entries);
    }
}

void FlushScriptTablesCallback()
{
    if (s_Cache != nullptr)
        s_Cache->FlushScriptTables();
}

void CreateProcessCache(void*)
{
    // A repeated call keeps the existing cache, and with it the single callback registration.
    if (s_Cache != nullptr)
        return;
    s_Cache = PLIMO_NEW(AnimationBindingCache, kMemAnimation)();
    // Script layouts change when the scripts are reloaded.
    EngineCallbackHub::Get().didReloadAllScripts.Register(&FlushScriptTablesCallback);
}

void DestroyProcessCache(void*)
{
    if (s_Cache == nullptr)
        return;
    // The registry must let go of the cache before it is deleted, or it would keep a dangling
    // pointer.
    if (GetAnimationBindingRegistry() == s_Cache)
        SetAnimationBindingRegistry(nullptr);
    PLIMO_DELETE(s_Cache, kMemAnimation);
    s_Cache = nullptr;
    EngineCallbackHub::Get().didReloadAllScripts.Unregister(&FlushScriptTablesCallback);
}

// Ties the cache to runtime start-up and shutdown; outside that span GetAnimationBindingCache
// returns null.
RegisterRuntimeInitializeAndCleanup s_CacheLifetime(&CreateProcessCache, &DestroyProcessCache);
} // namespace

AnimationBindingCache* GetAnimationBindingCache()
{
    return s_Cache;
}

AnimationBindingCache::AnimationBindingCache()
    : m_RegisteredTypes(kMemAnimation), m_Binders(kBinderSlotCount, nullptr, kMemAnimation),
      m_ComponentTables(kMemAnimation), m_ScriptTables(kMemAnimation),
      m_ActiveAttributeHash(HashText("m_IsActive"))
{
}

AnimationBindingCache::~AnimationBindingCache()
{
    // Slots of classes that were never bound are still null, which FreePropertyTable accepts. The
    // binders are not deleted here: the cache does not own them.
    for (PropertyTable* table : m_ComponentTables)
        FreePropertyTable(table);
    FlushScriptTables();
}

// Several classes may share a kind, but a kind has one slot: registering kind 5 for a second class
// also replaces the binder that the first class uses.
void AnimationBindingCache::RegisterBinding(const TypeRecord* type, int bindingKind,
                                            IAnimationBinding* binding)
{
    if (type == nullptr || bindingKind < 0 || bindingKind >= kBinderSlotCount)
    {
        LogReport(kLogModeError, 0,
                  "Animation binder of kind %d for %s not registered: kinds run from 0 to %d.", bindingKind,
                  type != nullptr ? type->GetName() : "no class", kBinderSlotCount - 1);
        return;
    }
    m_RegisteredTypes.push_back(RegisteredType{type, uint32_t(bindingKind)});
    m_Binders[size_t(bindingKind)] = binding;
}

void AnimationBindingCache::ForgetBinders()
{
    // The slots are emptied but not removed, because GetBinder checks its index against
    // kBinderSlotCount and not against the array's size.
    m_RegisteredTypes.clear();
    for (IAnimationBinding*& binder : m_Binders)
        binder = nullptr;
}

IAnimationBinding* AnimationBindingCache::GetBinder(int bindingKind) const
{
    return bindingKind >= 0 && bindingKind < kBinderSlotCount ? m_Binders[size_t(bindingKind)] : nullptr;
}

// Starts from plain hashes, then looks for a more specific form: a transform code first, then the
// registered binders. A binding that none of them takes is left to the property tables.
void AnimationBindingCache::CreateGenericBinding(const char* path, const TypeRecord* type,
                                                 int32_t scriptInstanceID, const char* attribute,
                                                 bool isReferenceCurve, GenericBinding& out) const
{
    out.path = HashText(path);
    out.attribute = HashText(attribute);
    out.script = PPtr<Object>(scriptInstanceID);
    out.typeID = type != nullptr ? type->persistentTypeID : -1;
    out.customType = 0;
    out.isPPtrCurve = isReferenceCurve ? 1 : 0;
    if (type == nullptr)
        return;
    // The class comparison is exact, so a class derived from Transform goes on to the binders. For
    // Transform itself the attribute hash is replaced by a small code, and customType tells later
    // readers which of the two they have.
    if (!isReferenceCurve && type == Transform::GetClassTypeRecord())
    {
        const int32_t code = kinevra::TransformAttributeFromHash(out.attribute);
        if (code != kinevra::kTransformAttributeNone)
        {
            out.attribute = uint32_t(code);
            out.customType = kTransformCustomType;
            return;
        }
    }
    const core::string name(attribute, kMemString);
    // Binders are asked in the order of registration and the first to accept wins, so a binder for
    // a base class registered early can take an attribute before one for a derived class.
    for (const RegisteredType& registered : m_RegisteredTypes)
    {
        IAnimationBinding* binder = m_Binders[registered.bindingKind];
        if (!type->IsDerivedFrom(registered.type) || binder == nullptr)
            continue;
        if (binder->MatchAttribute(name, isReferenceCurve, out))
        {
            out.customType = uint8_t(registered.bindingKind);
            return;
        }
    }
}

const TypeRecord* AnimationBindingCache::BindCustom(const GenericBinding& binding, const TypeRecord* type,
                                                    GameObject& gameObject, BoundCurve& out) const
{
    const IAnimationBinding* binder = GetBinder(binding.customType);
    const TypeRecord* script = GetScriptComponentAccess().scriptComponentType;
    // Components of different script classes can share one native type, so a script is looked up
    // by its script object and not by type.
    Object* target = script != nullptr && type->IsDerivedFrom(script)
                         ? FindScriptComponent(gameObject, binding.script.GetInstanceID())
                         : gameObject.FindComponentOfType(type);
    if (binder == nullptr || target == nullptr)
        return nullptr;
    // Filled on the side, so that out stays untouched when the binder cannot resolve the target.
    BoundCurve prepared;
    prepared.binder = binder;
    prepared.boundType = binding.customType;
    prepared.targetObject = target;
    const TypeRecord* result = binder->ResolveTarget(target, binding, prepared.boundIndex);
    if (result != nullptr)
        out = prepared;
    return result;
}

const TypeRecord* AnimationBindingCache::BindComponent(const GenericBinding& binding, const TypeRecord* type,
                                                       GameObject& gameObject, BoundCurve& out)
{
    Component* component = gameObject.FindComponentOfType(type);
    if (component == nullptr)
        return nullptr;
    const PropertyTable* table = GetComponentTable(*component);
    if (table == nullptr)
    {
        out.boundType = kBoundNone;
        return nullptr;
    }
    // The component serves twice: as the target to notify, and as the base address from which
    // native field offsets count.
    return BindPropertyFromTable(*table, binding.attribute, binding.isPPtrCurve != 0, component, component,
                                 out);
}

// The instance passed in is needed just to generate the type tree; the finished table then serves
// all components of its class.
const animation_binding::PropertyTable* AnimationBindingCache::GetComponentTable(Object& component)
{
    const uint32_t index = component.GetTypeRecord()->runtimeTypeIndex;
    // Sized once, by the number of runtime types at the first request. A class whose index lies
    // beyond that gets no table, and its curves do not bind.
    if (m_ComponentTables.empty())
        m_ComponentTables.resize_initialized(GetTypeRegistry().GetRuntimeTypeCount(), nullptr);
    if (index >= m_ComponentTables.size())
        return nullptr;
    if (m_ComponentTables[index] == nullptr)
        m_ComponentTables[index] = BuildComponentPropertyTable(component);
    return m_ComponentTables[index];
}

// Returns the type of value the curve drives, or null when it does not bind. The order of the
// tests matters: custom bindings come first, as they may name any class, and the general component
// path comes last. For a transform curve the type is returned but out is left as it was.
const TypeRecord* AnimationBindingCache::BindCurve(const GenericBinding& binding, Transform& transform,
                                                   BoundCurve& out)
{
    const TypeRecord* type = GetTypeRegistry().FindTypeByClassID(binding.typeID);
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (type == nullptr || gameObject == nullptr)
        return nullptr;
    // kTransformCustomType marks a transform code and names no binder, so such bindings go on to
    // the Transform test below.
    if (binding.customType != 0 && binding.customType != kTransformCustomType)
        return BindCustom(binding, type, *gameObject, out);
    if (type == GameObject::GetClassTypeRecord())
    {
        // An Animator must not switch off its own game object: the empty path never binds.
        if (binding.attribute != m_ActiveAttributeHash || binding.path == 0)
            return nullptr;
        // There is no field address to store: the state is read and written through the game
        // object's own methods.
        out.boundType = kBoundGameObjectActive;
        out.targetObject = gameObject;
        out.value = nullptr;
        return &BuiltinValueTypes::Bool;
    }
    // Transform curves are written by the evaluator's transform path.
    if (type == Transform::GetClassTypeRecord())
        return &BuiltinValueTypes::Float;
    const TypeRecord* script = GetScriptComponentAccess().scriptComponentType;
    if (script != nullptr && type->IsDerivedFrom(script))
        return BindScript(binding, *gameObject, out);
    return BindComponent(binding, type, *gameObject, out);
}

// Narrower than BindCurve: custom and script bindings resolve the same way, but the active state,
// transform curves and native component fields are refused.
const TypeRecord* AnimationBindingCache::BindAnimatorCurve(const GenericBinding& binding,
                                                           Transform& transform, BoundCurve& out)
{
    const TypeRecord* type = GetTypeRegistry().FindTypeByClassID(binding.typeID);
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (type == nullptr || gameObject == nullptr)
        return nullptr;
    if (binding.customType != 0 && binding.customType != kTransformCustomType)
        return BindCustom(binding, type, *gameObject, out);
    const TypeRecord* script = GetScriptComponentAccess().scriptComponentType;
    if (script != nullptr && type->IsDerivedFrom(script))
        return BindScript(binding, *gameObject, out);
    out.boundType = kBoundNone;
    return nullptr;
}

// Tables are keyed by the address of the script class, which a reload can make stale.
// GetScriptTable builds them again when they are next asked for.
void AnimationBindingCache::FlushScriptTables()
{
    for (PropertyTable* table : m_ScriptTables)
        FreePropertyTable(table);
    m_ScriptTables.clear();
}

namespace
{
PropertyTable* BuildPropertyTable(Object& object, const void* scriptClass)
{
    TypeTree tree(kMemTempAlloc);
    GenerateTypeTreeForObject(object, tree, 0);
    dynamic_array<PropertyEntry> entries(kMemTempAlloc);
    CollectFields(tree.Root(), CRC32Begin(), true, scriptClass, entries);
    // BindPropertyFromTable does a binary search, so the entries must be in ascending order of
    // hash.
    std::sort(entries.begin(), entries.end(),
              [](const PropertyEntry& a, const PropertyEntry& b) { return a.hash < b.hash; });
    // Header and entries share one block, which a single free releases. Rounding up to 16 keeps
    // the entries aligned: a header of 40 bytes would put them at 48.
    const size_t headerSize = (sizeof(PropertyTable) + 15) & ~size_t(15);
    void* block = AllocateWithLabel(headerSize + entries.size() * sizeof(PropertyEntry), 16, kMemAnimation);
    PropertyTable* table = static_cast<PropertyTable*>(block);
    table->scriptClass = scriptClass;
    table->type = object.GetTypeRecord();
    table->count = uint32_t(entries.size());
    table->entries = reinterpret_cast<PropertyEntry*>(static_cast<uint8_t*>(block) + headerSize);
    // A class without bindable fields still gets a table, with a count of 0, so the type tree is
    // not generated again for each curve.
    if (!entries.empty())
        std::memcpy(table->entries, entries.data(), entries.size() * sizeof(PropertyEntry));
    return table;
}
} // namespace

PropertyTable* BuildComponentPropertyTable(Object& component)
{
    // Without a script class, CollectFields keeps native fields and adds no reference fields.
    return BuildPropertyTable(component, nullptr);
}

PropertyTable* BuildScriptPropertyTable(Object& behaviour, const void* scriptClass)
{
    return BuildPropertyTable(behaviour, scriptClass);
}

// Returns the first component, in the game object's order, whose class belongs to the script or
// derives from the script's class. A derived one placed earlier therefore wins over an exact match
// further on.
Component* FindScriptComponent(GameObject& gameObject, int32_t scriptInstanceID)
{
    const ScriptComponentAccess& access = GetScriptComponentAccess();
    Object* script = Object::IDToPointer(scriptInstanceID);
    if (script == nullptr || access.scriptComponentType == nullptr ||
        access.getComponentScriptClass == nullptr || access.getScriptObject == nullptr ||
        std::strcmp(script->GetTypeRecord()->GetName(), "MonoScript") != 0)
        return nullptr;
    // Needed for the subclass test alone. If the hooks are absent or the name finds no class,
    // exact matches by script object still work.
    void* scriptClass = nullptr;
    if (access.findScriptClassByName != nullptr && access.getScriptClassName != nullptr)
        scriptClass = access.findScriptClassByName(access.getScriptClassName(script));
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (!component.GetTypeRecord()->IsDerivedFrom(access.scriptComponentType))
            continue;
        void* componentClass = access.getComponentScriptClass(&component);
        if (componentClass == nullptr)
            continue;
        if (access.getScriptObject(componentClass) == script ||
            (scriptClass != nullptr && access.isSubclassOf != nullptr &&
             access.isSubclassOf(componentClass, scriptClass)))
            return &component;
    }
    return nullptr;
}

// Looks the table up by script class and not by native type, since behaviours of the same native
// type can have different fields. The search is linear, one step per script class bound so far.
const animation_binding::PropertyTable* AnimationBindingCache::GetScriptTable(Component& behaviour)
{
    const ScriptComponentAccess& access = GetScriptComponentAccess();
    const void* scriptClass =
        access.getComponentScriptClass != nullptr ? access.getComponentScriptClass(&behaviour) : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    for (PropertyTable* table : m_ScriptTables)
        if (table->scriptClass == scriptClass)
            return table;
    PropertyTable* table = BuildScriptPropertyTable(behaviour, scriptClass);
    m_ScriptTables.push_back(table);
    return table;
}

const TypeRecord* AnimationBindingCache::BindScript(const GenericBinding& binding, GameObject& gameObject,
                                                    BoundCurve& out)
{
    // Reset before anything can fail, so an early return does not leave an older boundType in out.
    out.boundType = kBoundNone;
    Component* behaviour = FindScriptComponent(gameObject, binding.script.GetInstanceID());
    const SerializedFileScriptingHooks& hooks = GetSerializedFileScriptingHooks();
    const void* start = nullptr;
    size_t size = 0;
    // Script fields live in the managed instance, so a behaviour that has none at the moment
    // cannot be bound.
    if (behaviour == nullptr || hooks.getManagedInstanceRange == nullptr ||
        !hooks.getManagedInstanceRange(*behaviour, &start, &size) || start == nullptr)
        return nullptr;
    const PropertyTable* table = GetScriptTable(*behaviour);
    if (table == nullptr)
        return nullptr;
    // Target and base differ here: notifications go to the behaviour, while offsets count from the
    // start of the managed field data.
    return BindPropertyFromTable(*table, binding.attribute, binding.isPPtrCurve != 0, behaviour,
                                 const_cast<void*>(start), out);
}

void FreePropertyTable(PropertyTable* table)
{
    if (table != nullptr)
        FreeWithLabel(table, kMemAnimation);
}

// Finds the entry by hash and accepts it when the kind of curve suits the kind of field: float
// curves drive float and bool fields, reference curves drive reference fields. A reference curve
// aimed at a float field yields null.
const TypeRecord* BindPropertyFromTable(const PropertyTable& table, uint32_t attribute, bool isReferenceCurve,
                                        Object* target, void* base, BoundCurve& out)
{
    const PropertyEntry* begin = table.entries;
    const PropertyEntry* end = begin + table.count;
    const PropertyEntry* found = std::lower_bound(
        begin, end, attribute, [](const PropertyEntry& e, uint32_t hash) { return e.hash < hash; });
    out.boundType = kBoundNone;
    // lower_bound gives the first entry not below the hash, which may be a different one, hence
    // the second test. On this path boundType is the only member of out that changes.
    if (found == end || found->hash != attribute)
        return nullptr;
    const TypeRecord* result = nullptr;
    if (!isReferenceCurve && found->type == kBoundBoolField)
        result = &BuiltinValueTypes::Bool;
    else if (!isReferenceCurve && found->type == kBoundFloatField)
        result = &BuiltinValueTypes::Float;
    else if (isReferenceCurve && found->type == kBoundObjectReferenceField)
        result = found->referenceClass;
    if (result == nullptr)
    {
        out.targetObject = nullptr;
        out.value = nullptr;
        return nullptr;
    }
    out.targetObject = target;
    out.value = static_cast<uint8_t*>(base) + found->offset;
    out.boundType = found->type;
    // A reference field keeps the class it holds, so that no object of another class lands in it.
    if (found->type == kBoundObjectReferenceField)
        out.boundIndex = uint32_t(found->referenceClass->persistentTypeID);
    return result;
}

// The class alone is not enough: a Transform binding whose attribute was not recognised still
// carries a hash and not a transform code.
bool IsTransformBinding(const GenericBinding& binding)
{
    return binding.typeID == Transform::GetClassTypeRecord()->persistentTypeID &&
           binding.customType == kTransformCustomType;
}

// A target destroyed after binding is null: its curves write and read nothing.
bool SetBoundFloatValue(const BoundCurve& bound, float value)
{
    if (bound.targetObject == nullptr)
        return false;
    // True means that field memory now holds a different value, so the target has to be told.
    // Writes to the active state and through a binder return false whatever they changed.
    switch (bound.boundType)
    {
    case kBoundGameObjectActive:
        // Anything further than 0.001 from zero counts as on, so 0.5 and -0.5 switch on and 0.0005
        // switches off. Bool fields use the same rule.
        static_cast<GameObject*>(bound.targetObject)->SetActive(value < -0.001f || value > 0.001f);
        return false;
    case kBoundBoolField:
    {
        uint8_t* field = static_cast<uint8_t*>(bound.value);
        const uint8_t next = value < -0.001f || value > 0.001f ? 1 : 0;
        // The comparison has to come before the store, which would erase the difference.
        const bool changed = *field != next;
        *field = next;
        return changed;
    }
    case kBoundFloatField:
    {
        float* field = static_cast<float*>(bound.value);
        // A NaN is unequal even to itself, so writing one reports a change each time.
        const bool changed = *field != value;
        *field = value;
        return changed;
    }
    default:
        // Custom bindings end up here, because their boundType is the customType of the binding.
        if (bound.binder != nullptr)
            bound.binder->WriteValue(bound, value);
        return false;
    }
}

float GetBoundFloatValue(const BoundCurve& bound)
{
    if (bound.targetObject == nullptr)
        return 0.0f;
    switch (bound.boundType)
    {
    case kBoundFloatField:
        return *static_cast<const float*>(bound.value);
    case kBoundBoolField:
        // On and off read back as 1 and 0, not as the number written: a bool field set with 0.5
        // returns 1.
        return *static_cast<const uint8_t*>(bound.value) != 0 ? 1.0f : 0.0f;
    case kBoundGameObjectActive:
        return static_cast<GameObject*>(bound.targetObject)->IsActive() ? 1.0f : 0.0f;
    default:
        return bound.binder != nullptr ? bound.binder->ReadValue(bound) : 0.0f;
    }
}

// For a reference field this stores the object's script wrapper and returns whether the pointer
// changed; a write through a binder returns false.
bool SetBoundObjectReference(const BoundCurve& bound, int32_t instanceID)
{
    if (bound.targetObject == nullptr)
        return false;
    if (bound.boundType == kBoundObjectReferenceField)
    {
        const AnimationScriptingHooks& hooks = GetAnimationScriptingHooks();
        if (hooks.wrapperOf == nullptr || bound.value == nullptr)
            return false;
        void** field = static_cast<void**>(bound.value);
        Object* object = Object::IDToPointer(instanceID);
        // boundIndex holds the class that the field had when it was bound. An object of another
        // class leaves the field as it is, while an ID that finds no object clears it.
        const TypeRecord* held = GetTypeRegistry().FindTypeByClassID(int32_t(bound.boundIndex));
        if (object != nullptr && (held == nullptr || !object->GetTypeRecord()->IsDerivedFrom(held)))
            return false;
        void* next = object != nullptr ? hooks.wrapperOf(*object) : nullptr;
        const bool changed = *field != next;
        *field = next;
        return changed;
    }
    if (bound.binder != nullptr)
        bound.binder->WriteReference(bound, instanceID);
    return false;
}

int32_t GetBoundObjectReference(const BoundCurve& bound)
{
    if (bound.targetObject == nullptr)
        return 0;
    if (bound.boundType == kBoundObjectReferenceField)
    {
        // Goes the opposite way to SetBoundObjectReference, from the stored wrapper back to an
        // instance ID. Without the hook or a field address the answer is 0, the same as for a
        // missing target.
        const AnimationScriptingHooks& hooks = GetAnimationScriptingHooks();
        return hooks.instanceIDOf != nullptr && bound.value != nullptr
                   ? hooks.instanceIDOf(*static_cast<void**>(bound.value))
                   : 0;
    }
    return bound.binder != nullptr ? bound.binder->ReadReference(bound) : 0;
}

// Values written straight into memory bypass the object's own setters; this call is how it learns
// of them.
void NotifyAnimatedTarget(Object* target)
{
    if (target != nullptr)
        target->PostLoad(kPostLoadAnimated);
}

// Notifies once per run of changed curves with the same target, so curves should be grouped by
// target. Changed targets A, A, B, A give three calls: A, B, A.
void NotifyChangedTargets(const BoundCurve* curves, const bool* changed, size_t count)
{
    Object* previous = nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        if (!changed[i])
            continue;
        // A target is notified when the next one appears, after all changed curves of its run have
        // been passed.
        if (previous != nullptr && curves[i].targetObject != previous)
            NotifyAnimatedTarget(previous);
        previous = curves[i].targetObject;
    }
    // The last run is still pending here. If nothing changed, previous is null and the call does
    // nothing.
    NotifyAnimatedTarget(previous);
}
