#pragma once

#include "Runtime/SceneGraph/Animation/AnimationBinding.h"

// Animation curves named "blendShape." + a channel name drive that channel's weight on a skinned
// renderer; channels are found by the CRC-32 of their names.
class BlendshapePropertyBinding final : public IAnimationBinding
{
public:
    float ReadValue(const BoundCurve& bound) const override;
    void WriteValue(const BoundCurve& bound, float value) const override;
    void WriteReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadReference(const BoundCurve&) const override { return 0; }
    bool MatchAttribute(const core::string& attribute, bool isReferenceCurve, GenericBinding& out) const override;
    const TypeRecord* ResolveValueType(Object* target, const GenericBinding& binding) const override;
    core::string PathForAttributeName(const char*) const override { return core::string(kMemString); }
    core::string BoundPropertyPath() const override { return core::string(kMemString); }
    const TypeRecord* ResolveTarget(Object* target, const GenericBinding& binding, uint32_t& boundIndex) const override;
    core::string PropertyPathToAttribute(Object* target, const char* path) const override;
    core::string AttributeToPropertyPath(const BoundCurve& bound) const override;
};

// The custom binding kind of blend-shape weights.
constexpr int kBlendShapeCustomBindingType = 20;
