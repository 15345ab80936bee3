#include "Runtime/Audio/Manager/AudioManager.h"

#include "Runtime/Audio/Scripting/AudioScriptCalls.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(AudioManager, 11);

AudioManager::AudioManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

AudioManager::~AudioManager() = default;

void AudioManager::NotifyConfigurationChanged(bool deviceWasChanged)
{
    const int kMaxNoticeDepth = 2;
    if (m_ConfigurationNoticeDepth >= kMaxNoticeDepth)
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "It appears that OnAudioConfigurationChanged is being called recursively and therefore the "
                  "calls have been aborted after two recursions. Use the deviceWasChanged argument to only "
                  "call AudioSettings.SetConfiguration in response to device changes.");
        return;
    }
    m_ConfigurationChangePending = false;
    const AudioScriptCalls& calls = GetAudioScriptCalls();
    if (calls.configurationChanged == nullptr)
        return;
    ++m_ConfigurationNoticeDepth;
    calls.configurationChanged(deviceWasChanged);
    --m_ConfigurationNoticeDepth;
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetGameManager(kAudioManager));
}

bool IsAudioDisabled()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager == nullptr || manager->IsAudioDisabled();
}
