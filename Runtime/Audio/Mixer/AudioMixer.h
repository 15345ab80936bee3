#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Audio/Manager/AudioRegistry.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

#include <cstdint>

struct AudioMixerConstant;
struct AudioMixerRuntime;
class AudioMixerGroup;
class AudioMixerSnapshot;

// A mixer asset: its constant (groups, effects, snapshots), and from its first use the runtime built from
// it in the kit. Sources routed to its groups play through it; scripts move it between snapshots. Every
// operation does nothing while audio is disabled; without a usable constant it reports "Mixer is not
// initialized".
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

    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;

    // Builds the runtime on first need; false when there is nothing to build it from.
    bool EnsureRuntime();
    bool SetFloat(const char* name, float value);
    bool ClearFloat(const char* name);
    void ClearAllFloats();
    void TransitionToSnapshot(AudioMixerSnapshot* snapshot, float timeToReach);
    void ApplySnapshotImmediately(AudioMixerSnapshot* snapshot);
    void ResetToStartSnapshot();
    // The snapshot's index by its name; 0 (with an error) when the constant has no such name.
    int32_t FindSnapshotIndex(AudioMixerSnapshot* snapshot);
    int32_t GetStartSnapshotIndex();
    // The kit group that plays the mixer group of this GUID (the holding group while it is muted).
    audiokit::ChannelGroup* GetGroupChannelGroup(const GUID& groupID);
    // Resumes this mixer and every mixer its output feeds.
    void WakeUp();
    void UpdateMuteSolo();
    void UpdateBypass();
    void UpdateOutputRouting();
    void ApplyOutputRouting();
    void Update(float timeStep);
    // This system builds no constant of its own: a mixer has the one it was loaded with.
    AudioMixerConstant* BuildRuntimeConstant() { return nullptr; }
    // The runtime's target snapshot; 0 before it exists.
    int32_t GetTargetSnapshot() const;
    AudioMixerRuntime* GetRuntime() const { return m_Runtime; }
    // Gives back the runtime and then the constant (the manager's unloading).
    void ReleaseRuntime();
    void ReleaseConstantAndRuntime();

    // Membership in the audio manager's list of loaded mixers.
    AudioRegistryNode<AudioMixer> m_ManagerNode{this};

private:
    void ReleaseConstant();
    // The exposed parameter a script names, with the runtime built; -1 (reported) when there is none.
    int32_t FindExposedParameterOfScript(const char* name);
    // A read constant the runtime could not use safely is reported and dropped.
    void RefuseDamagedConstant();

    kinevra::memory::KinevraAllocator m_Allocator;
    PPtr<AudioMixerGroup> m_MasterGroup;
    dynamic_array<PPtr<AudioMixerSnapshot>> m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    AudioMixerConstant* m_Constant = nullptr;
    AudioMixerRuntime* m_Runtime = nullptr;
    PPtr<AudioMixerGroup> m_OutputGroup;
    float m_SuspendThreshold = -80.0f;
    bool m_EnableSuspend = true;
    int32_t m_UpdateMode = 0;
};

class AudioMixerSnapshot : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioMixerSnapshot, NamedObject)
public:
    AudioMixerSnapshot(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // Made at run time, it gets an identity of its own.
    void PostLoad(PostLoadMode mode) override;

    AudioMixer* GetAudioMixer() const { return m_AudioMixer; }
    void SetAudioMixer(PPtr<AudioMixer> mixer) { m_AudioMixer = mixer; }
    const GUID& GetSnapshotID() const { return m_SnapshotID; }
    void SetSnapshotID(const GUID& id) { m_SnapshotID = id; }

private:
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_SnapshotID = kZeroGUID;
};
