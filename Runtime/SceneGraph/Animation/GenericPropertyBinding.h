#pragma once

#include "Runtime/SceneGraph/Animation/AnimationBinding.h"

#include <cstdint>

// The binding through which animation curves drive plain numeric and boolean properties of engine
// components. A class registers each property by its serialized path with a getter, a setter and a
// value type, and hands the binding to the animation module for that class. Bindings of other classes
// take its path-text queries, which name no paths.
class GenericPropertyBinding : public IAnimationBinding
{
public:
    typedef float (*Getter)(Object* target);
    typedef void (*Setter)(Object* target, float value);
    static constexpr uint32_t kMaxProperties = 16;

    // False, with an error naming the path, once the binding holds kMaxProperties.
    bool RegisterProperty(const char* path, const TypeRecord* valueType, Getter getter, Setter setter);
    uint32_t GetPropertyCount() const { return m_Count; }

    float ReadValue(const BoundCurve& bound) const override;
    void WriteValue(const BoundCurve& bound, float value) const override;
    void WriteReference(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t ReadReference(const BoundCurve& bound) const override;
    bool MatchAttribute(const core::string& attribute, bool isReferenceCurve, GenericBinding& out) const override;
    const TypeRecord* ResolveValueType(Object* target, const GenericBinding& binding) const override;
    const TypeRecord* ResolveTarget(Object* target, const GenericBinding& binding, uint32_t& boundIndex) const override;
    core::string PathForAttributeName(const char* attribute) const override;
    core::string BoundPropertyPath() const override;

private:
    // The slot of a registered hash, or kMaxProperties.
    uint32_t FindProperty(uint32_t hash) const;

    uint32_t m_Hashes[kMaxProperties] = {};
    Getter m_Getters[kMaxProperties] = {};
    Setter m_Setters[kMaxProperties] = {};
    const TypeRecord* m_ValueTypes[kMaxProperties] = {};
    uint32_t m_Count = 0;
};

// The accessors of "bool" properties: the written value is true outside [-0.001, 0.001].
inline bool GenericPropertyBoolFromFloat(float value)
{
    return value < -0.001f || value > 0.001f;
}
