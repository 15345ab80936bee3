#pragma once

#include "Runtime/Audio/Manager/AudioTimeSource.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Audio/Tests/SoundTestFixture.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <atomic>
#include <vector>

// The running kit of the sound tests with the world in play mode, a frame clock the test sets (the kit's
// mixer thread may read it) and game objects carrying listeners and sources.
namespace soundtests
{
class AudioSourceKit : public SoundKit
{
protected:
    void SetUp() override
    {
        SoundKit::SetUp();
        s_InverseDelta.store(50.0f);
        AudioTimeSource time;
        time.inverseDeltaTime = [] { return s_InverseDelta.load(); };
        SetAudioTimeSource(time);
        SetPlayModeActive(true);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectImmediateChecked(gameObject, true);
        m_GameObjects.clear();
        SetPlayModeActive(false);
        SetAudioTimeSource(AudioTimeSource());
        SoundKit::TearDown();
    }

    GameObject& NewGameObject(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = NewGameObjectWithComponents(name, "Transform", nullptr);
        gameObject->QueryComponent<Transform>()->SetPosition(position);
        m_GameObjects.push_back(gameObject);
        return *gameObject;
    }
    AudioListener& NewListener(const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        GameObject& gameObject = NewGameObject("Listener", position);
        return *static_cast<AudioListener*>(AddComponent(gameObject, AudioListener::GetClassTypeRecord()));
    }
    // A source added disabled, so that its settings can be made before it wakes; Enable wakes it.
    AudioSource& NewSource(const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f), AudioClip* clip = nullptr,
                           bool playOnAwake = false)
    {
        GameObject& gameObject = NewGameObject("Speaker", position);
        gameObject.Deactivate(0);
        AudioSource& source =
            *static_cast<AudioSource*>(AddComponent(gameObject, AudioSource::GetClassTypeRecord()));
        source.SetClip(clip);
        source.SetPlayOnAwake(playOnAwake);
        gameObject.Activate();
        return source;
    }
    AudioClip& ToneClip(double seconds = 1.0)
    {
        return NewClip(ToneResource("tone" + std::to_string(m_Clips.size()) + ".resS", "wav", seconds));
    }
    static void MoveTo(Component& component, const Vector3f& position)
    {
        component.GetGameObject().QueryComponent<Transform>()->SetPosition(position);
    }
    // Frames until the kit's clock passed the number of samples.
    void FramesFor(uint64_t samples)
    {
        const uint64_t until = m_Manager->GetDSPClock() + samples;
        while (m_Manager->GetDSPClock() < until)
            Frame();
    }

    static inline std::atomic<float> s_InverseDelta{50.0f};
    std::vector<GameObject*> m_GameObjects;
};
} // namespace soundtests
