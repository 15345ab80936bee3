/*
 * Plays sounds for events of HUD buttons, press buttons and screens. On Start the binder hands
 * itself to its bindings, and each binding subscribes a handler to its controls for the clips it
 * has been given. When a control raises an event, the handler passes the matching clip to Play,
 * which takes the next audio source of one shared pool and starts the clip there. The bindings
 * depend on Bind having run, since it stores the binder their handlers call. The descriptions at
 * the end register the fields and the handler names.
 */
#include "Game/Interface/UiSoundBinder.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiPressButton.h"
#include "Game/Interface/UiScreen.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
// Logged by Play, at most once per binder, when the pool yields no usable source.
const char* const UiSoundBinder::kNoSourceWarning =
    "The HUD sound binder has no audio source: its sounds stay silent";

namespace
{
// Builds a one-argument delegate of type D that calls the named method on self. The method is
// found by a string, so the compiler does not check it: renaming a handler means changing the
// string at the subscription and the registration in the description as well.
template <typename D, typename Owner>
Ref<D> BindingHandler(Ref<Owner> self, const char* method)
{
    return brenic::NewDelegate<D>(Ref<System::Object>(self),
                                  brenic::FindMethod(brenic::ClassOf<Owner>(), method, 1));
}

// Asks the engine's own conversion whether the object is usable. Bindings are plain objects, not
// engine objects, so Start tests them as bare references instead.
bool Exists(Ref<PE::Object> object)
{
    return PE::Object::op_Implicit(object);
}

// A null array counts as an empty one. Null elements are still passed on, so the callback has to
// test each item itself.
template <typename T, typename F>
void EachOf(Ref<brenic::Array<Ref<T>>> items, F each)
{
    if (items)
        for (int32_t i = 0; i < items->GetLength(); ++i)
            each((*items)[i]);
}
} // namespace

void ButtonSoundBinding::Bind(Ref<UiSoundBinder> by)
{
    // Stored before any subscription, because the handlers use binder without a null test.
    binder = by;
    Ref<ButtonSoundBinding> self(this);
    EachOf(buttons,
           [&](Ref<UiButton> button)
           {
               // Leaves the lambda for this one button; the loop goes on with the next.
               if (!Exists(button))
                   return;
               // Each clip is tested apart, so a button may sound on press, on click, on both or
               // on neither. Without the test, an event with no clip would still use up a turn of
               // the pool and stop whatever that source was playing.
               if (Exists(pressClip))
                   button->add_Pressed(BindingHandler<UiButton::ButtonHandler>(self, "OnPressed"));
               if (Exists(clickClip))
                   button->add_Clicked(BindingHandler<UiButton::ButtonHandler>(self, "OnClicked"));
           });
}

void ButtonSoundBinding::OnPressed(Ref<System::Object>)
{
    binder->Play(pressClip);
}

void ButtonSoundBinding::OnClicked(Ref<System::Object>)
{
    binder->Play(clickClip);
}

// One clip serves a single event here, so the button and the clip are tested together.
void PressButtonSoundBinding::Bind(Ref<UiSoundBinder> by)
{
    binder = by;
    Ref<PressButtonSoundBinding> self(this);
    EachOf(buttons,
           [&](Ref<UiPressButton> button)
           {
               if (Exists(button) && Exists(clip))
                   button->add_Pressed(BindingHandler<UiPressButton::PressHandler>(self, "OnPressed"));
           });
}

void PressButtonSoundBinding::OnPressed(Ref<UiPressButton>)
{
    binder->Play(clip);
}

// Works like the button binding, with one optional clip for opening and one for closing; a screen
// with only a close clip gets no Opened handler.
void ScreenSoundBinding::Bind(Ref<UiSoundBinder> by)
{
    binder = by;
    Ref<ScreenSoundBinding> self(this);
    EachOf(screens,
           [&](Ref<UiScreen> screen)
           {
               if (!Exists(screen))
                   return;
               if (Exists(openClip))
                   screen->add_Opened(BindingHandler<UiScreen::ScreenHandler>(self, "OnOpened"));
               if (Exists(closeClip))
                   screen->add_Closed(BindingHandler<UiScreen::ScreenHandler>(self, "OnClosed"));
           });
}

void ScreenSoundBinding::OnOpened(Ref<UiScreen>)
{
    binder->Play(openClip);
}

void ScreenSoundBinding::OnClosed(Ref<UiScreen>)
{
    binder->Play(closeClip);
}

