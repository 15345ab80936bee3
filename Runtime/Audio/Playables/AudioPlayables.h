#pragma once

// The audio playables and their output, for the bindings and the managed classes.
#include "Runtime/Audio/Playables/AudioClipPlayable.h"
#include "Runtime/Audio/Playables/AudioMixerPlayable.h"
#include "Runtime/Audio/Playables/AudioPlayable.h"
#include "Runtime/Audio/Playables/AudioPlayableOutput.h"
