#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Mixer/AudioMixerGroup.h"
#include "Runtime/Audio/Scripting/AudioScriptCalls.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

// The source's channels play into its dry group, which feeds its wet group (the script filters' place),
// which feeds the output.

void AudioSource::SetupGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    audiokit::System* system = manager->GetFMODSystem();
    if (m_dryGroup == nullptr)
        AUDIO_KIT_CALL(system->createChannelGroup("ASrcDryGroup", &m_dryGroup));
    if (m_wetGroup == nullptr)
        AUDIO_KIT_CALL(system->createChannelGroup("ASrcWetGroup", &m_wetGroup));
    UpdateParentGroup();
}

void AudioSource::UpdateParentGroup()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || m_dryGroup == nullptr || m_wetGroup == nullptr)
        return;
    // A mixer group's own channel group arrives with the mixer runtime; until then the fixed groups serve.
    audiokit::ChannelGroup* output = BypassListenerEffects ? manager->GetChannelGroup_NoFX_UseVolume()
                                                           : manager->GetChannelGroup_FX_UseVolume();
    if (output == nullptr)
        return;
    AUDIO_KIT_CALL(output->addGroup(m_wetGroup));
    AUDIO_KIT_CALL((BypassEffects ? output : m_wetGroup)->addGroup(m_dryGroup));
}

void AudioSource::ApplyFilterChain()
{
    // Script filters and spatializers join the wet group with the routing of effects.
}

void AudioSource::GetFilterDSPs(dynamic_array<audiokit::DSP*>& dsps, bool create) const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const AudioScriptCalls& calls = GetAudioScriptCalls();
    if (gameObject == nullptr || calls.componentFilterDSP == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (audiokit::DSP* dsp = calls.componentFilterDSP(gameObject->GetComponentAtIndex(i), create))
            dsps.push_back(dsp);
}

void AudioSource::ReleaseGroupsAndDSPs()
{
    Stop(true);
    dynamic_array<audiokit::DSP*> dsps(kMemTempAlloc);
    GetFilterDSPs(dsps, false);
    for (audiokit::DSP* dsp : dsps)
    {
        void* userData = nullptr;
        dsp->getUserData(&userData);
        if (AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData))
            filter->ReleaseDSP();
    }
    if (m_dryGroup != nullptr)
        AUDIO_KIT_CALL(m_dryGroup->release());
    if (m_wetGroup != nullptr)
        AUDIO_KIT_CALL(m_wetGroup->release());
    m_dryGroup = m_wetGroup = nullptr;
    m_UpdateList.clear_dealloc();
}

void AudioSource::RemoveFromAudioManagerIfIdle(bool force)
{
    // Without video channels here, force makes no difference yet.
    (void)force;
    if (m_Channel.IsValid())
        return;
    dynamic_array<audiokit::DSP*> dsps(kMemTempAlloc);
    GetFilterDSPs(dsps, false);
    for (audiokit::DSP* dsp : dsps)
        AUDIO_KIT_CALL(dsp->remove());
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(*this);
    else
    {
        m_ScheduledNode.Unlink();
        m_ActiveNode.Unlink();
    }
}
