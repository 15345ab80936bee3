#pragma once

#include "Managed/PlimoEngine/GUI/GUILayoutGroup.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The layout trees kept per behaviour and per window between the passes of a GUI frame: built in the
// layout pass, measured at its end and read back by the later passes.

namespace PlimoEngine
{
class LayoutCache : public System::Object
{
    PLIMO_CLASS(LayoutCache, System::Object)
public:
    void Ctor();
    static brenic::Ref<LayoutCache> New();

    brenic::Ref<GUILayoutGroup> topLevel;
    brenic::Ref<System::Collections::Stack> layoutGroups;
    brenic::Ref<GUILayoutGroup> windows;
};

class GUILayoutUtility : public System::Object
{
    PLIMO_CLASS(GUILayoutUtility, System::Object)
public:
    typedef System::Collections::Generic::Dictionary<int32_t, brenic::Ref<LayoutCache>> CacheMap;

    static void Cctor();

    static brenic::Ref<LayoutCache> SelectIDList(int32_t instanceID, bool isWindow);
    static void Begin(int32_t instanceID);
    static void BeginWindow(int32_t windowID, brenic::Ref<GUIStyle> style, brenic::Ref<GUILayoutOptionArray> options);
    static void Layout();
    static void LayoutFullScreen();
    static void LayoutFreeGroup(brenic::Ref<GUILayoutGroup> toplevel);
    static void LayoutSingleGroup(brenic::Ref<GUILayoutGroup> i);
    static brenic::Ref<GUIStyle> get_spaceStyle();
    static Rect Internal_GetWindowRect(int32_t windowID);
    static void Internal_MoveWindow(int32_t windowID, Rect r);
    // Forgets the style marking spaces.
    static void CleanupRoots();

    static brenic::Ref<CacheMap> s_StoredLayouts;
    static brenic::Ref<CacheMap> s_StoredWindows;
    static brenic::Ref<LayoutCache> current;
    static Rect kDummyRect;
    static brenic::Ref<GUIStyle> s_SpaceStyle;
};
} // namespace PlimoEngine
