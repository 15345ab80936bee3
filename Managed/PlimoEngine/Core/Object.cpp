/*
 * Implements the base class of engine-backed handles: identity, names, cloning, destruction and
 * searches, mostly as thin internal calls that pass the objects behind the references. The logic
 * on this side is small: a cached offset for reading the instance ID straight from native memory,
 * equality, and the checks made before cloning. The Instantiate overloads end in one of four
 * Internal_ calls, chosen by whether a placement is given and whether the parent is live. The
 * description at the end publishes members to the runtime by name.
 */
#include "Managed/PlimoEngine/Core/Object.h"

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Metadata.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstring>

using brenic::Array;
using brenic::Ref;
using PlimoEngine::Object;
using PlimoEngine::Quaternion;
using PlimoEngine::Transform;
using PlimoEngine::Vector3;
using System::String;

// Byte offset of the instance ID inside the engine's object, shared by all handles. The value -1
// means not asked yet; any other value, zero included, is used as the offset.
int32_t Object::s_InstanceIDOffset;

typedef Array<Ref<Object>> ObjectArray;

// Reads the ID from native memory at m_NativeObject plus the offset. With an offset of 8, for
// example, it takes the four bytes that start 8 bytes into the native object. The pointer is not
// tested here, so callers must hold a handle with a native object.
int32_t Object::GetInstanceIDFirstTime()
{
    // Must come before the read of s_InstanceIDOffset, which is a static field of this class.
    brenic::EnsureClassInitialized(brenic::ClassOf<Object>());
    // Two first callers may both ask; they store the same answer, atomically, as readers run alongside.
    int32_t offset = __atomic_load_n(&s_InstanceIDOffset, __ATOMIC_RELAXED);
    if (offset == -1)
    {
        // The engine is asked only while the marker is in place; later calls go straight to the
        // memory read.
        offset = GetOffsetOfInstanceIDInCPlusPlusObject();
        __atomic_store_n(&s_InstanceIDOffset, offset, __ATOMIC_RELAXED);
    }
    int32_t id;
    // Copying the bytes avoids reading an int32_t through a pointer to an object of another type,
    // and makes no demand on alignment.
    std::memcpy(&id, static_cast<const char*>(m_NativeObject) + offset, sizeof id);
    return id;
}

int32_t Object::GetHashCode()
{
    // The collector does not move objects: the address is the handle's identity.
    const uintptr_t address = reinterpret_cast<uintptr_t>(this);
    // Shifting by 4 drops the lowest four bits and keeps bits 4 to 35; the second shift folds in
    // the bits from 36 up, which needs a 64-bit uintptr_t. For address 0x7F1234567890 the parts
    // are 0x23456789 and 0x7F1, and the hash is 0x23456078.
    return static_cast<int32_t>(static_cast<uint32_t>(address >> 4) ^ static_cast<uint32_t>(address >> 36));
}

bool Object::Equals(Ref<System::Object> other)
{
    Ref<Object> asObject = brenic::As<Object>(other);
    // As gives null both for a null reference and for an object of another class. The second kind
    // is unequal at once; a null goes on to the comparison, since a handle that is not null itself
    // can still compare equal to null.
    if (!asObject && other)
        return false;
    return CompareEngineObjects(Ref<Object>(this), asObject);
}

Ref<String> Object::ToString()
{
    return Ref<String>(PLIMO_ICALL("PlimoEngine.Object::ToString()", String * (*)(System::Object*))(this));
}

Ref<String> Object::get_name()
{
    return Ref<String>(PLIMO_ICALL("PlimoEngine.Object::get_name()", String * (*)(System::Object*))(this));
}

void Object::set_name(Ref<String> value)
{
    // The reference is unwrapped for the call, and a null string is passed on without a check
    // here.
    PLIMO_ICALL("PlimoEngine.Object::set_name(System.String)", void (*)(System::Object*, String*))
    (this, value.Get());
}

int32_t Object::get_hideFlags()
{
    return PLIMO_ICALL("PlimoEngine.Object::get_hideFlags()", int32_t(*)(System::Object*))(this);
}

