#pragma once

// The interface through which engine code reaches the immediate-mode GUI module; null when the module is
// absent. Its operations are added by the module that implements it.
class IIMGUI
{
public:
    virtual ~IIMGUI() = default;

    // The managed style class (a scripting class record, opaque below the scripting bridge); script
    // serialization gives fields of it their own commands.
    virtual void* GetGUIStyleClass() = 0;
};
