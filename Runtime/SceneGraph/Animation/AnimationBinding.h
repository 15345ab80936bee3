#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <cstdint>
#include <type_traits>

class Object;
struct TypeRecord;
// The persistent class ID a stored class reference resolves to: the ID, or -1 for none.
int32_t ResolveStoredClassID(int32_t persistentTypeID);

class IAnimationBinding;

// A curve resolved to what it drives: the value's address (for fields), how to write it, the custom
// binding that writes it otherwise, and the object it drives.
struct BoundCurve
{
    void* value = nullptr;
    // 0 unbound, 5 float field, 6 one-byte boolean field, 7 game object active state, 9 object
    // reference field of a script; custom bindings use their own kind.
    int32_t boundType = 0;
    const IAnimationBinding* binder = nullptr;
    Object* targetObject = nullptr;
    // Which of the target's values a custom binding drives, as it resolved it.
    uint32_t boundIndex = 0;
};

// What one animated value drives: a transform path and attribute (their CRC-32s), or a property of a
// component type, optionally a script's. Custom bindings fill in the attribute they matched; animation
// clips store the whole record.
struct GenericBinding
{
    DECLARE_SERIALIZE_TYPE("GenericBinding")
    static constexpr uint64_t kMinStreamedSize = 28;
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    int32_t typeID = -1;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(path);
        TRANSFER(attribute);
        TRANSFER(script);
        if constexpr (std::is_base_of_v<TypeTreeReadTransfer, TransferFunction>)
        {
            // Version 1 named the class by "classID".
            if (transfer.IsVersionSmallerOrEqual(1) && transfer.HasStoredField("classID"))
            {
                int32_t classID = -1;
                transfer.TransferWithTypeString(classID, "classID", "Type*");
                typeID = ResolveStoredClassID(classID);
            }
            else
                TRANSFER(typeID);
        }
        else
            TRANSFER(typeID);
        TRANSFER(customType);
        TRANSFER(isPPtrCurve);
        transfer.Align();
    }
};

// A property the animation module cannot reach by field path and asks its owner class to read and
// write. The animation module keeps a table of them by custom binding type.
class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float ReadValue(const BoundCurve& bound) const = 0;
    virtual void WriteValue(const BoundCurve& bound, float value) const = 0;
    virtual void WriteReference(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t ReadReference(const BoundCurve& bound) const = 0;
    virtual bool MatchAttribute(const core::string& attribute, bool isReferenceCurve,
                                GenericBinding& out) const = 0;
    virtual const TypeRecord* ResolveValueType(Object* target, const GenericBinding& binding) const = 0;
    virtual core::string PathForAttributeName(const char* attribute) const = 0;
    virtual core::string BoundPropertyPath() const = 0;
    // The forms for bindings that drive one of several values of their target: the resolved index, and
    // paths that depend on the target or on the bound curve.
    virtual const TypeRecord* ResolveTarget(Object* target, const GenericBinding& binding, uint32_t& boundIndex) const
    {
        boundIndex = 0;
        return ResolveValueType(target, binding);
    }
    virtual core::string PropertyPathToAttribute(Object* target, const char* path) const
    {
        (void)target;
        return PathForAttributeName(path);
    }
    virtual core::string AttributeToPropertyPath(const BoundCurve& bound) const
    {
        (void)bound;
        return BoundPropertyPath();
    }
};

// Where classes hand their custom bindings to the animation module, which installs itself here when it
// starts; null without one. The classes keep ownership of their bindings.
class IAnimationBindingRegistry
{
public:
    virtual ~IAnimationBindingRegistry() = default;
    virtual void RegisterBinding(const TypeRecord* type, int bindingKind, IAnimationBinding* binding) = 0;
};
IAnimationBindingRegistry* GetAnimationBindingRegistry();
void SetAnimationBindingRegistry(IAnimationBindingRegistry* registry);
