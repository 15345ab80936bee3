#pragma once

#include "Managed/PlimoEngine/Audio/AudioComponents.h"

#include <string>

namespace GameTestClips
{
// A 440 Hz tone of the given length that a source really plays, its samples in a file of its own where the
// engine reads its resources.
brenic::Ref<PlimoEngine::AudioClip> ToneClip(const std::string& name, double seconds);
} // namespace GameTestClips
