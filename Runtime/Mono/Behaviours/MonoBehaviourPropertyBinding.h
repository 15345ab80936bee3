/*
 * Declares the animation binding that exposes a behaviour's enabled flag as a float value,
 * together with the type number it is registered under.
 */
#pragma once

#include "Runtime/SceneGraph/Animation/GenericPropertyBinding.h"

// Lets animation curves on "m_Enabled" switch script components on and off.
class MonoBehaviourPropertyBinding : public GenericPropertyBinding
{
public:
    float ReadValue(const BoundCurve& bound) const override;
    void WriteValue(const BoundCurve& bound, float value) const override;
    // MatchAttribute turns reference curves away, so the two reference methods have nothing to do.
    void WriteReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadReference(const BoundCurve&) const override { return 0; }
    bool MatchAttribute(const core::string& attribute, bool isReferenceCurve,
                        GenericBinding& out) const override;
    const TypeRecord* ResolveValueType(Object* target, const GenericBinding& binding) const override;
};

enum
{
    kMonoBehaviourCustomBindingType = 24
};