void Object::set_hideFlags(int32_t value)
{
    PLIMO_ICALL("PlimoEngine.Object::set_hideFlags(PlimoEngine.HideFlags)",
                void (*)(System::Object*, int32_t))
    (this, value);
}

void Object::EnsureRunningOnMainThread()
{
    PLIMO_ICALL("PlimoEngine.Object::EnsureRunningOnMainThread()", void (*)(System::Object*))(this);
}

bool Object::DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    // Static, so the ID is the only argument and no handle is needed to ask.
    return PLIMO_ICALL("PlimoEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)",
                       bool (*)(int32_t))(instanceID);
}

int32_t Object::GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return PLIMO_ICALL("PlimoEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", int32_t(*)())();
}

Ref<String> Object::NullSourceMessage()
{
    return brenic::Strings::FromUtf8("The Object you want to instantiate is null.");
}

// Tests the reference alone: a handle whose engine object is gone still passes, as it is not null.
// A null message is raised as an empty text.
void Object::CheckArgumentNotNull(Ref<System::Object> value, Ref<String> message)
{
    if (!value)
        brenic::RaiseNew(brenic::ClassOf<System::ArgumentException>(),
                         message ? brenic::Strings::ToUtf8(message).c_str() : "");
}

Ref<Object> Object::Instantiate(Ref<Object> original)
{
    // The check comes first so that a null source raises ArgumentException here and does not reach
    // the engine.
    CheckArgumentNotNull(original, NullSourceMessage());
    return Internal_CloneSingle(original);
}

Ref<Object> Object::Instantiate(Ref<Object> original, const Vector3& position, const Quaternion& rotation)
{
    return InstantiateAt(original, position, rotation);
}

Ref<Object> Object::Instantiate(Ref<Object> original, const Vector3& position, const Quaternion& rotation,
                                Ref<Transform> parent)
{
    return InstantiateAtUnder(original, position, rotation, parent);
}

// Without the last argument the clone is made with instantiateInWorldSpace false.
Ref<Object> Object::Instantiate(Ref<Object> original, Ref<Transform> parent)
{
    return InstantiateUnder(original, parent, false);
}

Ref<Object> Object::Instantiate(Ref<Object> original, Ref<Transform> parent, bool instantiateInWorldSpace)
{
    return InstantiateUnder(original, parent, instantiateInWorldSpace);
}

Ref<Object> Object::InstantiateAt(Ref<Object> original, const Vector3& position, const Quaternion& rotation)
{
    // Null is ruled out before the class test, so a null source gets the message about null and
    // not the one about placement.
    CheckArgumentNotNull(original, NullSourceMessage());
    // This test covers ScriptableObject and classes derived from it, since As accepts both.
    if (brenic::As<ScriptableObject>(original))
        brenic::RaiseNew(brenic::ClassOf<System::ArgumentException>(),
                         "Cannot instantiate a ScriptableObject with a position and rotation");
    return Internal_InstantiateSingle(original, position, rotation);
}

Ref<Object> Object::InstantiateAtUnder(Ref<Object> original, const Vector3& position,
                                       const Quaternion& rotation, Ref<Transform> parent)
{
    // Without a live parent the source goes straight to the engine, which answers a null one itself.
    if (CompareEngineObjects(parent, nullptr))
        return Internal_InstantiateSingle(original, position, rotation);
    // Reached only with a live parent. A null source raises here in that case, while the branch
    // above leaves it to the engine.
    CheckArgumentNotNull(original, NullSourceMessage());
    return Internal_InstantiateSingleWithParent(original, parent, position, rotation);
}

Ref<Object> Object::InstantiateUnder(Ref<Object> original, Ref<Transform> parent,
                                     bool instantiateInWorldSpace)
{
    // The comparison also catches a parent handle that is not null but counts as null to the
    // engine. The clone is then made without a parent, and instantiateInWorldSpace has no effect.
    if (CompareEngineObjects(parent, nullptr))
        return Internal_CloneSingle(original);
    CheckArgumentNotNull(original, NullSourceMessage());
    return Internal_CloneSingleWithParent(original, parent, instantiateInWorldSpace);
}

