#pragma once

#include <cstdint>

// The interface through which engine code reaches the immediate-mode GUI module; null when the module is
// absent. The behaviour's GUI record, its list node and the scripting types are opaque here: their
// owners sit above.
class IIMGUI
{
public:
    IIMGUI() = default;
    IIMGUI(const IIMGUI&) = delete;
    IIMGUI& operator=(const IIMGUI&) = delete;
    virtual ~IIMGUI() = default;

    // Runs one OnGUI of a script behaviour for the display's current event; whether the event was used.
    virtual bool CallOnGUI(int32_t displayIndex, void* behaviourRecord, int32_t usesLayout, int32_t skinIndex,
                           void* method, void* methodInfo, int32_t instanceID) = 0;
    // Moves the behaviour's GUI list node to the end of the module's list of GUI behaviours.
    virtual void AddGUIBehaviour(void* behaviourListNode) = 0;
    // The managed style class (a scripting class record); script serialization gives fields of it
    // their own commands.
    virtual void* GetGUIStyleClass() = 0;
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual int32_t Reserved6() { return 0; }
    // The displays (bit mask) whose events a script class's OnGUI receives; 1 when unknown.
    virtual int32_t GetGUITargetDisplays(void* scriptClass) = 0;
};
