#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include <cstdint>

// Click sounds for HUD controls that know nothing of sound: each binding subscribes its controls at
// start, and every sound goes to the next source in turn so that quick clicks do not cut each other off.

namespace PlimoEngine
{
class AudioClip;
class AudioSource;
} // namespace PlimoEngine

namespace Marrowtide
{
class UiButton;
class UiPressButton;
class UiScreen;
class UiSoundBinder;

class ButtonSoundBinding : public System::Object
{
    PLIMO_CLASS(ButtonSoundBinding, System::Object)
public:
    void Bind(brenic::Ref<UiSoundBinder> by);

    brenic::Ref<PlimoEngine::AudioClip> pressClip;
    brenic::Ref<PlimoEngine::AudioClip> clickClip;
    brenic::Ref<brenic::Array<brenic::Ref<UiButton>>> buttons;
    brenic::Ref<UiSoundBinder> binder;

private:
    void OnPressed(brenic::Ref<System::Object> button);
    void OnClicked(brenic::Ref<System::Object> button);
};

class PressButtonSoundBinding : public System::Object
{
    PLIMO_CLASS(PressButtonSoundBinding, System::Object)
public:
    void Bind(brenic::Ref<UiSoundBinder> by);

    brenic::Ref<PlimoEngine::AudioClip> clip;
    brenic::Ref<brenic::Array<brenic::Ref<UiPressButton>>> buttons;
    brenic::Ref<UiSoundBinder> binder;

private:
    void OnPressed(brenic::Ref<UiPressButton> button);
};

class ScreenSoundBinding : public System::Object
{
    PLIMO_CLASS(ScreenSoundBinding, System::Object)
public:
    void Bind(brenic::Ref<UiSoundBinder> by);

    brenic::Ref<PlimoEngine::AudioClip> openClip;
    brenic::Ref<PlimoEngine::AudioClip> closeClip;
    brenic::Ref<brenic::Array<brenic::Ref<UiScreen>>> screens;
    brenic::Ref<UiSoundBinder> binder;

private:
    void OnOpened(brenic::Ref<UiScreen> screen);
    void OnClosed(brenic::Ref<UiScreen> screen);
};

class UiSoundBinder : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(UiSoundBinder, PlimoEngine::MonoBehaviour)
public:
    static const char* const kNoSourceWarning;

    void Play(brenic::Ref<PlimoEngine::AudioClip> clip);
    // Null when the pool is empty.
    brenic::Ref<PlimoEngine::AudioSource> NextSource();

    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::AudioSource>>> sources;
    brenic::Ref<brenic::Array<brenic::Ref<ButtonSoundBinding>>> buttonBindings;
    brenic::Ref<brenic::Array<brenic::Ref<PressButtonSoundBinding>>> pressButtonBindings;
    brenic::Ref<brenic::Array<brenic::Ref<ScreenSoundBinding>>> screenBindings;
    int32_t sourceIndex;

private:
    void Start();

    bool warnedNoSource;
};
} // namespace Marrowtide
