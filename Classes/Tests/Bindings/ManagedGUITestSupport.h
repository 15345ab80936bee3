#pragma once

#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/GUISkin.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Managed/PlimoEngine/GUI/GUIUtility.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"

// Puts the GUI's process-wide state back at the end of a case: the displays' states forget the master
// event, and the managed statics that hold records (the master event, the empty and error styles, the
// current skin) let go, so that the last collection frees their records.
struct ManagedGUIStaticsReset
{
    ~ManagedGUIStaticsReset()
    {
        for (int32_t display : {0, 1})
        {
            DisplayGUIState& state = GetGUIState(display);
            SetStateEvent(state, nullptr);
            state.clip.mouseInsideClip = 0;
            state.enabled = 1;
            state.guiDepth = 0;
            state.keyboardControl = 0;
            state.interaction->hotControl = 0;
        }
        PlimoEngine::Event::s_MasterEvent = nullptr;
        PlimoEngine::Event::s_Current = nullptr;
        PlimoEngine::GUI::s_Skin = nullptr;
        PlimoEngine::GUIStyle::CleanupRoots();
        PlimoEngine::GUISkin::CleanupRoots();
    }
};
