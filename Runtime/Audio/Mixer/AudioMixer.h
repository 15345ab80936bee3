#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/Manager/AudioRegistry.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

#include <cstdint>

// A mixer asset and its snapshots; so far the transition to a snapshot.
class AudioMixer : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioMixer, NamedObject)
public:
    AudioMixer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioMixer() override;

    // Nothing while audio is disabled; an uninitialised mixer reports it and does nothing.
    void TransitionToSnapshot(int32_t snapshotInstanceID, float timeToReach);
    bool IsInitialized() const { return m_Initialized; }
    // The kit group that plays the mixer group of this GUID; none until the mixer runs its own graph.
    audiokit::ChannelGroup* GetGroupChannelGroup(const GUID& groupID) const;
    // A suspended mixer resumes processing.
    void WakeUp();
    int32_t GetTargetSnapshot() const { return m_TargetSnapshot; }

    // Membership in the audio manager's list of loaded mixers.
    AudioRegistryNode<AudioMixer> m_ManagerNode{this};

private:
    bool m_Initialized = false;
    int32_t m_TargetSnapshot = 0;
};

class AudioMixerSnapshot : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioMixerSnapshot, NamedObject)
public:
    AudioMixerSnapshot(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    AudioMixer* GetAudioMixer() const { return m_AudioMixer; }
    void SetAudioMixer(AudioMixer* mixer) { m_AudioMixer = mixer; }

private:
    PPtr<AudioMixer> m_AudioMixer;
};
