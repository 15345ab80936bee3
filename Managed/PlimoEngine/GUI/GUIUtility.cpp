#include "Managed/PlimoEngine/GUI/GUIUtility.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/GUI/GUISkin.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Finalizers.h"
#include "Platform/Brenic/InternalCalls.h"

using brenic::Ref;
using PlimoEngine::GUI;
using PlimoEngine::GUISkin;
using PlimoEngine::GUIUtility;

int32_t GUIUtility::s_SkinMode;
Ref<GUISkin> GUI::s_Skin;

void GUIUtility::CheckOnGUI()
{
    if (Internal_GetGUIDepth() <= 0)
        brenic::RaiseNew(brenic::ClassOf<System::ArgumentException>(),
                         "GUI functions can only be called from inside OnGUI.");
}

int32_t GUIUtility::Internal_GetGUIDepth()
{
    return PLIMO_ICALL("PlimoEngine.GUIUtility::Internal_GetGUIDepth()", int32_t(*)())();
}

Ref<GUISkin> GUIUtility::GetDefaultSkin()
{
    MathSupport::EnsureInitialized<GUIUtility>();
    return brenic::CastClass<GUISkin>(Ref<System::Object>::FromObject(
        PLIMO_ICALL("PlimoEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)", System::Object * (*)(int32_t))(
            s_SkinMode)));
}

int32_t GUIUtility::get_hotControl()
{
    return PLIMO_ICALL("PlimoEngine.GUIUtility::Internal_GetHotControl()", int32_t(*)())();
}

int32_t GUIUtility::get_keyboardControl()
{
    return PLIMO_ICALL("PlimoEngine.GUIUtility::Internal_GetKeyboardControl()", int32_t(*)())();
}

void GUI::Cctor()
{
    s_Skin = nullptr;
    brenic::RegisterStaticRootRelease([] { s_Skin = nullptr; });
}

Ref<GUISkin> GUI::get_skin()
{
    GUIUtility::CheckOnGUI();
    MathSupport::EnsureInitialized<GUI>();
    return s_Skin;
}

void GUI::set_skin(Ref<GUISkin> value)
{
    GUIUtility::CheckOnGUI();
    DoSetSkin(value);
}

void GUI::DoSetSkin(Ref<GUISkin> newSkin)
{
    MathSupport::EnsureInitialized<GUI>();
    if (!PlimoEngine::Object::op_Implicit(newSkin))
        newSkin = GUIUtility::GetDefaultSkin();
    s_Skin = newSkin;
    newSkin->MakeCurrent();
}

PLIMO_DESCRIBE(GUIUtility, kPlimoEngineImage, "PlimoEngine", "GUIUtility")
{
    d.StaticField("s_SkinMode", &GUIUtility::s_SkinMode);
    d.Method("CheckOnGUI", &GUIUtility::CheckOnGUI);
    d.Method("Internal_GetGUIDepth", &GUIUtility::Internal_GetGUIDepth);
    d.Method("GetDefaultSkin", &GUIUtility::GetDefaultSkin);
    d.Method("get_hotControl", &GUIUtility::get_hotControl);
    d.Method("get_keyboardControl", &GUIUtility::get_keyboardControl);
}

PLIMO_DESCRIBE(GUI, kPlimoEngineImage, "PlimoEngine", "GUI")
{
    d.StaticField("s_Skin", &GUI::s_Skin);
    d.Method("get_skin", &GUI::get_skin);
    d.Method("set_skin", &GUI::set_skin);
    d.Method("DoSetSkin", &GUI::DoSetSkin);
}
