#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"

#include <cstdint>

// PlimoEngine.Object: the managed handle of an engine object. Its one field, right after the header, is
// the native object's address, zero once the engine destroyed it; a destroyed handle equals null.

namespace PlimoEngine
{
struct Vector3;
struct Quaternion;
class Transform;
class Object;

class Object : public System::Object
{
    PLIMO_CLASS(Object, System::Object)
public:
    static void Cctor() { __atomic_store_n(&s_InstanceIDOffset, -1, __ATOMIC_RELAXED); }

    void* GetNativeObject() { return m_NativeObject; }
    // Read straight from the native object; the offset is asked of the engine once.
    int32_t GetInstanceID()
    {
        if (m_NativeObject == nullptr)
            return 0;
        // 0 before the class initialised, -1 until asked. Threads may store it while others read; the
        // answer is fixed, so a relaxed load (a plain move) is enough.
        const int32_t offset = __atomic_load_n(&s_InstanceIDOffset, __ATOMIC_RELAXED);
        if (offset <= 0) [[unlikely]]
            return GetInstanceIDFirstTime();
        int32_t id;
        __builtin_memcpy(&id, static_cast<const char*>(m_NativeObject) + offset, sizeof id);
        return id;
    }
    int32_t GetHashCode();
    bool Equals(brenic::Ref<System::Object> other);
    brenic::Ref<System::String> ToString();
    brenic::Ref<System::String> get_name();
    void set_name(brenic::Ref<System::String> value);
    int32_t get_hideFlags();
    void set_hideFlags(int32_t value);
    void EnsureRunningOnMainThread();

    static bool HasNativeObject(brenic::Ref<Object> object) { return object->m_NativeObject != nullptr; }
    // Both null, or one null and the other destroyed, or the same handle.
    static bool CompareEngineObjects(brenic::Ref<Object> lhs, brenic::Ref<Object> rhs)
    {
        if (!lhs && !rhs)
            return true;
        if (!rhs)
            return !HasNativeObject(lhs);
        if (!lhs)
            return !HasNativeObject(rhs);
        return lhs == rhs;
    }
    static bool op_Equality(brenic::Ref<Object> x, brenic::Ref<Object> y)
    {
        return CompareEngineObjects(x, y);
    }
    static bool op_Inequality(brenic::Ref<Object> x, brenic::Ref<Object> y)
    {
        return !CompareEngineObjects(x, y);
    }
    // The truth test: alive.
    static bool op_Implicit(brenic::Ref<Object> exists) { return !CompareEngineObjects(exists, nullptr); }

    static bool DoesObjectWithInstanceIDExist(int32_t instanceID);
    static int32_t GetOffsetOfInstanceIDInCPlusPlusObject();

    static void CheckArgumentNotNull(brenic::Ref<System::Object> value, brenic::Ref<System::String> message);
    static brenic::Ref<Object> Instantiate(brenic::Ref<Object> original);
    static brenic::Ref<Object> Instantiate(brenic::Ref<Object> original, const Vector3& position,
                                           const Quaternion& rotation);
    static brenic::Ref<Object> Instantiate(brenic::Ref<Object> original, const Vector3& position,
                                           const Quaternion& rotation, brenic::Ref<Transform> parent);
    static brenic::Ref<Object> Instantiate(brenic::Ref<Object> original, brenic::Ref<Transform> parent);
    static brenic::Ref<Object> Instantiate(brenic::Ref<Object> original, brenic::Ref<Transform> parent,
                                           bool instantiateInWorldSpace);

