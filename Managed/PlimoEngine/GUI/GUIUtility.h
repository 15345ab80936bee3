#pragma once

#include "Managed/PlimoEngine/GUI/GUISkin.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The GUI state of the running pass as managed code sees it: the pass check, the installed skin and the
// controls. Passes themselves begin and end in the engine's GUI module.

namespace PlimoEngine
{
class GUIUtility : public System::Object
{
    PLIMO_CLASS(GUIUtility, System::Object)
public:
    static void Cctor() { s_SkinMode = 0; }

    // Raises ArgumentException outside a GUI pass.
    static void CheckOnGUI();
    static int32_t Internal_GetGUIDepth();
    static brenic::Ref<GUISkin> GetDefaultSkin();
    static int32_t get_hotControl();
    static int32_t get_keyboardControl();

    static int32_t s_SkinMode;
};

class GUI : public System::Object
{
    PLIMO_CLASS(GUI, System::Object)
public:
    static void Cctor();

    static brenic::Ref<GUISkin> get_skin();
    static void set_skin(brenic::Ref<GUISkin> value);
    // A null or destroyed skin stands for the default skin; the skin installed is made current.
    static void DoSetSkin(brenic::Ref<GUISkin> newSkin);

    static brenic::Ref<GUISkin> s_Skin;
};
} // namespace PlimoEngine
