#pragma once

#include "Runtime/Audio/Playables/AudioPlayable.h"

// Mixes its inputs through one kit mixer unit in its group's chain; the weight the output's walk gives
// it becomes the mix of that unit's output connection.
class AudioMixerPlayable : public AudioPlayable
{
public:
    PlayableTypeName GetPlayableType() const override { return {"PlimoEngine.Audio", "AudioMixerPlayable"}; }

    // Stored for scripts; the mix does not depend on it.
    bool GetAutoNormalize() const { return m_AutoNormalize; }
    void SetAutoNormalize(bool normalize) { m_AutoNormalize = normalize; }

    void Release() override;
    void AttachToGroup(audiokit::System* system) override;
    void AcquireConnection(audiokit::System* system) override;
    void ResetConnection(audiokit::System* system) override;
    void DetachFromGroup(audiokit::System* system) override;
    void SetChainWeight(float weight) override;

    audiokit::DSP* GetDSP() const { return m_DSP; }
    audiokit::DSPConnection* GetConnection() const { return m_Connection; }

private:
    audiokit::DSP* m_DSP = nullptr;
    audiokit::DSPConnection* m_Connection = nullptr;
    bool m_AutoNormalize = false;
};
