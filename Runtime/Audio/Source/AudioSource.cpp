/*
 * Keeps a source's settings within their ranges and ties its playback to being enabled and to the
 * presence of a listener. CheckConsistency repairs fields and fills empty curves, while
 * ApplyProperties clamps fields and passes pitch, loop and spatialize through their setters.
 * Enabling a play-on-awake source in play mode starts it at once, or marks it pending until Update
 * finds a listener. Once running, either Update or FixedUpdate drives the channels, depending on
 * the velocity mode. Disabling stops playback before the groups and DSPs are released.
 */
#include "Runtime/Audio/Source/AudioSource.h"

#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Mixer/AudioMixerGroup.h"
#include "Runtime/Audio/Source/AudioSourceSupport.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <algorithm>
#include <cstring>

PLIMO_REGISTER_CLASS(AudioSource, 82, .initializer = &AudioSource::InitializeClass);

namespace
{
// A filter component added beside a source joins its wet group at once.
void ApplyFilterChainOnDidAddComponent(Object* receiver, int, MessageData&)
{
    // InitializeClass registers this for the AudioSource type record, which is what makes the cast
    // valid.
    static_cast<AudioSource*>(receiver)->ApplyFilterChain();
}

void SetSingleKey(AnimationCurveFloat& curve, float value)
{
    curve.RemoveKeyRange(0, curve.GetKeyCount());
    curve.AddKey(Keyframe<float>(0.0f, value));
    curve.InvalidateCache();
}

// Leaves the curve without keys, which CheckConsistency takes as the sign to fill in a default.
void EmptyCurve(AnimationCurveFloat& curve)
{
    curve.RemoveKeyRange(0, curve.GetKeyCount());
    curve.InvalidateCache();
}

// A curve with one key holds a constant: its value is kept inside the curve's range.
void ClampSingleKey(AnimationCurveFloat& curve, float maximum)
{
    // Curves with several keys are left as they are; only a constant is clamped, so a single key
    // of 1.5 with a maximum of 1 becomes 1.
    if (curve.GetKeyCount() != 1)
        return;
    float& value = curve.GetKeys()[0].value;
    value = audiosource::Clamped(value, 0.0f, maximum);
    curve.InvalidateCache();
}

// Writes the clamped value back only when it changed.
template <typename T>
void ClampField(T& field, T minimum, T maximum)
{
    const T clamped = audiosource::Clamped(field, minimum, maximum);
    if (clamped != field)
        field = clamped;
}
} // namespace

AudioSource::AudioSource(MemLabelIdentifier label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), panLevelCustomCurve(label), reverbZoneMixCustomCurve(label),
      spreadCustomCurve(label), rolloffCustomCurve(label), m_UpdateList(label), m_VideoChannels(label)
{
    // The rolloff curve gets no key here; CheckConsistency gives it its falling line.
    SetSingleKey(panLevelCustomCurve, 1.0f);
    SetSingleKey(reverbZoneMixCustomCurve, 1.0f);
    SetSingleKey(spreadCustomCurve, 0.0f);
    ResetParameterCache();
}

void AudioSource::InitializeClass()
{
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnDidAddComponent,
                                              &ApplyFilterChainOnDidAddComponent);
}

AudioSource::~AudioSource()
{
    // The game object's other components may be gone already: nothing here looks at them.
    PLIMO_DELETE(m_AmbisonicData, kMemAudio);
    m_ScheduledNode.Unlink();
    m_ActiveNode.Unlink();
    // The channel is stopped while the handle still reaches it; after the two calls below the
    // handle no longer does.
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->Stop();
    m_Channel.ClearInstance();
    m_Channel.Release();
    // The filter outlives this source when its component does. Its back pointer must be cleared,
    // or AudioListener::ApplyFilters would still take the filter for one in use by a source. The
    // DSP is detached before the groups are released.
    if (m_PlayingDSP != nullptr)
    {
        void* userData = nullptr;
        m_PlayingDSP->getUserData(&userData);
        if (AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData))
            filter->m_PlayingSource = nullptr;
        m_PlayingDSP->remove();
    }
    // Groups exist only while the kit that made them runs.
    if (m_dryGroup != nullptr)
        m_dryGroup->release();
    if (m_wetGroup != nullptr)
        m_wetGroup->release();
}

