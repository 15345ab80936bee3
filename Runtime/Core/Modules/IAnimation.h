#pragma once

class IAnimationBinding;
struct TypeRecord;

// The interface through which engine code reaches the animation module: skinning, animators and playables;
// null when the module is absent. Its operations are added by the module that implements it.
class IAnimation
{
public:
    virtual ~IAnimation() = default;
    // A class's custom binding of the given kind; the class keeps ownership.
    virtual void RegisterBinding(const TypeRecord* type, int bindingKind, IAnimationBinding* binding) = 0;
};
