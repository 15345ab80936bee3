#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Audio/Manager/AudioRegistry.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

#include <cstdint>

struct AudioMixerConstant;
class AudioMixerGroup;
class AudioMixerSnapshot;

// A mixer asset: its constant (groups, effects, snapshots) and the snapshot assets scripts name; so far
// its stored form and the transition to a snapshot.
class AudioMixer : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioMixer, NamedObject)
public:
    AudioMixer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioMixer() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Serves the constant, its arrays and the runtime.
    kinevra::memory::Allocator& GetAllocator() { return m_Allocator; }
    const AudioMixerConstant* GetMixerConstant() const { return m_Constant; }
    // Takes the record, made from GetAllocator(); the one held before is released.
    void SetMixerConstant(AudioMixerConstant* constant);

    void SetMasterGroup(PPtr<AudioMixerGroup> group) { m_MasterGroup = group; }
    void SetOutputGroup(PPtr<AudioMixerGroup> group) { m_OutputGroup = group; }
    void AddSnapshot(PPtr<AudioMixerSnapshot> snapshot) { m_Snapshots.push_back(snapshot); }
    void SetStartSnapshot(PPtr<AudioMixerSnapshot> snapshot) { m_StartSnapshot = snapshot; }
    PPtr<AudioMixerGroup> GetMasterGroup() const { return m_MasterGroup; }
    PPtr<AudioMixerGroup> GetOutputGroup() const { return m_OutputGroup; }
    PPtr<AudioMixerSnapshot> GetStartSnapshot() const { return m_StartSnapshot; }
    const dynamic_array<PPtr<AudioMixerSnapshot>>& GetSnapshots() const { return m_Snapshots; }
    float GetSuspendThreshold() const { return m_SuspendThreshold; }
    void SetSuspendThreshold(float decibels) { m_SuspendThreshold = decibels; }
    bool GetEnableSuspend() const { return m_EnableSuspend; }
    void SetEnableSuspend(bool enable) { m_EnableSuspend = enable; }
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }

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
    void ReleaseConstant();
    // A read constant the runtime could not use safely is reported and dropped.
    void RefuseDamagedConstant();

    kinevra::memory::KinevraAllocator m_Allocator;
    PPtr<AudioMixerGroup> m_MasterGroup;
    dynamic_array<PPtr<AudioMixerSnapshot>> m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    AudioMixerConstant* m_Constant = nullptr;
    PPtr<AudioMixerGroup> m_OutputGroup;
    float m_SuspendThreshold = -80.0f;
    bool m_EnableSuspend = true;
    int32_t m_UpdateMode = 0;
    bool m_Initialized = false;
    int32_t m_TargetSnapshot = 0;
};

class AudioMixerSnapshot : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioMixerSnapshot, NamedObject)
public:
    AudioMixerSnapshot(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    AudioMixer* GetAudioMixer() const { return m_AudioMixer; }
    void SetAudioMixer(PPtr<AudioMixer> mixer) { m_AudioMixer = mixer; }
    const GUID& GetSnapshotID() const { return m_SnapshotID; }
    void SetSnapshotID(const GUID& id) { m_SnapshotID = id; }

private:
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_SnapshotID = kZeroGUID;
};
