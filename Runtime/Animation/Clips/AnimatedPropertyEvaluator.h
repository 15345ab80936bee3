#pragma once

#include "Runtime/Animation/Playables/ScriptFieldBinding.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Animation/Clips/CurveRecords.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Modules/IAnimatedPropertyEvaluator.h"

// Float curves bound to fields of one managed object. Each curve is a copy with its own evaluation
// cache, so the source clip may change or go.
class AnimatedPropertyEvaluator : public IAnimatedPropertyEvaluator
{
public:
    // Null without a curve list. Curves whose attribute names no animatable field of the object (or all
    // of them, for a null object) are left out.
    static AnimatedPropertyEvaluator* Create(const dynamic_array<FloatCurve>* curves, void* scriptObject);
    static void Destroy(IAnimatedPropertyEvaluator* evaluator);

    ~AnimatedPropertyEvaluator() override;
    // Null memory writes nothing.
    void Evaluate(void* objectMemory, float time) override;
    size_t GetBoundCurveCount() const { return m_Curves.size(); }

private:
    struct BoundCurve
    {
        ScriptFieldBinding binding;
        AnimationCurveFloat curve;
        AnimationCurveFloat::Cache cache;
    };

    AnimatedPropertyEvaluator();

    dynamic_array<BoundCurve*> m_Curves;
};
