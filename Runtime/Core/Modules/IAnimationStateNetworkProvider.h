#pragma once

// The interface through which engine code reaches animation state synchronisation for legacy networking; null
// when the module is absent. Its operations are added by the module that implements it.
class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
};
