#pragma once

#include "Managed/PlimoEngine/GUI/GUIDrawTexture.h"
#include "Managed/PlimoEngine/GUI/GUISkin.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"

#include <cstdint>

// The GUI state of the running pass as managed code sees it: the pass check, the installed skin and the
// controls, and the entry points the engine's GUI module calls around each OnGUI and window function.

namespace PlimoEngine
{
// Raised by GUI code to leave the rest of a pass; the pass then ends quietly.
class ExitGUIException : public System::Exception
{
    PLIMO_CLASS(ExitGUIException, System::Exception)
};

class WindowFunction : public System::MulticastDelegate
{
    PLIMO_CLASS(WindowFunction, System::MulticastDelegate)
public:
    void Invoke(int32_t id);
};

class GUIUtility : public System::Object
{
    PLIMO_CLASS(GUIUtility, System::Object)
public:
    static void Cctor();

    // Raises ArgumentException outside a GUI pass.
    static void CheckOnGUI();
    static int32_t Internal_GetGUIDepth();
    static brenic::Ref<GUISkin> GetDefaultSkin();
    static int32_t get_hotControl();
    static int32_t get_keyboardControl();
    static float get_pixelsPerPoint();
    static void Internal_ExitGUI();
    static void set_guiIsExiting(bool value) { guiIsExiting = value; }

    // Engine entry points around a pass.
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    // Always leaves the native GUI state, also when a step raised.
    static void EndGUI(int32_t layoutType);
    static bool EndGUIFromException(brenic::Ref<System::Exception> exception);
    static bool EndContainerGUIFromException(brenic::Ref<System::Exception> exception);
    static bool ProcessEvent(int32_t instanceID, intptr_t nativeEventPtr);
    static void TakeCapture();
    static void RemoveCapture();
    static void ResetGlobalState();
    static bool ShouldRethrowException(brenic::Ref<System::Exception> exception);
    // Sees through reflective-invocation wrappers.
    static bool IsExitGUIException(brenic::Ref<System::Exception> exception);

    static int32_t s_SkinMode;
    static int32_t s_PassOwnerID;
    static brenic::Ref<System::MulticastDelegate> takeCapture;
    static brenic::Ref<System::MulticastDelegate> releaseCapture;
    static brenic::Ref<System::MulticastDelegate> processEvent;
    static brenic::Ref<System::MulticastDelegate> endContainerGUIFromException;
    static bool guiIsExiting;
    static Vector2 screenPointOffset;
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
    static void set_changed(bool value);
    static Color get_color();
    static brenic::Ref<Material> get_blendMaterial();
    static brenic::Ref<Material> get_blitMaterial();
    static brenic::Ref<Material> get_roundedRectMaterial();

    // Draws only in the repaint pass; a null image is a warning there.
    static void DrawTexture(Rect position, brenic::Ref<Texture> image);
    static void DrawTexture(Rect position, brenic::Ref<Texture> image, ScaleMode scaleMode);
    static void DrawTexture(Rect position, brenic::Ref<Texture> image, ScaleMode scaleMode, bool alphaBlend);
    static void DrawTexture(Rect position, brenic::Ref<Texture> image, ScaleMode scaleMode, bool alphaBlend,
                            float imageAspect);
    static void DrawTexture(Rect position, brenic::Ref<Texture> image, ScaleMode scaleMode, bool alphaBlend,
                            float imageAspect, Color color, float borderWidth, float borderRadius);
    // False for an unknown mode, which leaves both rectangles as they were.
    static bool CalculateScaledTextureRects(Rect position, ScaleMode scaleMode, float imageAspect,
                                            Rect& outScreenRect, Rect& outSourceRect);
    // Engine entry point: runs a window function with the window's layout group and skin; the pass's
    // skin is put back however the function ends.
    static void CallWindowDelegate(brenic::Ref<WindowFunction> func, int32_t id, int32_t instanceID,
                                   brenic::Ref<GUISkin> skin, int32_t forceRect, float width, float height,
                                   brenic::Ref<GUIStyle> style);

    static brenic::Ref<GUISkin> s_Skin;
    // Stands in for a missing built-in skin, made once.
    static brenic::Ref<GUISkin> s_FallbackSkin;
};
} // namespace PlimoEngine
