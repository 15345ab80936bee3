#pragma once

#include "Runtime/Audio/Mixer/AudioMixer.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Utilities/GUID.h"

// A group of a mixer that sources name as their output; so far its mixer and its identity.
class AudioMixerGroup : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioMixerGroup, NamedObject)
public:
    AudioMixerGroup(MemLabelIdentifier label, ObjectCreationMode mode);

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // Made at run time, it gets an identity of its own.
    void PostLoad(PostLoadMode mode) override;

    AudioMixer* GetAudioMixer() const { return m_AudioMixer; }
    // Also while the mixer is being destroyed, when it no longer resolves.
    int32_t GetAudioMixerInstanceID() const { return m_AudioMixer.GetInstanceID(); }
    void SetAudioMixer(PPtr<AudioMixer> mixer) { m_AudioMixer = mixer; }
    const dynamic_array<PPtr<AudioMixerGroup>>& GetChildren() const { return m_Children; }
    void AddChild(PPtr<AudioMixerGroup> child) { m_Children.push_back(child); }
    const GUID& GetGroupID() const { return m_GroupID; }
    void SetGroupID(const GUID& id) { m_GroupID = id; }

private:
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_GroupID = kZeroGUID;
    dynamic_array<PPtr<AudioMixerGroup>> m_Children;
};
