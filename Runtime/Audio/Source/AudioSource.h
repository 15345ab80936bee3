#pragma once

#include "Runtime/Audio/Sound/SoundChannel.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"

class AudioClip;

// Components that take part in audio.
class AudioBehaviour : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)
public:
    AudioBehaviour(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}
};

// The point sounds are heard from.
class AudioListener : public AudioBehaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour)
public:
    AudioListener(MemLabelIdentifier label, ObjectCreationMode mode) : AudioBehaviour(label, mode) {}
    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}
};

// Plays a clip on one main channel of the clip's sound.
class AudioSource : public AudioBehaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)
public:
    AudioSource(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioSource() override;

    // So far the clip and the pitch of the stored form.
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}

    float GetVolume() const { return m_Volume; }
    // Clamped to 0..1.
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    // Seconds into the clip; 0 without a channel.
    float GetTime() const;

    AudioClip* GetClip() const;
    // Another clip stops the source first; the same clip changes nothing.
    void SetClip(AudioClip* clip);

    // Starts from the beginning after delay seconds of the kit's clock (0: at once).
    void Play(double delay);
    void Stop(bool stopOneShots);
    bool IsPlaying() const;
    const SoundChannel& GetMainChannel() const { return m_Channel; }

private:
    PPtr<AudioClip> m_AudioClip;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_Paused = true;
    SoundChannel m_Channel;
};
