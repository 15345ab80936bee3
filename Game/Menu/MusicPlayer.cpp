/*
 * Fades the current track out over time. FadeOut sets the timer and switches the mode, and each
 * Update then lowers the volume until the timer has run out, when it stops the source and returns
 * to the steady mode. The two share mode, fadeTimer and fadeDuration, and Update leaves the source
 * alone in any mode but fading.
 */
#include "Game/Menu/MusicPlayer.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void MusicPlayer::FadeOut(bool advance, float duration)
{
    autoAdvance = advance;
    if (!PE::Object::op_Implicit(currentSource) || !currentSource->get_isPlaying())
        return;
    // A looping track could start over while it fades.
    currentSource->set_loop(false);
    // Volume 0.5 and duration 4 give 2 seconds. A volume or duration of zero gives a zero timer,
    // so the next Update stops the track before it would divide by fadeDuration.
    fadeTimer = fadeDuration = currentSource->get_volume() * duration;
    mode = kFadingOut;
}

void MusicPlayer::Update()
{
    if (mode != kFadingOut || !PE::Object::op_Implicit(currentSource))
        return;
    if (fadeTimer <= 0.0f)
    {
        mode = kSteady;
        currentSource->Stop();
        return;
    }
    fadeTimer -= PE::Time::get_deltaTime();
    // t runs from 0 up towards 1: with 1.5 of 2 seconds left it is 0.25.
    const float t = 1.0f - fadeTimer / fadeDuration;
    // Without an authored curve the volume falls in a straight line.
    currentSource->set_volume(fadeOutCurve ? fadeOutCurve->Evaluate(t) : 1.0f - t);
}
} // namespace Marrowtide

using Marrowtide::MusicPlayer;
PLIMO_DESCRIBE(MusicPlayer, kMarrowtideImage, "", "MusicPlayer")
{
    d.Field("sources", &MusicPlayer::sources, brenic::kFieldPublic)
        .Field("currentSource", &MusicPlayer::currentSource)
        .Field("fadeOutCurve", &MusicPlayer::fadeOutCurve, brenic::kFieldPublic)
        .Field("mode", &MusicPlayer::mode)
        .Field("autoAdvance", &MusicPlayer::autoAdvance)
        .Field("fadeTimer", &MusicPlayer::fadeTimer)
        .Field("fadeDuration", &MusicPlayer::fadeDuration);
    d.Method("FadeOut", &MusicPlayer::FadeOut);
    d.Method("Update", &MusicPlayer::Update);
}
