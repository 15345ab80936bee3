/*
 * Takes a mixer from its stored constant to a live kit runtime, then drives snapshots, exposed
 * parameters, mute, bypass and output routing on it. Operations that need the runtime go through
 * EnsureRuntime, which builds it on first use and applies mute, bypass and routing. The runtime
 * depends on the constant, so it is released before the constant is. Mixers can feed one another
 * through their output groups, and walks along those links are bounded by the size of the
 * manager's mixer list. Snapshots are matched by name, output groups by GUID.
 */
#include "Runtime/Audio/Mixer/AudioMixer.h"

#include "Runtime/Audio/Mixer/AudioMixerGroup.h"
#include "Runtime/Audio/Mixer/AudioMixerTransfer.h"

#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Mixer/AudioMixerRuntime.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(AudioMixer, 240);
PLIMO_REGISTER_CLASS(AudioMixerSnapshot, 272);
PLIMO_REGISTER_CLASS(AudioMixerGroup, 273);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AudioMixer)
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AudioMixerSnapshot)
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AudioMixerGroup)

AudioMixer::AudioMixer(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Allocator(label), m_Snapshots(label)
{
}

// The body runs before m_Allocator is destroyed, and the constant and runtime belong to that
// allocator. If they were released earlier, both pointers are null and this does nothing.
AudioMixer::~AudioMixer()
{
    ReleaseConstantAndRuntime();
}

void AudioMixer::ReleaseConstant()
{
    // DestroyMixerRuntime is handed the constant, so the runtime has to go while the constant
    // still exists.
    ReleaseRuntime();
    DestroyMixerConstant(m_Constant, m_Allocator);
    m_Constant = nullptr;
}

void AudioMixer::SetMixerConstant(AudioMixerConstant* constant)
{
    // Setting the record already held must not reach the release below, which would free it and
    // leave m_Constant pointing at freed memory.
    if (constant == m_Constant)
        return;
    ReleaseConstant();
    m_Constant = constant;
}

void AudioMixer::RefuseDamagedConstant()
{
    if (m_Constant == nullptr || ValidateMixerConstant(*m_Constant))
        return;
    LogReport(kLogModeError, GetInstanceID(), "AudioMixer %s has invalid mixer data.", GetName());
    // With m_Constant null, EnsureRuntime fails from here on, so later operations report an
    // uninitialized mixer instead of indexing with bad data.
    ReleaseConstant();
}

AudioMixerGroup::AudioMixerGroup(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Children(label)
{
}

namespace
{
void ReportNotInitialized()
{
    LogReport(kLogModeError, 0, "Mixer is not initialized");
}

// The mixer that owns the group this mixer's output names, or null.
AudioMixer* OutputMixerOf(const AudioMixer& mixer, AudioMixerGroup*& group)
{
    // The group is handed back too because ApplyOutputRouting needs its GUID; it is null when
    // there is no output group.
    group = mixer.GetOutputGroup();
    return group != nullptr ? group->GetAudioMixer() : nullptr;
}
// Whether following outputs from the mixer comes back to it (the kit would mix in a circle).
bool OutputLoopsBack(AudioMixer& mixer)
{
    AudioManager* manager = GetAudioManagerPtr();
    const size_t limit = manager != nullptr ? manager->GetMixers().Size() + 2 : 2;
    AudioMixerGroup* group = nullptr;
    AudioMixer* next = OutputMixerOf(mixer, group);
    for (size_t step = 0; next != nullptr && step < limit; ++step)
    {
        if (next == &mixer)
            return true;
        next = OutputMixerOf(*next, group);
    }
    // A mixer left over after the step limit means the chain circles without passing through the
    // starting mixer. With A feeding B, B feeding C, C feeding B and three listed mixers, the
    // limit is 5: the walk from A never meets A again, stops at C and returns true.
    return next != nullptr;
}
} // namespace

void AudioMixer::ReleaseRuntime()
{
    if (m_Runtime == nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    audiokit::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system != nullptr && m_Constant != nullptr)
        DestroyMixerRuntime(m_Runtime, *m_Constant, *system, m_Allocator);
    m_Runtime = nullptr;
}

void AudioMixer::ReleaseConstantAndRuntime()
{
    ReleaseConstant();
}

bool AudioMixer::EnsureRuntime()
{
    if (m_Runtime != nullptr)
        return true;
    AudioManager* manager = GetAudioManagerPtr();
    if (m_Constant == nullptr)
        m_Constant = BuildRuntimeConstant();
    if (m_Constant == nullptr || manager == nullptr || manager->GetFMODSystem() == nullptr)
        return false;
    const EffectDefinitionRegistry& registry = manager->GetEffectRegistry();
    const MixerPluginDefinitions plugins{registry.Entries(), registry.Size()};
    // The start index is looked up in the constant alone, so it can be asked for while no runtime
    // exists yet.
    m_Runtime = CreateMixerRuntime(*m_Constant, *manager->GetFMODSystem(), m_Allocator,
                                   GetStartSnapshotIndex(), m_EnableSuspend, plugins);
    if (m_Runtime == nullptr)
        return false;
    // m_Runtime must be set before these calls: both enter EnsureRuntime again and would otherwise
    // start another build. UpdateMuteSolo ends in UpdateOutputRouting, so unless audio is disabled
    // this is also where a new runtime is first attached to its output.
    UpdateMuteSolo();
    UpdateBypass();
    return true;
}

int32_t AudioMixer::FindExposedParameterOfScript(const char* name)
{
    if (IsAudioDisabled())
        return -1;
    if (!EnsureRuntime())
    {
        ReportNotInitialized();
        return -1;
    }
    // A successful EnsureRuntime implies a non-null constant. The result is a position in the
    // exposed list, not an index into the snapshot values.
    const int32_t index = FindExposedParameter(*m_Constant, name);
    if (index < 0)
        LogReport(kLogModeWarning, GetInstanceID(), "Exposed name does not exist: %s", name);
    return index;
}

bool AudioMixer::SetFloat(const char* name, float value)
{
    const int32_t index = FindExposedParameterOfScript(name);
    if (index < 0)
        return false;
    SetExposedParameter(*m_Runtime, static_cast<uint32_t>(index), value);
    return true;
}

bool AudioMixer::ClearFloat(const char* name)
{
    const int32_t index = FindExposedParameterOfScript(name);
    if (index < 0)
        return false;
    ClearExposedParameter(*m_Runtime, static_cast<uint32_t>(index));
    return true;
}

void AudioMixer::ClearAllFloats()
{
    // No runtime is built here, since one that does not exist has no overridden values to clear.
    if (m_Runtime != nullptr && m_Constant != nullptr)
        ClearExposedParameters(*m_Constant, *m_Runtime);
}

void AudioMixer::TransitionToSnapshot(AudioMixerSnapshot* snapshot, float timeToReach)
{
    if (IsAudioDisabled())
        return;
    if (!EnsureRuntime())
    {
        ReportNotInitialized();
        return;
    }
    // A null or unknown snapshot becomes index 0, so the call still starts a transition, to the
    // first snapshot.
    SetTargetSnapshot(*m_Runtime, FindSnapshotIndex(snapshot), timeToReach);
}

void AudioMixer::ApplySnapshotImmediately(AudioMixerSnapshot* snapshot)
{
    TransitionToSnapshot(snapshot, 0.0f);
}

void AudioMixer::ResetToStartSnapshot()
{
    ClearAllFloats();
    ApplySnapshotImmediately(m_StartSnapshot);
}

int32_t AudioMixer::FindSnapshotIndex(AudioMixerSnapshot* snapshot)
{
    if (m_Constant == nullptr)
        m_Constant = BuildRuntimeConstant();
    // A snapshot that does not resolve has no name to look up: the first one stands in.
    if (m_Constant == nullptr || snapshot == nullptr)
        return 0;
    // The match is on the object's current name, so a snapshot renamed at run time no longer finds
    // its entry and falls through to the error below.
    const int32_t index = FindSnapshotByName(*m_Constant, snapshot->GetName());
    if (index >= 0)
        return index;
    LogReport(kLogModeError, 0, "Snapshot name does not exist: %s", snapshot->GetName());
    return 0;
}

int32_t AudioMixer::GetStartSnapshotIndex()
{
    return FindSnapshotIndex(m_StartSnapshot);
}

int32_t AudioMixer::GetTargetSnapshot() const
{
    return m_Runtime != nullptr ? m_Runtime->targetSnapshot : 0;
}

audiokit::ChannelGroup* AudioMixer::GetGroupChannelGroup(const GUID& groupID)
{
    if (IsAudioDisabled())
        return nullptr;
    if (!EnsureRuntime())
    {
        ReportNotInitialized();
        return nullptr;
    }
    return GetGroupChannelGroupByGUID(*m_Constant, *m_Runtime, groupID);
}

void AudioMixer::WakeUp()
{
    if (IsAudioDisabled())
        return;
    AudioManager* manager = GetAudioManagerPtr();
    const size_t limit = manager != nullptr ? manager->GetMixers().Size() + 1 : 1;
    AudioMixer* mixer = this;
    // An output chain that comes back round stops after as many mixers as there are.
    for (size_t step = 0; mixer != nullptr && step < limit; ++step)
    {
        if (!mixer->EnsureRuntime())
        {
            ReportNotInitialized();
            return;
        }
        // The mixers downstream are resumed as well, because sound from this one passes through
        // them. If one cannot be built the walk ends there, and those before it stay resumed.
        SetMixerSuspended(*mixer->m_Runtime, false);
        AudioMixerGroup* group = nullptr;
        mixer = OutputMixerOf(*mixer, group);
    }
}

// Once any group is solo, mute flags are ignored and a group stays unmuted only if it or an
// ancestor is solo; otherwise it is muted if it or an ancestor is. With parents -1, 0, 1, 0 and
// only group 1 solo, groups 1 and 2 are unmuted and groups 0 and 3 are muted.
void AudioMixer::UpdateMuteSolo()
{
    if (IsAudioDisabled())
        return;
    if (!EnsureRuntime())
    {
        ReportNotInitialized();
        return;
    }
    const AudioMixerConstant& c = *m_Constant;
    bool anySolo = false;
    for (uint32_t i = 0; i < c.groupCount; ++i)
        anySolo = anySolo || c.groups[i].solo;
    for (uint32_t i = 0; i < c.groupCount; ++i)
    {
        // Validated chains end at the master within the group count.
        bool flagged = false;
        for (int32_t g = static_cast<int32_t>(i); g >= 0 && !flagged; g = c.groups[g].parentConstantIndex)
            flagged = anySolo ? c.groups[g].solo : c.groups[g].mute;
        SetGroupMuted(c, *m_Runtime, i, anySolo ? !flagged : flagged);
    }
    // A muted group resolves to the holding group, so whatever plays into this mixer's groups must
    // be routed again after the flags change.
    UpdateOutputRouting();
}

void AudioMixer::UpdateBypass()
{
    if (IsAudioDisabled())
        return;
    if (!EnsureRuntime())
    {
        ReportNotInitialized();
        return;
    }
    ApplyEffectBypass(*m_Constant, *m_Runtime);
}

void AudioMixer::UpdateOutputRouting()
{
    if (IsAudioDisabled())
        return;
    AudioMixerGroup* group = nullptr;
    // The output mixer is attached first, so this one then joins a mixer whose own output is
    // already in place. In a circle that step is left out, and ApplyOutputRouting reports the
    // problem.
    if (AudioMixer* output = OutputMixerOf(*this, group); output != nullptr && !OutputLoopsBack(*this))
        output->ApplyOutputRouting();
    ApplyOutputRouting();
}

void AudioMixer::ApplyOutputRouting()
{
    if (IsAudioDisabled())
        return;
    if (!EnsureRuntime())
    {
        ReportNotInitialized();
        return;
    }
    AudioManager* manager = GetAudioManagerPtr();
    // This target stays in use when no output mixer is found, when the outputs form a circle, or
    // when the group has no kit group.
    audiokit::ChannelGroup* target = manager != nullptr ? manager->GetChannelGroup_FX_UseVolume() : nullptr;
    AudioMixerGroup* group = nullptr;
    if (AudioMixer* output = OutputMixerOf(*this, group))
    {
        // A mixer cannot play into itself, nor into a mixer that plays into it.
        audiokit::ChannelGroup* found =
            !OutputLoopsBack(*this) ? output->GetGroupChannelGroup(group->GetGroupID()) : nullptr;
        if (found != nullptr)
            target = found;
        else
            LogReport(kLogModeError, GetInstanceID(),
                      "Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.",
                      GetName());
    }
    AttachMixerOutput(*m_Runtime, target);
    if (manager != nullptr)
        manager->RerouteSources(this);
}

void AudioMixer::Update(float timeStep)
{
    if (IsAudioDisabled())
        return;
    if (!EnsureRuntime())
    {
        ReportNotInitialized();
        return;
    }
    // Zero stands for suspension being off. The decibel setting is converted on each update, so a
    // changed threshold takes effect at the next one.
    const float threshold = m_EnableSuspend ? MixerDecibelToPower(m_SuspendThreshold) : 0.0f;
    UpdateMixerRuntime(*m_Constant, *m_Runtime, timeStep, threshold);
}

void AudioMixer::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioMixerFirst(*this);
}

void AudioMixer::OnWillDestroy()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UnloadMixer(*this);
    else
        ReleaseConstantAndRuntime();
    // Unlinking a node that is in no list does nothing, so this works whether or not the manager
    // has removed the mixer already.
    m_ManagerNode.Unlink();
}

void AudioMixer::CheckConsistency()
{
    Super::CheckConsistency();
    // With no snapshots at all the reference stays null, and FindSnapshotIndex then answers 0.
    if (m_StartSnapshot.IsNull())
        m_StartSnapshot = m_Snapshots.empty() ? PPtr<AudioMixerSnapshot>() : m_Snapshots[0];
}

void AudioMixer::ResetDefaults()
{
    Super::ResetDefaults();
    m_SuspendThreshold = -80.0f;
    m_EnableSuspend = true;
}

void AudioMixerSnapshot::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    // The mode is a set of flags, hence the mask. A clone starts with its source's ID, and keeping
    // it would give two snapshots one identity.
    if ((mode & kPostLoadCloned) != 0)
        m_SnapshotID = GenerateGUID();
}

void AudioMixerGroup::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    // Output routing finds groups by this ID, so a clone stops matching the entry its source has
    // in the constant.
    if ((mode & kPostLoadCloned) != 0)
        m_GroupID = GenerateGUID();
}
