#pragma once

// The interface through which engine code reaches the physics module; null when the module is absent.
// Its operations are added by the module that implements it.
class IPhysics
{
public:
    virtual ~IPhysics() = default;
};
