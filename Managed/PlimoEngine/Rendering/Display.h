#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Output displays: handles of the engine's displays, listed in the order the engine gives them. The
// engine rebuilds the list and announces changes through the two entry points.

namespace PlimoEngine
{
class DisplaysUpdatedDelegate : public System::MulticastDelegate
{
    PLIMO_CLASS(DisplaysUpdatedDelegate, System::MulticastDelegate)
public:
    void Invoke();
};

class Display : public System::Object
{
    PLIMO_CLASS(Display, System::Object)
public:
    static void Cctor();
    void Ctor() { m_NativeDisplay = nullptr; }
    void CtorWithHandle(void* nativeDisplay) { m_NativeDisplay = nativeDisplay; }
    static brenic::Ref<Display> New(void* nativeDisplay);

    static brenic::Ref<brenic::Array<brenic::Ref<Display>>> get_displays();
    static brenic::Ref<Display> get_main();

    // Engine entry points. The list is replaced wholesale; earlier handles stay valid but unlisted.
    static void RecreateDisplayList(brenic::Ref<brenic::Array<void*>> nativeDisplay);
    static void FireDisplaysUpdated();

    void* m_NativeDisplay; // the engine's display

    static brenic::Ref<brenic::Array<brenic::Ref<Display>>> displays;
    static brenic::Ref<Display> s_MainDisplay;
    static brenic::Ref<DisplaysUpdatedDelegate> onDisplaysUpdated;
};
} // namespace PlimoEngine
