#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class Object;
struct TypeRecord;

// What the animation module hands a custom binding: the object a bound curve drives.
struct BoundCurve
{
    Object* targetObject = nullptr;
    // Which of the target's values the curve drives, as the binding resolved it.
    uint32_t boundIndex = 0;
};

// The attribute a custom binding matched for a curve.
struct GenericBinding
{
    uint32_t attribute = 0;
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
