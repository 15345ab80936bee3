/*
 * Walks a graph of playables and gives the audio ones their channel groups, weights and updates.
 * AudioTraversal carries a state from parent to input and calls one static step before a
 * playable's inputs and one after them. AssignChannelGroup chooses between an own and a shared
 * group, FinishGroupAssignment reattaches playables whose group is marked, and ApplyAudioWeights
 * sets the weights and unmutes own groups. The mark travels in the group's user data. Groups are
 * muted while they change, so the order of the steps decides when sound returns.
 */
#include "Runtime/Audio/Playables/AudioPlayable.h"

#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Source/AudioSource.h"

audiokit::System* AudioPlayableKitSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetFMODSystem() : nullptr;
}

// Sets the mix on the first output connection of the group's head unit: 0 mutes the whole group, 1
// opens it. A null group, a failed call or a head without outputs leaves everything as it is.
void SetGroupOutputMix(audiokit::ChannelGroup* group, float mix)
{
    if (group == nullptr)
        return;
    audiokit::DSP* head = nullptr;
    if (!AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_PATH, 20, "channelGroup->getDSPHead(&dspHead)", group->getDSPHead(&head)))
        return;
    int outputs = 0;
    if (!AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_PATH, 24, "dspHead->getNumOutputs(&numOutputs)",
                             head->getNumOutputs(&outputs)) ||
        outputs == 0)
        return;
    audiokit::DSPConnection* connection = nullptr;
    if (!AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_PATH, 28, "dspHead->getOutput(0, NULL, &connection)",
                             head->getOutput(0, nullptr, &connection)))
        return;
    AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_PATH, 31, "connection->setMix(mix)", connection->setMix(mix));
}

namespace
{
void MarkGroupForRefresh(audiokit::ChannelGroup* group)
{
    if (group != nullptr)
        AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_PATH, 317,
                            "group->setUserData((void*)CHANNELGROUP_REFRESH_REQUIRED)",
                            group->setUserData(reinterpret_cast<void*>(kChannelGroupRefreshRequired)));
}

// Where a playable without a group of its own would play: its ancestor's group, else the target's dry
// group, else the manager's group for sound without effects that follows the volume.
audiokit::ChannelGroup* ParentGroupFor(const AudioTraversalState& state)
{
    // Reads the ancestor's group, so the ancestor must have been given its own before its inputs
    // are assigned.
    if (state.ancestor != nullptr && state.ancestor->GetChannelGroup() != nullptr)
        return state.ancestor->GetChannelGroup();
    if (state.target != nullptr && state.target->GetDryGroup() != nullptr)
        return state.target->GetDryGroup();
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetChannelGroup_NoFX_UseVolume() : nullptr;
}
} // namespace

// Playables of other kinds get no callback, but the walk passes through them and carries their
// weights on to the audio playables below. The post callback runs after the whole subtree, which
// lets it tear down or unmute a group whose contents are already settled.
void AudioTraversal(AudioTraversalCallback pre, AudioTraversalCallback post, const AudioTraversalState& state)
{
    Playable* playable = state.playable;
    if (playable == nullptr)
        return;
    const bool audio = playable->GetKind() == kPlayableKindAudio;
    if (audio)
        pre(static_cast<AudioPlayable&>(*playable), state);
    const int32_t count = playable->GetInputCount();
    int32_t first = 0;
    int32_t last = count;
    if (state.port >= 0)
    {
        first = state.port;
        // A port past the last input gives an empty range, so nothing below is visited. The
        // restriction holds for the first playable only, since inputs are walked with port -1.
        last = state.port < count ? state.port + 1 : state.port;
    }
    for (int32_t i = first; i < last; ++i)
    {
        const Playable::Input& input = playable->GetInput(i);
        Playable* child = input.source;
        // The marker is compared before IsDestroyed is called, because it must not be
        // dereferenced.
        if (child == nullptr || child == kOutputClaimedMarker || child->IsDestroyed())
            continue;
        const float w = input.weight;
        AudioTraversalState next = state;
        next.playable = child;
        next.port = -1;
        next.ancestor = audio ? static_cast<AudioPlayable*>(playable) : state.ancestor;
        // The product of the weights since the nearest audio ancestor: 0.5 into a non-audio
        // playable and 0.4 from it into an audio one gives 0.2, and that audio playable's own
        // inputs start over.
        next.localWeight = audio ? w : w * state.localWeight;
        // A chain of single inputs keeps multiplying across audio playables, while a playable with
        // several inputs restarts the chain from the local weight.
        next.chainWeight = count > 1 ? next.localWeight : w * state.chainWeight;
        // True when several inputs meet at the nearest audio ancestor or at a playable between it
        // and the child. The number of input slots counts, connected or not.
        next.throughMixing = audio ? count > 1 : (count > 1 || state.throughMixing);
        // One paused playable on the path stops everything below it.
        next.playing = state.playing && child->GetPlayState() == kPlayStatePlaying;
        AudioTraversal(pre, post, next);
    }
    if (audio)
        post(static_cast<AudioPlayable&>(*playable), state);
}

