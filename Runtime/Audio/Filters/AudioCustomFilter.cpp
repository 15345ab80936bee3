#include "Runtime/Audio/Filters/AudioCustomFilter.h"

#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioManager.h"

#include <cstdio>

AudioCustomFilter::AudioCustomFilter(Object* scriptComponent) : m_Behaviour(scriptComponent)
{
}

AudioCustomFilter::~AudioCustomFilter()
{
    ReleaseDSP();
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
    AUDIO_KIT_CALL(m_DSP->setBypass(true));
    return m_DSP;
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    AUDIO_KIT_CALL(m_DSP->release());
    m_DSP = nullptr;
}
