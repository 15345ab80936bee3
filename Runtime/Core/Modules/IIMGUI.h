#pragma once

// The interface through which engine code reaches the immediate-mode GUI module; null when the module is
// absent. Its operations are added by the module that implements it.
class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
};
