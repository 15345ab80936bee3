/*
 * Brackets each GUI pass and keeps the skin and owner that hold during it. BeginGUI records the
 * skin mode and owner, resets the skin and changed flag and, if asked, opens the layout; EndGUI or
 * EndGUIFromException then closes the pass through Internal_ExitGUI. get_skin and set_skin go
 * through CheckOnGUI first, so they raise outside a pass. The capture, event and container hooks
 * are delegates that count as absent while null. CallWindowDelegate runs a window's function
 * inside a pass under its own layout list and skin, then puts the earlier skin back.
 */
#include "Managed/PlimoEngine/GUI/GUIUtility.h"

#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/GUIContent.h"
#include "Managed/PlimoEngine/GUI/GUILayoutUtility.h"
#include "Managed/PlimoEngine/GUI/GUISkin.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Finalizers.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

using brenic::Ref;
using PlimoEngine::GUI;
using PlimoEngine::GUISkin;
using PlimoEngine::GUIStyle;
using PlimoEngine::GUIUtility;
using PlimoEngine::ExitGUIException;
using PlimoEngine::WindowFunction;

// Set by BeginGUI and handed to the engine by GetDefaultSkin to choose the built-in skin.
int32_t GUIUtility::s_SkinMode;
// The instance ID given to BeginGUI; EndGUI selects this owner's layout list again, since a window
// may have switched to its own.
int32_t GUIUtility::s_PassOwnerID;
Ref<System::MulticastDelegate> GUIUtility::takeCapture;
Ref<System::MulticastDelegate> GUIUtility::releaseCapture;
Ref<System::MulticastDelegate> GUIUtility::processEvent;
Ref<System::MulticastDelegate> GUIUtility::endContainerGUIFromException;
bool GUIUtility::guiIsExiting;
PlimoEngine::Vector2 GUIUtility::screenPointOffset;
Ref<GUISkin> GUI::s_Skin;
// Created at the first failure to find a default skin, then reused, so the error is logged once
// and not on every pass.
Ref<GUISkin> GUI::s_FallbackSkin;

namespace
{

// Reads the bool a hook returned as a boxed object: the value lies kBoxPayloadOffset bytes into
// the box. A null result counts as false.
bool BoxedBool(System::Object* boxed)
{
    return boxed != nullptr && *(reinterpret_cast<const unsigned char*>(boxed) + brenic::kBoxPayloadOffset) != 0;
}
} // namespace

void WindowFunction::Invoke(int32_t id)
{
    brenic::InvokeDelegate(this, id);
}

void GUIUtility::Cctor()
{
    s_SkinMode = 0;
    s_PassOwnerID = 0;
    guiIsExiting = false;
    screenPointOffset = Vector2{0.0f, 0.0f};
    // The hooks are static references, so they are dropped through this callback; the plain values
    // beside them hold no objects and need no release.
    brenic::RegisterStaticRootRelease(
        []
        {
            takeCapture = releaseCapture = processEvent = endContainerGUIFromException = nullptr;
        });
}

// A depth of 0 means no pass is running and raises; 1 or more, as in nested passes, is let
// through.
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

// The result may be null when the engine has no built-in skin; DoSetSkin handles that case.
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

float GUIUtility::get_pixelsPerPoint()
{
    return PLIMO_ICALL("PlimoEngine.GUIUtility::Internal_GetPixelsPerPoint()", float (*)())();
}

void GUIUtility::Internal_ExitGUI()
{
    PLIMO_ICALL("PlimoEngine.GUIUtility::Internal_ExitGUI()", void (*)())();
}

// Initialisation comes first because Cctor zeroes these fields and would wipe values stored before
// it. The skin mode must be stored before ResetGlobalState, which installs the default skin for
// that mode.
void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    MathSupport::EnsureInitialized<GUIUtility>();
    s_SkinMode = skinMode;
    s_PassOwnerID = instanceID;
    ResetGlobalState();
    if (useGUILayout != 0)
        GUILayoutUtility::Begin(instanceID);
}