void AudioSource::ResetParameterCache()
{
    // Zeroes the whole cache, position included, so its type must stay one that can be cleared
    // bytewise.
    std::memset(static_cast<void*>(&m_Cache), 0, sizeof(m_Cache));
}

void AudioSource::Reset()
{
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    Priority = 128;
    DopplerLevel = 1.0f;
    MinDistance = 1.0f;
    MaxDistance = 500.0f;
    Pan2D = 0.0f;
    rolloffMode = kRolloffLogarithmic;
    m_Loop = Mute = m_Spatialize = SpatializePostEffects = false;
    BypassEffects = BypassListenerEffects = BypassReverbZones = false;
    m_PlayOnAwake = true;
    // Emptying the curves and then calling CheckConsistency produces the defaults: pan level 0,
    // spread 0, reverb zone mix 1, and a rolloff falling from 1 to 0.
    EmptyCurve(panLevelCustomCurve);
    EmptyCurve(reverbZoneMixCustomCurve);
    EmptyCurve(spreadCustomCurve);
    EmptyCurve(rolloffCustomCurve);
    ResetParameterCache();
    CheckConsistency();
}

void AudioSource::CheckConsistency()
{
    // Values out of range go to the nearest limit: a volume of 1.5 becomes 1, a priority of 300
    // becomes 256 and a pitch of -4 becomes -3.
    m_Volume = audiosource::Clamped(m_Volume, 0.0f, 1.0f);
    Priority = audiosource::Clamped(Priority, 0, 256);
    m_Pitch = audiosource::Clamped(m_Pitch, -3.0f, 3.0f);
    DopplerLevel = audiosource::Clamped(DopplerLevel, 0.0f, 5.0f);
    // The minimum is fixed first because the maximum is derived from it: with a minimum of 1, a
    // maximum of 0.5 is raised to just above 1.
    MinDistance = std::max(MinDistance, 0.0f);
    MaxDistance = std::max(MaxDistance, MinDistance + 1e-6f);

    if (rolloffCustomCurve.GetKeyCount() == 0)
    {
        rolloffCustomCurve.AddKey(Keyframe<float>(0.0f, 1.0f));
        rolloffCustomCurve.AddKey(Keyframe<float>(1.0f, 0.0f));
        rolloffCustomCurve.InvalidateCache();
    }
    if (panLevelCustomCurve.GetKeyCount() == 0)
        SetSingleKey(panLevelCustomCurve, 0.0f);
    if (spreadCustomCurve.GetKeyCount() == 0)
        SetSingleKey(spreadCustomCurve, 0.0f);
    if (reverbZoneMixCustomCurve.GetKeyCount() == 0)
        SetSingleKey(reverbZoneMixCustomCurve, 1.0f);
    ClampSingleKey(rolloffCustomCurve, 1.0f);
    ClampSingleKey(panLevelCustomCurve, 1.0f);
    ClampSingleKey(spreadCustomCurve, 1.0f);
    ClampSingleKey(reverbZoneMixCustomCurve, 1.1f);

    // A formerly 2-D sound stays 2-D and gets no reverb.
    if (m_LegacyUpgrade)
    {
        AudioClip* clip = m_audioClip;
        // Runs after the defaults and clamps, so a curve that was empty has its single key by now.
        // Pan curves with several keys are not touched, and neither is the reverb mix then.
        if (clip != nullptr && panLevelCustomCurve.GetKeyCount() == 1 && !clip->GetLegacy3D())
        {
            panLevelCustomCurve.GetKeys()[0].value = 0.0f;
            panLevelCustomCurve.InvalidateCache();
            if (reverbZoneMixCustomCurve.GetKeyCount() == 1)
            {
                reverbZoneMixCustomCurve.GetKeys()[0].value = 0.0f;
                reverbZoneMixCustomCurve.InvalidateCache();
            }
        }
    }
}

