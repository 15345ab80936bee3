#include "Runtime/Audio/Clip/AudioClip.h"

#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(SampleClip, 271);
PLIMO_REGISTER_CLASS(AudioClip, 83);

AudioClip::AudioClip(MemLabelIdentifier label, ObjectCreationMode mode) : SampleClip(label, mode)
{
}

AudioClip::~AudioClip() = default;