// Layout is computed only in layout events: type 1 uses Layout, type 2 LayoutFullScreen, and any
// other value computes none.
void GUIUtility::EndGUI(int32_t layoutType)
{
    try
    {
        if (Event::get_current()->get_type() == PlimoEngine::kEventLayout)
        {
            if (layoutType == 1)
                GUILayoutUtility::Layout();
            else if (layoutType == 2)
                GUILayoutUtility::LayoutFullScreen();
        }
        MathSupport::EnsureInitialized<GUIUtility>();
        GUILayoutUtility::SelectIDList(s_PassOwnerID, false);
        GUIContent::ClearStaticCache();
    }
    catch (const brenic::ManagedException&)
    {
        // The engine's pass must be closed on failure too, or the depth would stay raised. Here
        // the exception carries on to the caller; the normal path makes the same call below, so
        // each path closes the pass once.
        Internal_ExitGUI();
        throw;
    }
    Internal_ExitGUI();
}

// Closes the pass in place of EndGUI, skipping layout and cache clearing. True tells the caller to
// let the exception travel on, which holds only for an exit request.
bool GUIUtility::EndGUIFromException(Ref<System::Exception> exception)
{
    Internal_ExitGUI();
    return ShouldRethrowException(exception);
}

bool GUIUtility::EndContainerGUIFromException(Ref<System::Exception> exception)
{
    MathSupport::EnsureInitialized<GUIUtility>();
    if (!endContainerGUIFromException)
        return false;
    return BoxedBool(brenic::InvokeDelegate(endContainerGUIFromException.Get(), exception));
}

// With no hook set the event is reported as not handled; otherwise the hook's boxed answer is
// passed on.
bool GUIUtility::ProcessEvent(int32_t instanceID, intptr_t nativeEventPtr)
{
    MathSupport::EnsureInitialized<GUIUtility>();
    if (!processEvent)
        return false;
    return BoxedBool(brenic::InvokeDelegate(processEvent.Get(), instanceID, nativeEventPtr));
}

void GUIUtility::TakeCapture()
{
    MathSupport::EnsureInitialized<GUIUtility>();
    if (takeCapture)
        brenic::InvokeDelegate(takeCapture.Get());
}

void GUIUtility::RemoveCapture()
{
    MathSupport::EnsureInitialized<GUIUtility>();
    if (releaseCapture)
        brenic::InvokeDelegate(releaseCapture.Get());
}

// Passing null makes DoSetSkin install the default skin. set_skin checks the depth, so this raises
// when called outside a pass.
void GUIUtility::ResetGlobalState()
{
    GUI::set_skin(nullptr);
    guiIsExiting = false;
    GUI::set_changed(false);
}

bool GUIUtility::ShouldRethrowException(Ref<System::Exception> exception)
{
    return IsExitGUIException(exception);
}

// Peels off reflection wrappers until another exception class appears, then compares it exactly.
// TargetInvocationException around TargetInvocationException around ExitGUIException gives true;
// an ExitGUIException inside any other class gives false, as do a null exception and a wrapper
// with nothing inside.
bool GUIUtility::IsExitGUIException(Ref<System::Exception> exception)
{
    while (exception)
    {
        brenic::ClassRecord* klass = exception->GetClass();
        if (klass != brenic::ClassOf<System::Reflection::TargetInvocationException>())
            return klass == brenic::ClassOf<ExitGUIException>();
        if (!exception->get_InnerException())
            return false;
        exception = exception->get_InnerException();
    }
    return false;
}