void AudioSource::PostLoad(PostLoadMode mode)
{
    if (IsActiveAndEnabled())
    {
        // The cached position is set before ApplyProperties, which ends by updating the parameter
        // cache.
        if ((mode & (0x1 | 0x4 | 0x8)) != 0)
            if (const Transform* transform = audiosource::TransformOf(*this))
                m_Cache.position = transform->GetPosition();
        ApplyProperties();
    }
    else if (audiosource::TransformOf(*this) != nullptr)
    {
        // An inactive source skips ApplyProperties, so its fields are not clamped here; only the
        // cache is refreshed, and only if a listener exists.
        AudioManager* manager = GetAudioManagerPtr();
        if (manager != nullptr && manager->GetFirstListener() != nullptr)
            UpdateParameterCache();
    }
    Super::PostLoad(mode);
}

void AudioSource::ApplyProperties()
{
    UpdateParentGroup();
    ClampField(DopplerLevel, 0.0f, 5.0f);
    SetPitch(m_Pitch);
    ClampField(Priority, 0, 256);
    if (MinDistance < 0.0f)
        MinDistance = 0.0f;
    if (MaxDistance < MinDistance)
        MaxDistance = MinDistance;
    ClampField(Pan2D, -1.0f, 1.0f);
    ClampField(m_Volume, 0.0f, 1.0f);
    SetLoop(m_Loop);
    SetSpatialize(m_Spatialize);
    // Comes last so that the cache is updated from the clamped fields.
    UpdateParameterCache();
}

void AudioSource::AddToManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    ReattachVideoChannels();
    if (m_PlayOnAwake && IsPlayModeActive())
    {
        if (manager->GetFirstListener() != nullptr)
        {
            m_PlayOnAwakePending = false;
            Play(0.0);
        }
        else
        {
            // No listener yet: the clip's data is requested now so that loading can proceed during
            // the wait, and Update starts the sound later.
            m_PlayOnAwakePending = true;
            if (AudioClip* clip = m_audioClip)
                clip->LoadAudioData();
            manager->AddAudioSource(*this);
        }
    }
}

void AudioSource::RemoveFromManager()
{
    // Playback is stopped before the groups and DSPs it runs through are released.
    MuteVideoChannels();
    Stop(true);
    ReleaseGroupsAndDSPs();
    RemoveFromAudioManagerIfIdle(true);
}

void AudioSource::ResolveVelocityUpdateMode()
{
    // Nothing here asks for the fixed step: sources follow the frame.
    if (m_VelocityUpdateMode == kVelocityUpdateAuto)
        m_VelocityUpdateMode = kVelocityUpdateDynamic;
}

void AudioSource::Update()
{
    if (m_PlayOnAwakePending)
    {
        AudioManager* manager = GetAudioManagerPtr();
        // Play-on-awake waits for a listener to hear it.
        if (manager == nullptr || manager->GetFirstListener() == nullptr)
            return;
        // Cleared before playing, so a failed start is not tried again on the next frame.
        m_PlayOnAwakePending = false;
        UpdateParameterCache();
        Play(0.0);
        // Play returns nothing to test here, so the playing state tells whether it started. If
        // not, the source leaves the manager it joined while waiting.
        if (!IsPlaying())
        {
            manager->RemoveAudioSource(*this);
            return;
        }
    }
    ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == kVelocityUpdateDynamic)
        UpdateChannels();
}

void AudioSource::FixedUpdate()
{
    ResolveVelocityUpdateMode();
    // Auto has just become dynamic, so this holds only for a source explicitly set to fixed. The
    // two modes exclude each other, and the channels are not updated from both steps.
    if (m_VelocityUpdateMode == kVelocityUpdateFixed)
        UpdateChannels();
}

AudioClip* AudioSource::GetClip() const
{
    return m_audioClip;
}

AudioMixerGroup* AudioSource::GetOutputAudioMixerGroup() const
{
    return m_OutputAudioMixerGroup;
}

void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* group)
{
    // Stored first, because UpdateParentGroup takes no argument and can learn of the new group
    // only from the member.
    m_OutputAudioMixerGroup = group;
    UpdateParentGroup();
}
