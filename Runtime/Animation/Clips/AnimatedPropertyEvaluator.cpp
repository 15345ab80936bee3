/*
 * Plays float curves into the fields of one managed object. Create resolves each curve's attribute
 * to a field binding and stores it beside a private copy of the curve; Evaluate then samples those
 * records at a given time and writes each value through its binding. The evaluator owns the
 * records and frees them in its destructor, which Destroy reaches.
 */
#include "Runtime/Animation/Clips/AnimatedPropertyEvaluator.h"

#include "Runtime/Animation/Clips/CurveRecords.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
constexpr size_t kEvaluatorAlignment = 16;
} // namespace

AnimatedPropertyEvaluator::AnimatedPropertyEvaluator() : m_Curves(kMemDynamicArray) {}

AnimatedPropertyEvaluator::~AnimatedPropertyEvaluator()
{
    for (BoundCurve* bound : m_Curves)
        PLIMO_DELETE(bound, kMemAnimation);
}

AnimatedPropertyEvaluator* AnimatedPropertyEvaluator::Create(const dynamic_array<FloatCurve>* curves,
                                                             void* scriptObject)
{
    if (curves == nullptr)
        return nullptr;
    AnimatedPropertyEvaluator* evaluator =
        new (kMemAnimation, kEvaluatorAlignment, "", 0) AnimatedPropertyEvaluator();
    if (scriptObject == nullptr)
        return evaluator;
    for (const FloatCurve& source : *curves)
    {
        ScriptFieldBinding binding;
        if (!BindScriptFieldPath(source.attribute.c_str(), scriptObject, binding))
            continue;
        BoundCurve* bound = new (kMemAnimation, kEvaluatorAlignment, "", 0) BoundCurve{binding, source.curve, {}};
        // The cache must start out invalid, or the first Evaluate could take its contents for a
        // segment of this curve.
        bound->cache.Invalidate();
        evaluator->m_Curves.push_back(bound);
    }
    return evaluator;
}

void AnimatedPropertyEvaluator::Destroy(IAnimatedPropertyEvaluator* evaluator)
{
    if (evaluator != nullptr)
        PLIMO_DELETE(evaluator, kMemAnimation);
}

void AnimatedPropertyEvaluator::Evaluate(void* objectMemory, float time)
{
    if (objectMemory == nullptr)
        return;
    for (BoundCurve* bound : m_Curves)
    {
        // A curve of one key is constant, so its value comes straight from the key and time has no
        // effect.
        const float value = bound->curve.GetKeyCount() == 1 ? bound->curve.GetKey(0).value
                                                            : bound->curve.Evaluate(time, &bound->cache);
        WriteScriptFieldValue(bound->binding, objectMemory, value);
    }
}
