#pragma once

#include "Runtime/SceneGraph/Managers/GameManager.h"

// The global audio settings and state. Without an audio kit on this platform audio stays disabled:
// operations that need a running kit do nothing.
class AudioManager : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager)
public:
    AudioManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioManager() override;

    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume) { m_Volume = volume; }
    bool IsAudioDisabled() const { return true; }

    // The output configuration changed: the pending flag is cleared and scripts are told whether the
    // device itself changed. A handler that changes the configuration again is told too, but only two
    // notices deep.
    void NotifyConfigurationChanged(bool deviceWasChanged);
    bool IsConfigurationChangePending() const { return m_ConfigurationChangePending; }
    void SetConfigurationChangePending() { m_ConfigurationChangePending = true; }

private:
    float m_Volume = 1.0f;
    bool m_ConfigurationChangePending = false;
    int m_ConfigurationNoticeDepth = 0;
};

// Null when the bundle has no audio manager.
AudioManager* GetAudioManagerPtr();
// Audio is disabled also when there is no manager.
bool IsAudioDisabled();
