/*
 * Builds and takes down the signal path of a source: its two groups, the spatializer unit, the
 * ambisonic decoder's values and the script filter units. SetupGroups may run repeatedly; it
 * creates what is missing, then UpdateParentGroup moves groups whose parent has changed and ends
 * in ApplyFilterChain, which places the units. A unit held in m_PlayingDSP plays on its own
 * channel and is kept out of the wet group. ReleaseGroupsAndDSPs stops playback before it frees
 * the path, and RemoveFromAudioManagerIfIdle detaches the filters of a source with nothing left to
 * play.
 */
#include "Runtime/Audio/Effects/EffectHost.h"
#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Mixer/AudioMixerGroup.h"
#include "Runtime/Audio/Scripting/AudioScriptCalls.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <cstring>
#include <limits>

// The source's channels play into its dry group, which feeds its wet group (the script filters' place),
// which feeds the output; with BypassEffects the dry group feeds the output itself.

void AudioSource::SetupGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    audiokit::System* system = manager->GetFMODSystem();
    // The groups are made once and kept across plays until ReleaseGroupsAndDSPs, so later calls go
    // straight on to the spatializer.
    if (m_dryGroup == nullptr)
        AUDIO_KIT_CALL(system->createChannelGroup("ASrcDryGroup", &m_dryGroup));
    if (m_wetGroup == nullptr)
        AUDIO_KIT_CALL(system->createChannelGroup("ASrcWetGroup", &m_wetGroup));

    // Three cases: spatializing off drops the unit, an existing unit is kept, and a missing one is
    // created if the manager has a spatializer. If it has none, the source plays on without a
    // warning.
    if (!m_Spatialize)
        ReleaseSpatializer();
    else if (m_SpatializerDSP == nullptr && manager->HasSpatializer())
    {
        if (EffectDefinitionEntry* definition = manager->GetSpatializerDefinition())
        {
            m_SpatializerDSP =
                CreateEffectDSP(*definition, *system, nullptr, nullptr, nullptr, &m_SpatializerData);
            // The new unit is placed here as well as through UpdateParentGroup below, which
            // returns before the filter chain when it finds no output group.
            if (m_SpatializerDSP != nullptr)
                ApplyFilterChain();
            else
                LogReport(
                    kLogModeWarning, GetInstanceID(),
                    "Audio source failed to initialize audio spatializer. Please check that the project "
                    "audio settings and make sure that the selected spatializer is compatible with the "
                    "target.");
        }
        else
            LogReport(
                kLogModeWarning, GetInstanceID(),
                "Audio source failed to initialize audio spatializer. An audio spatializer is specified "
                "in the audio project settings, but the associated plugin was not found or initialized "
                "properly. Please make sure that the selected spatializer is compatible with the "
                "target.");
    }

    UpdateParentGroup();
    if (AudioMixerGroup* group = m_OutputAudioMixerGroup)
        if (AudioMixer* mixer = group->GetAudioMixer())
            mixer->WakeUp();
}

void AudioSource::ReleaseSpatializer()
{
    // The shared record is not freed here; its pointer is dropped before the unit goes, so the
    // source keeps no reference to it.
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP != nullptr)
        AUDIO_KIT_CALL(m_SpatializerDSP->release());
    m_SpatializerDSP = nullptr;
}