void GUI::Cctor()
{
    s_Skin = nullptr;
    s_FallbackSkin = nullptr;
    brenic::RegisterStaticRootRelease(
        []
        {
            s_Skin = nullptr;
            s_FallbackSkin = nullptr;
        });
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

// Installs a skin without the depth check that set_skin makes. A null skin is replaced by the
// default one, so s_Skin is never left null by this call.
void GUI::DoSetSkin(Ref<GUISkin> newSkin)
{
    MathSupport::EnsureInitialized<GUI>();
    if (!PlimoEngine::Object::op_Implicit(newSkin))
        newSkin = GUIUtility::GetDefaultSkin();
    if (!newSkin)
    {
        // A damaged bundle without the built-in skin: every pass would raise, so an empty skin stands in.
        if (!s_FallbackSkin)
        {
            Debug::LogError(Ref<System::Object>::FromObject(
                brenic::Strings::FromUtf8("The built-in GUI skin is missing; an empty skin is used instead.").GetObject()));
            s_FallbackSkin = ScriptableObject::CreateInstance<GUISkin>();
        }
        newSkin = s_FallbackSkin;
    }
    s_Skin = newSkin;
    // The skin is stored before MakeCurrent, so code run from there already finds it in s_Skin.
    newSkin->MakeCurrent();
}

void GUI::set_changed(bool value)
{
    PLIMO_ICALL("PlimoEngine.GUI::set_changed(System.Boolean)", void (*)(bool))(value);
}

// Runs one window's function within the pass. The unnamed fourth argument is ignored.
void GUI::CallWindowDelegate(Ref<WindowFunction> func, int32_t id, int32_t, Ref<GUISkin> skin, int32_t forceRect,
                             float width, float height, Ref<GUIStyle> style)
{
    GUILayoutUtility::SelectIDList(id, true);
    // Taken before the window's skin goes in, so both the normal and the failing path can restore
    // it.
    Ref<GUISkin> saved = get_skin();
    if (Event::get_current()->get_type() == PlimoEngine::kEventLayout)
    {
        Ref<PlimoEngine::GUILayoutOptionArray> options = nullptr;
        // With forceRect set, the window's size is pinned by two options, so 200 by 100 becomes
        // Width(200) and Height(100); otherwise options stay null and the layout decides.
        if (forceRect != 0)
        {
            options = brenic::NewArrayOf<Ref<PlimoEngine::GUILayoutOption>>(2);
            options->Data()[0] = PlimoEngine::GUILayout::Width(width);
            options->Data()[1] = PlimoEngine::GUILayout::Height(height);
        }
        GUILayoutUtility::BeginWindow(id, style, options);
    }
    else
        GUILayoutUtility::BeginWindow(id, GUIStyle::get_none(), nullptr);
    try
    {
        set_skin(skin);
        func->Invoke(id);
        // Runs after the window's function, once its controls have been added to the window's
        // list.
        if (Event::get_current()->get_type() == PlimoEngine::kEventLayout)
            GUILayoutUtility::Layout();
    }
    catch (const brenic::ManagedException&)
    {
        // The window's skin must not outlive it; the exception goes on to the pass's end.
        set_skin(saved);
        throw;
    }
    set_skin(saved);
}

PLIMO_DESCRIBE(ExitGUIException, kPlimoEngineImage, "PlimoEngine", "ExitGUIException") {}

PLIMO_DESCRIBE(WindowFunction, kPlimoEngineImage, "PlimoEngine", "WindowFunction")
{
    d.Method("Invoke", &WindowFunction::Invoke);
}

PLIMO_DESCRIBE(GUIUtility, kPlimoEngineImage, "PlimoEngine", "GUIUtility")
{
    d.StaticField("s_PassOwnerID", &GUIUtility::s_PassOwnerID);
    d.StaticField("guiIsExiting", &GUIUtility::guiIsExiting);
    d.StaticField("screenPointOffset", &GUIUtility::screenPointOffset);
    d.Method("BeginGUI", &GUIUtility::BeginGUI);
    d.Method("EndGUI", &GUIUtility::EndGUI);
    d.Method("EndGUIFromException", &GUIUtility::EndGUIFromException);
    d.Method("EndContainerGUIFromException", &GUIUtility::EndContainerGUIFromException);
    d.Method("ProcessEvent", &GUIUtility::ProcessEvent);
    d.Method("TakeCapture", &GUIUtility::TakeCapture);
    d.Method("RemoveCapture", &GUIUtility::RemoveCapture);
    d.Method("ResetGlobalState", &GUIUtility::ResetGlobalState);
    d.Method("IsExitGUIException", &GUIUtility::IsExitGUIException);
    d.Method("Internal_ExitGUI", &GUIUtility::Internal_ExitGUI);
    d.Method("get_pixelsPerPoint", &GUIUtility::get_pixelsPerPoint);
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
    d.Method("CallWindowDelegate", &GUI::CallWindowDelegate);
    // Adds further entries to the same class description from a helper defined elsewhere.
    DescribeGUIDrawTexture(d);
}
