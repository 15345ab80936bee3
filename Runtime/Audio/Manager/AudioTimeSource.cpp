/*
 * Holds one copy of the player's clock and pause callbacks; the pause and inverse-delta queries
 * test their pointer before calling through it.
 */
#include "Runtime/Audio/Manager/AudioTimeSource.h"

namespace
{
AudioTimeSource s_Source;
}

void SetAudioTimeSource(const AudioTimeSource& source)
{
    s_Source = source;
}

const AudioTimeSource& GetAudioTimeSource()
{
    return s_Source;
}

bool IsAudioPlayerPaused()
{
    return s_Source.isPlayerPaused != nullptr && s_Source.isPlayerPaused();
}

float AudioInverseDeltaTime()
{
    return s_Source.inverseDeltaTime != nullptr ? s_Source.inverseDeltaTime() : 1.0f;
}