// The values live in the source, not in the channel, which is how a new channel's decoder takes
// over the settings of the previous one.
void AudioSource::SetupAmbisonicDecoder(SoundChannelInstance& channel)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    if (m_AmbisonicData == nullptr)
    {
        m_AmbisonicData = PLIMO_NEW(AmbisonicData, kMemAudio)();
        std::memset(&m_AmbisonicData->spatial, 0, sizeof(m_AmbisonicData->spatial));
        // Steps of 5 hit elements 0, 5, 10 and 15, the diagonal of a 4x4 matrix, turning both
        // zeroed matrices into identities.
        for (int i = 0; i < 4; ++i)
            m_AmbisonicData->spatial.listenerMatrix[i * 5] = m_AmbisonicData->spatial.sourceMatrix[i * 5] =
                1.0f;
        m_AmbisonicData->outputChannels = 0;
        m_AmbisonicData->parameters.set_memory_label(kMemAudio);
    }
    const uint64_t kAmbisonicDecoderKind = 1u << 2;
    if (EffectDefinitionEntry* definition = manager->GetAmbisonicDecoderDefinition(kAmbisonicDecoderKind))
    {
        const size_t count = definition->description->definition.parameterCount;
        // A different parameter count means the stored values no longer match the decoder, so all
        // of them go back to infinity, the mark for not known yet.
        if (m_AmbisonicData->parameters.size() != count)
        {
            m_AmbisonicData->parameters.clear();
            for (size_t i = 0; i < count; ++i)
                m_AmbisonicData->parameters.push_back(std::numeric_limits<float>::infinity());
        }
    }
    audiokit::DSP* decoder = channel.m_AmbisonicDecoder;
    if (decoder == nullptr)
        decoder = channel.GetOrCreateAmbisonicDecoder(kAmbisonicDecoderKind, m_AmbisonicData);
    if (decoder == nullptr)
    {
        LogReport(kLogModeWarning, GetInstanceID(),
                  "Audio source is playing an ambisonic audio clip, but an ambisonic decoder could not be "
                  "created successfully. Make sure an ambisonic decoder is selected in the audio settings.");
        return;
    }
    // Known values are written to the decoder and unknown ones read from it. If the first decoder
    // reports 0.5 for a parameter, 0.5 is stored and set on the next one. A failed read leaves
    // infinity, so the next call tries again.
    for (size_t i = 0; i < m_AmbisonicData->parameters.size(); ++i)
    {
        float& stored = m_AmbisonicData->parameters[i];
        if (stored != std::numeric_limits<float>::infinity())
            AUDIO_KIT_CALL(decoder->setParameter(static_cast<int>(i), stored));
        else
        {
            float current = 0.0f;
            if (decoder->getParameter(static_cast<int>(i), &current, nullptr, 0) == audiokit::kOK)
                stored = current;
        }
    }
}

// Does nothing until both groups exist. An output is looked for in the mixer group first, then
// among the manager's groups.
void AudioSource::UpdateParentGroup()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || m_dryGroup == nullptr || m_wetGroup == nullptr)
        return;
    audiokit::ChannelGroup* output = nullptr;
    if (AudioMixerGroup* group = m_OutputAudioMixerGroup)
        if (AudioMixer* mixer = group->GetAudioMixer())
            output = mixer->GetGroupChannelGroup(group->GetGroupID());
    // This fallback also covers a mixer group that has no mixer or whose mixer returns no channel
    // group.
    if (output == nullptr)
        output = BypassListenerEffects ? manager->GetChannelGroup_NoFX_UseVolume()
                                       : manager->GetChannelGroup_FX_UseVolume();
    if (output == nullptr)
        return;

    audiokit::ChannelGroup* parentGroup = nullptr;
    AUDIO_KIT_CALL(m_dryGroup->getParentGroup(&parentGroup));
    audiokit::ChannelGroup* dryParent = BypassEffects ? output : m_wetGroup;
    // The parent is compared first so that a group already in place is not added again on each
    // call.
    if (parentGroup != dryParent)
    {
        if (BypassEffects)
        {
            audiokit::ChannelGroup* newParentGroup = output;
            AUDIO_KIT_CALL(newParentGroup->addGroup(m_dryGroup));
        }
        else
            AUDIO_KIT_CALL(m_wetGroup->addGroup(m_dryGroup));
    }
    parentGroup = nullptr;
    AUDIO_KIT_CALL(m_wetGroup->getParentGroup(&parentGroup));
    // The wet group stays under the output even with BypassEffects, so turning the bypass off only
    // requires moving the dry group back.
    if (parentGroup != output)
    {
        audiokit::ChannelGroup* newParentGroup = output;
        AUDIO_KIT_CALL(newParentGroup->addGroup(m_wetGroup));
    }
    // This runs even if no group moved, because BypassEffects and SpatializePostEffects also
    // decide which group holds the spatializer.
    ApplyFilterChain();
}

