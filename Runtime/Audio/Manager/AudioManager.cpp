#include "Runtime/Audio/Manager/AudioManager.h"

#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(AudioManager, 11);

AudioManager::AudioManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

AudioManager::~AudioManager() = default;

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetGameManager(kAudioManager));
}

bool IsAudioDisabled()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager == nullptr || manager->IsAudioDisabled();
}
