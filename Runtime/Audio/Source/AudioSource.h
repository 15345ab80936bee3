#pragma once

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

// Plays a clip. Without an audio kit playback is bookkeeping: what plays, from when, at what settings.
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
    void SetPitch(float pitch) { m_Pitch = pitch; }
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    // Seconds into the clip.
    float GetTime() const { return 0.0f; }

    AudioClip* GetClip() const;
    // Another clip stops the source first; the same clip changes nothing.
    void SetClip(AudioClip* clip);

    // Starts after delay seconds.
    void Play(double delay);
    void Stop(bool stopOneShots);
    bool IsPlaying() const { return m_Playing; }
    double GetPlayDelay() const { return m_PlayDelay; }

private:
    PPtr<AudioClip> m_AudioClip;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_Playing = false;
    double m_PlayDelay = 0.0;
};