// A playable whose sound is mixed with others needs a group of its own; otherwise it shares its
// parent's. The four branches create a group, re-parent an owned one, give an owned one up, or
// switch to another shared one.
void AudioPlayable::AssignChannelGroup(AudioPlayable& q, const AudioTraversalState& state)
{
    audiokit::ChannelGroup* parent = ParentGroupFor(state);
    const bool need = state.throughMixing;
    if (state.ancestor != nullptr)
        state.ancestor->m_AudibilityApplies = need;
    if (need && !q.m_OwnsGroup)
    {
        if (state.system == nullptr)
            return;
        SetGroupOutputMix(q.m_ChannelGroup, 0.0f);
        audiokit::ChannelGroup* group = nullptr;
        if (!AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_PATH, 135,
                                 "fmodSystem->createChannelGroup(\"AudioPlayable Group\", &m_ChannelGroup)",
                                 state.system->createChannelGroup("AudioPlayable Group", &group)))
            return;
        if (parent != nullptr)
            AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_PATH, 136, "parentGroup->addGroup(m_ChannelGroup)",
                                parent->addGroup(group));
        q.m_ChannelGroup = group;
        q.m_OwnsGroup = true;
        // The new group stays silent until ApplyAudioWeights opens it during a regrouping walk.
        SetGroupOutputMix(group, 0.0f);
        MarkGroupForRefresh(group);
    }
    else if (need)
    {
        audiokit::ChannelGroup* current = nullptr;
        if (AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_PATH, 211, "m_ChannelGroup->getParentGroup(&currentParent)",
                                q.m_ChannelGroup->getParentGroup(&current)) &&
            current != parent && parent != nullptr)
            AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_PATH, 214, "parentGroup->addGroup(m_ChannelGroup)",
                                parent->addGroup(q.m_ChannelGroup));
    }
    else if (q.m_OwnsGroup)
    {
        SetGroupOutputMix(q.m_ChannelGroup, 0.0f);
        // Handed to the discard list instead of being released here, because channels may still
        // play in it until AttachToGroup moves them.
        if (state.discard != nullptr)
            state.discard->push_back(q.m_ChannelGroup);
        q.m_ChannelGroup = parent;
        q.m_OwnsGroup = false;
        SetGroupOutputMix(parent, 0.0f);
        MarkGroupForRefresh(parent);
    }
    else if (q.m_ChannelGroup != parent)
    {
        SetGroupOutputMix(q.m_ChannelGroup, 0.0f);
        q.m_ChannelGroup = parent;
        SetGroupOutputMix(parent, 0.0f);
        MarkGroupForRefresh(parent);
    }
}

void AudioPlayable::FinishGroupAssignment(AudioPlayable& q, const AudioTraversalState& state)
{
    if (q.m_ChannelGroup == nullptr)
        return;
    void* mark = nullptr;
    if (!AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_PATH, 229, "m_ChannelGroup->getUserData(&userData)",
                             q.m_ChannelGroup->getUserData(&mark)) ||
        reinterpret_cast<uintptr_t>(mark) != kChannelGroupRefreshRequired)
        return;
    q.AttachToGroup(state.system);
    // Attaching may have moved a mixer unit, which makes its old output connection stale.
    q.ResetConnection(state.system);
    // A playable that shares the group leaves the mark for the others playing into it; the owner
    // clears it.
    if (q.m_OwnsGroup)
        AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_PATH, 241,
                            "m_ChannelGroup->setUserData((void*)CHANNELGROUP_REFRESH_CLEARED)",
                            q.m_ChannelGroup->setUserData(reinterpret_cast<void*>(kChannelGroupRefreshCleared)));
}

