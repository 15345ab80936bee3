#pragma once

// The interface through which engine code reaches the animation module: skinning, animators and playables;
// null when the module is absent. Its operations are added by the module that implements it.
class IAnimation
{
public:
    virtual ~IAnimation() = default;
};