Ref<Object> Object::Internal_CloneSingle(Ref<Object> data)
{
    return Ref<Object>::FromObject(PLIMO_ICALL("PlimoEngine.Object::Internal_CloneSingle(PlimoEngine.Object)",
                                               System::Object * (*)(System::Object*))(data.Get()));
}

Ref<Object> Object::Internal_CloneSingleWithParent(Ref<Object> data, Ref<Transform> parent,
                                                   bool worldPositionStays)
{
    // The two adjacent literals join into one signature, so the comma at the end of the first must
    // stay and no space may be added.
    return Ref<Object>::FromObject(PLIMO_ICALL(
        "PlimoEngine.Object::Internal_CloneSingleWithParent(PlimoEngine.Object,PlimoEngine.Transform,"
        "System.Boolean)",
        System::Object * (*)(System::Object*, System::Object*, bool))(data.Get(), parent.GetObject(),
                                                                      worldPositionStays));
}

Ref<Object> Object::Internal_InstantiateSingle(Ref<Object> data, const Vector3& pos, const Quaternion& rot)
{
    // The engine's function type takes pointers to non-const values, so it gets local copies and
    // the caller's const arguments stay untouched. The casts below require Vector3 and Quaternion
    // to have the same layout as Vector3f and Quaternionf.
    Vector3 position = pos;
    Quaternion rotation = rot;
    return Ref<Object>::FromObject(
        PLIMO_ICALL("PlimoEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(PlimoEngine.Object,"
                    "PlimoEngine.Vector3&,PlimoEngine.Quaternion&)",
                    System::Object * (*)(System::Object*, Vector3f*, Quaternionf*))(
            data.Get(), reinterpret_cast<Vector3f*>(&position), reinterpret_cast<Quaternionf*>(&rotation)));
}

Ref<Object> Object::Internal_InstantiateSingleWithParent(Ref<Object> data, Ref<Transform> parent,
                                                         const Vector3& pos, const Quaternion& rot)
{
    // Local copies for the same reason as in Internal_InstantiateSingle; they live until the call
    // returns.
    Vector3 position = pos;
    Quaternion rotation = rot;
    return Ref<Object>::FromObject(PLIMO_ICALL(
        "PlimoEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent(PlimoEngine.Object,"
        "PlimoEngine.Transform,PlimoEngine.Vector3&,PlimoEngine.Quaternion&)",
        System::Object * (*)(System::Object*, System::Object*, Vector3f*, Quaternionf*))(
        data.Get(), parent.GetObject(), reinterpret_cast<Vector3f*>(&position),
        reinterpret_cast<Quaternionf*>(&rotation)));
}

void Object::Destroy(Ref<Object> obj, float t)
{
    PLIMO_ICALL("PlimoEngine.Object::Destroy(PlimoEngine.Object,System.Single)",
                void (*)(System::Object*, float))
    (obj.Get(), t);
}

void Object::DestroyObject(Ref<Object> obj, float t)
{
    PLIMO_ICALL("PlimoEngine.Object::DestroyObject(PlimoEngine.Object,System.Single)",
                void (*)(System::Object*, float))
    (obj.Get(), t);
}

void Object::DestroyImmediate(Ref<Object> obj, bool allowDestroyingAssets)
{
    PLIMO_ICALL("PlimoEngine.Object::DestroyImmediate(PlimoEngine.Object,System.Boolean)",
                void (*)(System::Object*, bool))
    (obj.Get(), allowDestroyingAssets);
}

void Object::DontDestroyOnLoad(Ref<Object> target)
{
    PLIMO_ICALL("PlimoEngine.Object::DontDestroyOnLoad(PlimoEngine.Object)", void (*)(System::Object*))
    (target.Get());
}

// The result can be null as well as empty, and FindObjectOfType treats the two differently.
Ref<ObjectArray> Object::FindObjectsOfType(Ref<System::Type> type)
{
    return Ref<ObjectArray>::FromObject(PLIMO_ICALL("PlimoEngine.Object::FindObjectsOfType(System.Type)",
                                                    System::Array * (*)(System::Type*))(type.Get()));
}

