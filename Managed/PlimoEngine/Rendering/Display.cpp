/*
 * Keeps the managed list of output displays and the main display as static state. Cctor seeds both
 * with one entry holding a null handle, so get_main has an object to return before the engine has
 * supplied handles; RecreateDisplayList then replaces the array and takes element 0 as the main
 * display. The accessors and engine entry points first make sure the class initialiser has run,
 * since a later run would overwrite a list already delivered.
 */
#include "Managed/PlimoEngine/Rendering/Display.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"

using brenic::Array;
using brenic::Ref;
using PlimoEngine::Display;
using PlimoEngine::DisplaysUpdatedDelegate;

Ref<Array<Ref<Display>>> Display::displays;
Ref<Display> Display::s_MainDisplay;
Ref<DisplaysUpdatedDelegate> Display::onDisplaysUpdated;

void DisplaysUpdatedDelegate::Invoke()
{
    brenic::InvokeDelegate(this);
}

void Display::Cctor()
{
    displays = brenic::NewArrayOf<Ref<Display>>(1);
    displays->Data()[0] = New(nullptr);
    // The main display is the same object as element 0, not a second one with an equal handle.
    s_MainDisplay = displays->Data()[0];
    onDisplaysUpdated = nullptr;
}

Ref<Display> Display::New(void* nativeDisplay)
{
    Ref<Display> display = brenic::New<Display>();
    // The parameterless constructor has already set the handle to null; this call replaces it.
    display->CtorWithHandle(nativeDisplay);
    return display;
}

Ref<Array<Ref<Display>>> Display::get_displays()
{
    brenic::EnsureClassInitialized(brenic::ClassOf<Display>());
    return displays;
}

Ref<Display> Display::get_main()
{
    brenic::EnsureClassInitialized(brenic::ClassOf<Display>());
    return s_MainDisplay;
}

// A null array raises NullReferenceException; an empty one leaves the list empty and raises
// IndexOutOfRangeException when the main display is read from it, keeping the previous main display.
void Display::RecreateDisplayList(Ref<Array<void*>> nativeDisplay)
{
    brenic::EnsureClassInitialized(brenic::ClassOf<Display>());
    const int32_t count = nativeDisplay->GetLength();
    // A new array is made even when the count is unchanged, so code still holding the old array
    // keeps seeing the old list.
    displays = brenic::NewArrayOf<Ref<Display>>(count);
    for (int32_t i = 0; i < count; ++i)
        displays->Data()[i] = New(nativeDisplay->Data()[i]);
    // The checked index, unlike Data(), is what raises for an empty list.
    s_MainDisplay = (*displays)[0];
}

void Display::FireDisplaysUpdated()
{
    brenic::EnsureClassInitialized(brenic::ClassOf<Display>());
    // The test and the call use one local reference, so a handler that changes the static does not
    // affect this call.
    Ref<DisplaysUpdatedDelegate> handler = onDisplaysUpdated;
    if (handler)
        handler->Invoke();
}

PLIMO_DESCRIBE(DisplaysUpdatedDelegate, kPlimoEngineImage, "PlimoEngine", "DisplaysUpdatedDelegate")
{
    d.NestedIn<Display>();
    d.Method("Invoke", &DisplaysUpdatedDelegate::Invoke);
}

PLIMO_DESCRIBE(Display, kPlimoEngineImage, "PlimoEngine", "Display")
{
    d.Field("m_NativeDisplay", &Display::m_NativeDisplay);
    d.StaticField("displays", &Display::displays, brenic::kFieldPublic);
    d.StaticField("s_MainDisplay", &Display::s_MainDisplay);
    d.StaticField("onDisplaysUpdated", &Display::onDisplaysUpdated, brenic::kFieldPublic);
    d.Method(".ctor", &Display::CtorWithHandle);
    d.Method("get_main", &Display::get_main);
    d.Method("RecreateDisplayList", &Display::RecreateDisplayList);
    d.Method("FireDisplaysUpdated", &Display::FireDisplaysUpdated);
}
