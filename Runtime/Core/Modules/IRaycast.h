#pragma once

// The interface through which engine code reaches ray casts of the physics integration; null when the module
// is absent. Its operations are added by the module that implements it.
class IRaycast
{
public:
    virtual ~IRaycast() = default;
};
