/*
 * Owns one kit mixer unit and keeps it in the playable's channel group. AttachToGroup creates the
 * unit on first use and inserts it, AcquireConnection then looks up its first output connection,
 * and SetChainWeight writes the weight there. The connection belongs to the kit and is forgotten
 * when the unit changes chain, so weights have no effect until it is acquired again.
 */
#include "Runtime/Audio/Playables/AudioMixerPlayable.h"

void AudioMixerPlayable::Release()
{
    // Without an audio manager the kit and its units are gone already.
    if (m_DSP != nullptr && AudioPlayableKitSystem() != nullptr)
    {
        AUDIO_PLAYABLE_CALL(AUDIO_MIXER_PLAYABLE_PATH, 26, "m_DSP->remove()", m_DSP->remove());
        AUDIO_PLAYABLE_CALL(AUDIO_MIXER_PLAYABLE_PATH, 27, "m_DSP->release()", m_DSP->release());
    }
    // Cleared even when the kit is gone, so that neither pointer is used again.
    m_DSP = nullptr;
    m_Connection = nullptr;
    AudioPlayable::Release();
}

void AudioMixerPlayable::AttachToGroup(audiokit::System* system)
{
    if (m_DSP == nullptr)
    {
        if (system == nullptr ||
            !AUDIO_PLAYABLE_CALL(AUDIO_MIXER_PLAYABLE_PATH, 48, "fmodSystem->createDSPByType(FMOD_DSP_TYPE_MIXER, &m_DSP)",
                                 system->createDSPByType(audiokit::kDSPTypeMixer, &m_DSP)))
        {
            // Null after a failure, so the next attach tries to create the unit again.
            m_DSP = nullptr;
            return;
        }
    }
    if (m_ChannelGroup == nullptr)
        return;
    // Out of the old chain first, so that a re-parented mixer keeps a single unit.
    AUDIO_PLAYABLE_CALL(AUDIO_MIXER_PLAYABLE_PATH, 57, "m_DSP->remove()", m_DSP->remove());
    AUDIO_PLAYABLE_CALL(AUDIO_MIXER_PLAYABLE_PATH, 58, "m_ChannelGroup->addDSP(m_DSP, NULL)",
                        m_ChannelGroup->addDSP(m_DSP, nullptr));
}

void AudioMixerPlayable::AcquireConnection(audiokit::System*)
{
    if (m_DSP == nullptr)
        return;
    int outputs = 0;
    AUDIO_PLAYABLE_CALL(AUDIO_MIXER_PLAYABLE_PATH, 68, "m_DSP->getNumOutputs(&outputCount)", m_DSP->getNumOutputs(&outputs));
    // Dropped before the lookup, so a unit without outputs does not keep a connection from its
    // former place.
    m_Connection = nullptr;
    if (outputs == 0)
        return;
    if (!AUDIO_PLAYABLE_CALL(AUDIO_MIXER_PLAYABLE_PATH, 72, "m_DSP->getOutput(0, NULL, &m_DSPConnection)",
                             m_DSP->getOutput(0, nullptr, &m_Connection)))
        m_Connection = nullptr;
}

void AudioMixerPlayable::ResetConnection(audiokit::System*)
{
    m_Connection = nullptr;
}

void AudioMixerPlayable::DetachFromGroup(audiokit::System* system)
{
    // The unit leaves the chain but is not released, so a later AttachToGroup can insert it again.
    if (m_DSP != nullptr && system != nullptr)
        AUDIO_PLAYABLE_CALL(AUDIO_MIXER_PLAYABLE_PATH, 84, "m_DSP->remove()", m_DSP->remove());
    m_Connection = nullptr;
}

void AudioMixerPlayable::SetChainWeight(float weight)
{
    if (m_Connection != nullptr)
        AUDIO_PLAYABLE_CALL(AUDIO_MIXER_PLAYABLE_PATH, 93, "m_DSPConnection->setMix(attenuation)",
                            m_Connection->setMix(weight));
}