Ref<ObjectArray> Object::FindSceneObjectsOfType(Ref<System::Type> type)
{
    return Ref<ObjectArray>::FromObject(PLIMO_ICALL("PlimoEngine.Object::FindSceneObjectsOfType(System.Type)",
                                                    System::Array * (*)(System::Type*))(type.Get()));
}

Ref<ObjectArray> Object::FindObjectsOfTypeIncludingAssets(Ref<System::Type> type)
{
    return Ref<ObjectArray>::FromObject(
        PLIMO_ICALL("PlimoEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)",
                    System::Object * (*)(System::Object*))(type.Get()));
}

Ref<Object> Object::FindObjectOfType(Ref<System::Type> type)
{
    // The engine's array is made for the type's class: read as one of references, whatever that class.
    System::Object* found = FindObjectsOfType(type).GetObject();
    // No array (a null or wrong class) raises NullReferenceException here, as callers expect.
    if (found == nullptr)
        brenic::RaiseNullReferenceException();
    // An empty array is a normal answer and gives null, unlike a missing one. With three matches
    // the first is returned and the other two are ignored.
    if (brenic::LengthOf(found) > 0)
        return Ref<Object>::FromObject(brenic::ItemsOf(found)[0].GetObject());
    return nullptr;
}

// Publishes fields and methods under the names the runtime looks up. Renaming a C++ member is
// harmless as long as the string stays the same.
PLIMO_DESCRIBE(Object, kPlimoEngineImage, "PlimoEngine", "Object")
{
    d.Field("m_NativeObject", &Object::m_NativeObject);
    // Registered as a static field, so the runtime sees the same variable that
    // GetInstanceIDFirstTime reads and writes.
    d.StaticField("s_InstanceIDOffset", &Object::s_InstanceIDOffset);
    d.Method("GetInstanceID", &Object::GetInstanceID);
    d.Method("GetHashCode", &Object::GetHashCode);
    d.Method("Equals", &Object::Equals);
    d.Method("ToString", &Object::ToString);
    d.Method("get_name", &Object::get_name);
    d.Method("set_name", &Object::set_name);
    d.Method("get_hideFlags", &Object::get_hideFlags);
    d.Method("set_hideFlags", &Object::set_hideFlags);
    d.Method("EnsureRunningOnMainThread", &Object::EnsureRunningOnMainThread);
    d.Method("GetNativeObject", &Object::GetNativeObject);
    d.Method("CompareEngineObjects", &Object::CompareEngineObjects);
    d.Method("op_Equality", &Object::op_Equality);
    d.Method("op_Inequality", &Object::op_Inequality);
    d.Method("op_Implicit", &Object::op_Implicit);
    d.Method("DoesObjectWithInstanceIDExist", &Object::DoesObjectWithInstanceIDExist);
    d.Method("GetOffsetOfInstanceIDInCPlusPlusObject", &Object::GetOffsetOfInstanceIDInCPlusPlusObject);
    // Instantiate is overloaded, so a cast has to name the signature. Two forms are registered:
    // the plain clone, and the one with a parent and a world space flag.
    d.Method("Instantiate", static_cast<Ref<Object> (*)(Ref<Object>)>(&Object::Instantiate));
    d.Method("Instantiate",
             static_cast<Ref<Object> (*)(Ref<Object>, Ref<Transform>, bool)>(&Object::Instantiate));
    // The casts here and below spell out the full parameter list, which selects the form with the
    // delay or the flag given explicitly.
    d.Method("Destroy", static_cast<void (*)(Ref<Object>, float)>(&Object::Destroy));
    d.Method("DestroyObject", static_cast<void (*)(Ref<Object>, float)>(&Object::DestroyObject));
    d.Method("DestroyImmediate", static_cast<void (*)(Ref<Object>, bool)>(&Object::DestroyImmediate));
    d.Method("DontDestroyOnLoad", &Object::DontDestroyOnLoad);
    d.Method("FindObjectsOfType",
             static_cast<Ref<ObjectArray> (*)(Ref<System::Type>)>(&Object::FindObjectsOfType));
    d.Method("FindObjectOfType", static_cast<Ref<Object> (*)(Ref<System::Type>)>(&Object::FindObjectOfType));
}
