#include "Runtime/Audio/Filters/AudioCustomFilter.h"

#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Source/AudioSource.h"

#include <cstdio>

namespace
{
// Every filter, so that closing the kit reaches their units. Main thread only.
AudioCustomFilter* s_Filters = nullptr;
} // namespace

AudioCustomFilter::AudioCustomFilter(Object* scriptComponent) : m_Behaviour(scriptComponent)
{
    m_Next = s_Filters;
    if (s_Filters != nullptr)
        s_Filters->m_Previous = this;
    s_Filters = this;
}

AudioCustomFilter::~AudioCustomFilter()
{
    ReleaseDSP();
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_Filters = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
}

void AudioCustomFilter::SaveAndReleaseAllDSPs()
{
    for (AudioCustomFilter* filter = s_Filters; filter != nullptr; filter = filter->m_Next)
    {
        if (filter->m_DSP == nullptr)
            continue;
        bool bypass = false;
        if (AUDIO_KIT_CALL(filter->m_DSP->getBypass(&bypass)))
            filter->m_SavedBypassState = bypass;
        filter->ReleaseDSP();
        filter->m_ReleasedByClose = true;
    }
}

void AudioCustomFilter::RestoreAllDSPs()
{
    for (AudioCustomFilter* filter = s_Filters; filter != nullptr; filter = filter->m_Next)
    {
        if (!filter->m_ReleasedByClose)
            continue;
        filter->m_ReleasedByClose = false;
        if (audiokit::DSP* dsp = filter->GetOrCreateDSP())
            AUDIO_KIT_CALL(dsp->setBypass(filter->m_SavedBypassState));
    }
}

audiokit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP != nullptr)
        return m_DSP;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return nullptr;
    audiokit::DSPDescription description = {};
    std::snprintf(description.name, sizeof(description.name), "script filter");
    description.userData = this;
    if (!AUDIO_KIT_CALL(manager->GetFMODSystem()->createDSP(&description, &m_DSP)))
        return nullptr;
    // Until scripts fill it the unit passes its input through.
    AUDIO_KIT_CALL(m_DSP->setBypass(true));
    return m_DSP;
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    // A source playing the unit directly stops with it.
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    m_Listener = nullptr;
    AUDIO_KIT_CALL(m_DSP->release());
    m_DSP = nullptr;
}
