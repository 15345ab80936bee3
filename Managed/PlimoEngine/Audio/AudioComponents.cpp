#include "Managed/PlimoEngine/Audio/AudioComponents.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::AudioClip, kPlimoEngineImage, "PlimoEngine", "AudioClip")
{
}
PLIMO_DESCRIBE(PlimoEngine::AudioBehaviour, kPlimoEngineImage, "PlimoEngine", "AudioBehaviour")
{
}
PLIMO_DESCRIBE(PlimoEngine::AudioSource, kPlimoEngineImage, "PlimoEngine", "AudioSource")
{
}
PLIMO_DESCRIBE(PlimoEngine::AudioListener, kPlimoEngineImage, "PlimoEngine", "AudioListener")
{
}
PLIMO_DESCRIBE(PlimoEngine::Audio::AudioMixerSnapshot, kPlimoEngineImage, "PlimoEngine.Audio",
               "AudioMixerSnapshot")
{
}
