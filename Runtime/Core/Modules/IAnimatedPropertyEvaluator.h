#pragma once

// What a playable keeps to drive fields of its script object: evaluated with the object's memory and
// the playable's local time.
class IAnimatedPropertyEvaluator
{
public:
    virtual ~IAnimatedPropertyEvaluator() = default;
    virtual void Evaluate(void* objectMemory, float time) = 0;
};