// Subscribes all bindings once. An empty slot in a binding list is skipped, so the rest still get
// their sounds.
void UiSoundBinder::Start()
{
    Ref<UiSoundBinder> self(this);
    EachOf(buttonBindings,
           [&](Ref<ButtonSoundBinding> b)
           {
               if (b)
                   b->Bind(self);
           });
    EachOf(pressButtonBindings,
           [&](Ref<PressButtonSoundBinding> b)
           {
               if (b)
                   b->Bind(self);
           });
    EachOf(screenBindings,
           [&](Ref<ScreenSoundBinding> b)
           {
               if (b)
                   b->Bind(self);
           });
}

// Steps round the pool. With three sources and sourceIndex at 0, the next calls return slots 1, 2
// and 0. The slot itself may hold null, which is why Play tests the result.
Ref<PE::AudioSource> UiSoundBinder::NextSource()
{
    if (!sources || sources->GetLength() == 0)
        return nullptr;
    sourceIndex = (sourceIndex + 1) % sources->GetLength();
    return (*sources)[sourceIndex];
}

void UiSoundBinder::Play(Ref<PE::AudioClip> clip)
{
    Ref<PE::AudioSource> source = NextSource();
    if (!Exists(source))
    {
        // Scene data may leave the pool empty; one warning, not one a click.
        if (!warnedNoSource)
            PE::Debug::LogWarning(brenic::Strings::FromUtf8(kNoSourceWarning), Ref<PE::Object>(this));
        // Stays set from here on, so later calls return silently.
        warnedNoSource = true;
        return;
    }
    // The source may still be playing from its previous turn. In a pool of four, a long sound is
    // therefore cut by the fourth one after it; a larger pool lets more sounds overlap.
    source->Stop();
    source->set_clip(clip);
    source->Play();
}
} // namespace Marrowtide

using Marrowtide::ButtonSoundBinding;
using Marrowtide::PressButtonSoundBinding;
using Marrowtide::ScreenSoundBinding;
using Marrowtide::UiSoundBinder;
// The handlers are registered under the same names that Bind looks up. The binder field lacks the
// public flag, as Bind fills it at run time.
PLIMO_DESCRIBE(ButtonSoundBinding, kMarrowtideImage, "", "ButtonSoundBinding")
{
    d.Serializable();
    d.Field("pressClip", &ButtonSoundBinding::pressClip, brenic::kFieldPublic)
        .Field("clickClip", &ButtonSoundBinding::clickClip, brenic::kFieldPublic)
        .Field("buttons", &ButtonSoundBinding::buttons, brenic::kFieldPublic)
        .Field("binder", &ButtonSoundBinding::binder);
    d.Method("Bind", &ButtonSoundBinding::Bind);
    d.Method("OnPressed", &ButtonSoundBinding::OnPressed);
    d.Method("OnClicked", &ButtonSoundBinding::OnClicked);
}

PLIMO_DESCRIBE(PressButtonSoundBinding, kMarrowtideImage, "", "PressButtonSoundBinding")
{
    d.Serializable();
    d.Field("clip", &PressButtonSoundBinding::clip, brenic::kFieldPublic)
        .Field("buttons", &PressButtonSoundBinding::buttons, brenic::kFieldPublic)
        .Field("binder", &PressButtonSoundBinding::binder);
    d.Method("Bind", &PressButtonSoundBinding::Bind);
    d.Method("OnPressed", &PressButtonSoundBinding::OnPressed);
}

PLIMO_DESCRIBE(ScreenSoundBinding, kMarrowtideImage, "", "ScreenSoundBinding")
{
    d.Serializable();
    d.Field("openClip", &ScreenSoundBinding::openClip, brenic::kFieldPublic)
        .Field("closeClip", &ScreenSoundBinding::closeClip, brenic::kFieldPublic)
        .Field("screens", &ScreenSoundBinding::screens, brenic::kFieldPublic)
        .Field("binder", &ScreenSoundBinding::binder);
    d.Method("Bind", &ScreenSoundBinding::Bind);
    d.Method("OnOpened", &ScreenSoundBinding::OnOpened);
    d.Method("OnClosed", &ScreenSoundBinding::OnClosed);
}

// The pool and the three binding lists are public fields, while the turn counter and the warning
// flag are run-time state.
PLIMO_DESCRIBE(UiSoundBinder, kMarrowtideImage, "", "UiSoundBinder")
{
    d.Field("sources", &UiSoundBinder::sources, brenic::kFieldPublic)
        .Field("buttonBindings", &UiSoundBinder::buttonBindings, brenic::kFieldPublic)
        .Field("pressButtonBindings", &UiSoundBinder::pressButtonBindings, brenic::kFieldPublic)
        .Field("screenBindings", &UiSoundBinder::screenBindings, brenic::kFieldPublic)
        .Field("sourceIndex", &UiSoundBinder::sourceIndex)
        .Field("warnedNoSource", &UiSoundBinder::warnedNoSource);
    d.Method("Play", &UiSoundBinder::Play);
    d.Method("NextSource", &UiSoundBinder::NextSource);
}