void AudioPlayable::ApplyAudioWeights(AudioPlayable& q, const AudioTraversalState& state)
{
    q.SetChainWeight(state.localWeight);
    // The flag was set by this playable's inputs in AssignChannelGroup, according to whether they
    // are mixed.
    if (q.m_AudibilityApplies && q.m_ChannelGroup != nullptr)
        AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_PATH, 267, "m_ChannelGroup->setAudibilityFactor(chainWeight)",
                            q.m_ChannelGroup->setAudibilityFactor(state.chainWeight));
    // Unmuted only here, after all its inputs have moved: a half-built subtree never sounds.
    if (state.regroup && q.m_OwnsGroup)
        SetGroupOutputMix(q.m_ChannelGroup, 1.0f);
}

void AudioPlayable::AcquireConnectionStep(AudioPlayable& q, const AudioTraversalState& state)
{
    q.AcquireConnection(state.system);
}

void AudioPlayable::UpdateAudioStep(AudioPlayable& q, const AudioTraversalState& state)
{
    q.UpdateAudio(state.system, state.target, state.playing, state.audioClock, state.sampleRate);
}

void AudioPlayable::DetachFromGroupStep(AudioPlayable& q, const AudioTraversalState& state)
{
    q.DetachFromGroup(state.system);
}

// Runs after the inputs, so their channels have left and their own groups are released before this
// one. Without a kit system only the members are reset.
void AudioPlayable::ReleaseDetachedGroup(AudioPlayable& q, const AudioTraversalState& state)
{
    if (q.m_OwnsGroup && q.m_ChannelGroup != nullptr && state.system != nullptr)
        AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_PATH, 300, "curr->m_ChannelGroup->release()", q.m_ChannelGroup->release());
    q.m_ChannelGroup = nullptr;
    q.m_OwnsGroup = false;
    q.m_AudibilityApplies = false;
}

void AudioPlayable::Release()
{
    // Only an owned group is released; a shared one belongs to an ancestor, a source or the
    // manager.
    if (m_OwnsGroup && m_ChannelGroup != nullptr && AudioPlayableKitSystem() != nullptr)
        AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_PATH, 52, "m_ChannelGroup->release()", m_ChannelGroup->release());
    m_ChannelGroup = nullptr;
    m_OwnsGroup = false;
    m_AudibilityApplies = false;
    Playable::Release();
}

void AudioPlayable::DisconnectOutput(int32_t index)
{
    Playable::DisconnectOutput(index);
    audiokit::System* system = AudioPlayableKitSystem();
    // Group and ownership are copied before the walk, because ReleaseDetachedGroup clears both
    // members.
    audiokit::ChannelGroup* group = m_ChannelGroup;
    const bool owned = m_OwnsGroup;
    // Without a running kit the groups went with it.
    if (system == nullptr)
        group = nullptr;
    // Muted first, so that taking the subtree apart is not heard.
    SetGroupOutputMix(group, 0.0f);
    const AudioTraversalState state{nullptr, system, this, nullptr, -1,      1.0f, 1.0f,
                                    true,    false,  false, 0,   0,    nullptr};
    AudioTraversal(&DetachFromGroupStep, &ReleaseDetachedGroup, state);
    // A shared group belongs to an ancestor that still plays.
    if (!owned)
        SetGroupOutputMix(group, 1.0f);
}

bool AudioPlayable::IsPlayableOfType(const PlayableTypeName& type) const
{
    // Also answers to the general playable type name, before the base class checks the rest.
    return IsSamePlayableType(type, {"PlimoEngine.Playables", "Playable"}) || Playable::IsPlayableOfType(type);
}
