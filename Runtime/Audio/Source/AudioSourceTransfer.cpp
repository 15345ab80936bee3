/*
 * Expands the serialization macro for AudioSource, with its transfer templates included.
 */
#include "Runtime/Audio/Source/AudioSourceTransfer.h"

#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Mixer/AudioMixerGroup.h"

PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AudioSource)
