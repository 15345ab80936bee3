#pragma once

// The interface through which engine code reaches the particles module; null when the module is absent.
// Its operations are added by the module that implements it.
class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;
};
