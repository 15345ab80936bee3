#pragma once

#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include <cstdint>

// The scene's background music. So far its fade-out: the current track fades along the fade-out curve
// and stops.

namespace Marrowtide
{
class MusicPlayer : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(MusicPlayer, PlimoEngine::MonoBehaviour)
public:
    static constexpr int32_t kSteady = 0;
    static constexpr int32_t kFadingOut = 3;

    // A quieter track fades faster: the fade lasts the volume times the duration. Without a playing track
    // only the advance flag is taken.
    void FadeOut(bool advance, float duration);

    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::AudioSource>>> sources;
    brenic::Ref<PlimoEngine::AudioSource> currentSource;
    brenic::Ref<PlimoEngine::AnimationCurve> fadeOutCurve;
    int32_t mode;
    bool autoAdvance;
    float fadeTimer;
    float fadeDuration;

private:
    void Update();
};
} // namespace Marrowtide