    // Typed forms: the untyped form, its result converted to T (InvalidCastException when it is no T).
    template <typename T>
    static brenic::Ref<T> Instantiate(brenic::Ref<T> original)
    {
        CheckArgumentNotNull(brenic::Ref<System::Object>(original), NullSourceMessage());
        return brenic::CastClass<T>(Internal_CloneSingle(brenic::Ref<Object>(original)));
    }
    template <typename T>
    static brenic::Ref<T> Instantiate(brenic::Ref<T> original, const Vector3& position,
                                      const Quaternion& rotation)
    {
        return brenic::CastClass<T>(InstantiateAt(original, position, rotation));
    }
    template <typename T>
    static brenic::Ref<T> Instantiate(brenic::Ref<T> original, const Vector3& position,
                                      const Quaternion& rotation, brenic::Ref<Transform> parent)
    {
        return brenic::CastClass<T>(InstantiateAtUnder(original, position, rotation, parent));
    }
    template <typename T>
    static brenic::Ref<T> Instantiate(brenic::Ref<T> original, brenic::Ref<Transform> parent)
    {
        return brenic::CastClass<T>(InstantiateUnder(original, parent, false));
    }
    template <typename T>
    static brenic::Ref<T> Instantiate(brenic::Ref<T> original, brenic::Ref<Transform> parent,
                                      bool instantiateInWorldSpace)
    {
        return brenic::CastClass<T>(InstantiateUnder(original, parent, instantiateInWorldSpace));
    }

    static void Destroy(brenic::Ref<Object> obj, float t);
    static void Destroy(brenic::Ref<Object> obj) { Destroy(obj, 0.0f); }
    static void DestroyObject(brenic::Ref<Object> obj, float t);
    static void DestroyObject(brenic::Ref<Object> obj) { DestroyObject(obj, 0.0f); }
    static void DestroyImmediate(brenic::Ref<Object> obj, bool allowDestroyingAssets);
    static void DestroyImmediate(brenic::Ref<Object> obj) { DestroyImmediate(obj, false); }
    static void DontDestroyOnLoad(brenic::Ref<Object> target);

    static brenic::Ref<brenic::Array<brenic::Ref<Object>>> FindObjectsOfType(brenic::Ref<System::Type> type);
    static brenic::Ref<brenic::Array<brenic::Ref<Object>>>
    FindSceneObjectsOfType(brenic::Ref<System::Type> type);
    static brenic::Ref<brenic::Array<brenic::Ref<Object>>>
    FindObjectsOfTypeIncludingAssets(brenic::Ref<System::Type> type);
    static brenic::Ref<Object> FindObjectOfType(brenic::Ref<System::Type> type);
    template <typename T>
    static brenic::Ref<T> FindObjectOfType()
    {
        return brenic::CastClass<T>(FindObjectOfType(brenic::TypeObjectOf<T>()));
    }
    // With the typed-array conversion of the small utilities, where it is defined.
    template <typename T>
    static brenic::Ref<brenic::Array<brenic::Ref<T>>> FindObjectsOfType();

    static brenic::Ref<Object> Internal_CloneSingle(brenic::Ref<Object> data);
    static brenic::Ref<Object> Internal_CloneSingleWithParent(brenic::Ref<Object> data,
                                                              brenic::Ref<Transform> parent,
                                                              bool worldPositionStays);
    static brenic::Ref<Object> Internal_InstantiateSingle(brenic::Ref<Object> data, const Vector3& pos,
                                                          const Quaternion& rot);
    static brenic::Ref<Object> Internal_InstantiateSingleWithParent(brenic::Ref<Object> data,
                                                                    brenic::Ref<Transform> parent,
                                                                    const Vector3& pos,
                                                                    const Quaternion& rot);

    void* m_NativeObject;

    static int32_t s_InstanceIDOffset;

private:
    int32_t GetInstanceIDFirstTime();
    static brenic::Ref<System::String> NullSourceMessage();
    // The untyped forms under names of their own, so that the typed forms call them without Transform's
    // definition in view.
    static brenic::Ref<Object> InstantiateAt(brenic::Ref<Object> original, const Vector3& position,
                                             const Quaternion& rotation);
    static brenic::Ref<Object> InstantiateAtUnder(brenic::Ref<Object> original, const Vector3& position,
                                                  const Quaternion& rotation, brenic::Ref<Transform> parent);
    static brenic::Ref<Object> InstantiateUnder(brenic::Ref<Object> original, brenic::Ref<Transform> parent,
                                                bool instantiateInWorldSpace);
};
} // namespace PlimoEngine

// Most users of a handle take the scene classes with it.
#include "Managed/PlimoEngine/Core/GameObject.h"