void AudioSource::ApplyFilterChain()
{
    if (m_wetGroup == nullptr)
        return;
    dynamic_array<audiokit::DSP*> dsps(kMemTempAlloc);
    GetFilterDSPs(dsps, true);
    for (audiokit::DSP* dsp : dsps)
    {
        // This unit feeds the main channel directly, and the remove() below is the call Stop uses
        // to end it.
        if (dsp == m_PlayingDSP)
            continue;
        // Removing before adding lets the chain be applied again to units that are already in the
        // group.
        AUDIO_KIT_CALL(dsp->remove());
        AUDIO_KIT_CALL(m_wetGroup->addDSP(dsp, 0));
    }
    if (m_SpatializerDSP != nullptr)
    {
        AUDIO_KIT_CALL(m_SpatializerDSP->remove());
        // With BypassEffects the dry signal does not pass through the wet group, so a spatializer
        // there would not hear it; the dry group takes it instead.
        if (SpatializePostEffects && !BypassEffects)
            AUDIO_KIT_CALL(m_wetGroup->addDSP(m_SpatializerDSP, NULL));
        else if (m_dryGroup != nullptr)
            AUDIO_KIT_CALL(m_dryGroup->addDSP(m_SpatializerDSP, NULL));
    }
    // A unit created while effects are virtualized has not been switched off yet, so the
    // remembered state is sent again.
    SetEffectsActive(!m_EffectsInactive);
}

// Switches the spatializer unit alone; script filter units are not touched.
void AudioSource::SetEffectsActive(bool active)
{
    if (m_SpatializerDSP != nullptr)
        AUDIO_KIT_CALL(m_SpatializerDSP->setActive(active));
}

void AudioSource::SetDSPInputMix(audiokit::DSP* dsp, float gain)
{
    // Our kit mixes a group's channels into its lowest unit without connections: a unit fed only by
    // channels has no input to set.
    int inputs = 0;
    if (dsp == nullptr || dsp->getNumInputs(&inputs) != audiokit::kOK || inputs == 0)
        return;
    audiokit::DSPConnection* dspCon = nullptr;
    if (AUDIO_KIT_CALL(dsp->getInput(0, NULL, &dspCon)) && dspCon != nullptr)
        AUDIO_KIT_CALL(dspCon->setMix(gain));
}

void AudioSource::UpdateEffectsVirtualization(bool allChannelsVirtual)
{
    const AudioManager* manager = GetAudioManagerPtr();
    // If the project setting is turned off while the channels are still virtual, this becomes
    // false and the effects come back on.
    const bool inactive = allChannelsVirtual && manager != nullptr && manager->GetVirtualizeEffects();
    // Nothing is sent to the kit while the state is unchanged.
    if (inactive == m_EffectsInactive)
        return;
    SetEffectsActive(!inactive);
    m_EffectsInactive = inactive;
}

// Appends to the list without clearing it, and skips components that yield no unit. Without a game
// object or the script callback the list stays as it was.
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
    // Stopping first clears m_PlayingDSP and the filter's link to this source before the units are
    // released.
    Stop(true);
    dynamic_array<audiokit::DSP*> dsps(kMemTempAlloc);
    // Passing false avoids creating units just to release them.
    GetFilterDSPs(dsps, false);
    for (audiokit::DSP* dsp : dsps)
    {
        void* userData = nullptr;
        dsp->getUserData(&userData);
        if (AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData))
            filter->ReleaseDSP();
    }
    ReleaseSpatializer();
    // The decoder values end here, so a later ambisonic clip starts again with unknown parameters.
    PLIMO_DELETE(m_AmbisonicData, kMemAudio);
    m_AmbisonicData = nullptr;
    if (m_dryGroup != nullptr)
        AUDIO_KIT_CALL(m_dryGroup->release());
    if (m_wetGroup != nullptr)
        AUDIO_KIT_CALL(m_wetGroup->release());
    m_dryGroup = m_wetGroup = nullptr;
    m_UpdateList.clear_dealloc();
}

void AudioSource::RemoveFromAudioManagerIfIdle(bool force)
{
    // With force, video channels no longer hold the source in the lists, but a valid main channel
    // still does.
    if (m_Channel.IsValid() || (!force && !m_VideoChannels.empty()))
        return;
    dynamic_array<audiokit::DSP*> dsps(kMemTempAlloc);
    GetFilterDSPs(dsps, false);
    // The filters are detached while the source is idle; the next Play puts them back through
    // ApplyFilterChain.
    for (audiokit::DSP* dsp : dsps)
        AUDIO_KIT_CALL(dsp->remove());
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(*this);
    else
    {
        // Without a manager the source unlinks its own nodes, so neither list keeps pointing at
        // it.
        m_ScheduledNode.Unlink();
        m_ActiveNode.Unlink();
    }
}
