#include "Game/Characters/CharacterSoundSet.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

// Walks the character named target straight ahead at speed, its animator's "Speed" at speedParameter, until it
// has gone distance; logs each frame's step phase, a footstep at each change of the phase's sign, the
// arrival, and quits two frames after it. With dieAtFrame set it walks until then, sets the animator's
// "Death" trigger, logs each frame it spends in the "Death" state and quits 150 frames later. With
// hurtAtFrame set it stands, and at that frame is hit from the front: "HurtSide" 1, the "Hurt" trigger
// and its sound set's hurt cue; it logs each frame in the "Hurt" state and quits 60 frames later.
class CharacterStepLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(CharacterStepLog, PE::MonoBehaviour)
public:
    void Ctor()
    {
        speed = 1.4f;
        distance = 4.0f;
        speedParameter = 0.5f;
        dieAtFrame = 0;
        hurtAtFrame = 0;
        lastPhase = 0.0f;
        walked = 0.0f;
        arrivedAt = -1;
    }
    Ref<System::String> target;
    float speed;
    float distance;
    float speedParameter;
    int32_t dieAtFrame;
    int32_t hurtAtFrame;

private:
    Ref<PE::GameObject> walker;
    Ref<PE::Animator> animator;
    float lastPhase;
    float walked;
    int32_t arrivedAt;

    void Start()
    {
        walker = PE::GameObject::Find(target);
        if (walker)
            animator = walker->GetComponent<PE::Animator>();
        if (!walker || !animator)
            LogLine("step log: no animated character " + std::string(brenic::Strings::ToUtf8(target).c_str()));
    }

    void Update()
    {
        if (!animator)
            return;
        const int32_t frame = PE::Time::get_frameCount();
        if (hurtAtFrame > 0)
        {
            if (frame == hurtAtFrame)
            {
                animator->SetFloat(PE::Animator::StringToHash(brenic::Strings::FromUtf8("HurtSide")), 1.0f);
                animator->SetTrigger(PE::Animator::StringToHash(brenic::Strings::FromUtf8("Hurt")));
                Ref<Marrowtide::CharacterSoundSet> sounds = walker->GetComponent<Marrowtide::CharacterSoundSet>();
                if (sounds)
                    sounds->Play(Marrowtide::CharacterSoundSet::kHurt);
                LogLine(std::string("step log: hurt at frame ") + std::to_string(frame) + (sounds ? " with its cue" : " silently"));
            }
            if (frame >= hurtAtFrame + 60)
                PE::Application::Quit();
            return;
        }
        if (dieAtFrame > 0 && frame >= dieAtFrame)
        {
            animator->SetFloat(PE::Animator::StringToHash(brenic::Strings::FromUtf8("Speed")), 0.0f);
            if (frame == dieAtFrame)
            {
                animator->SetTrigger(PE::Animator::StringToHash(brenic::Strings::FromUtf8("Death")));
                LogLine("step log: death at frame " + std::to_string(frame));
            }
            if (frame >= dieAtFrame + 150)
                PE::Application::Quit();
            return;
        }
        if (arrivedAt >= 0)
        {
            animator->SetFloat(PE::Animator::StringToHash(brenic::Strings::FromUtf8("Speed")), 0.0f);
            if (frame >= arrivedAt + 2)
                PE::Application::Quit();
            return;
        }
        animator->SetFloat(PE::Animator::StringToHash(brenic::Strings::FromUtf8("Speed")), speedParameter);
        const float step = speed * PE::Time::get_deltaTime();
        Ref<PE::Transform> t = walker->get_transform();
        PE::Vector3 p = t->get_position();
        const PE::Vector3 ahead = t->get_forward();
        p.x += ahead.x * step;
        p.z += ahead.z * step;
        t->set_position(p);
        walked += step;
        if (walked >= distance)
        {
            arrivedAt = frame;
            LogLine("step log: arrived at frame " + std::to_string(frame));
        }
    }

    // After the animation stages: the phase the walk clip wrote this frame.
    void LateUpdate()
    {
        if (!animator || arrivedAt >= 0)
            return;
        const int32_t frame = PE::Time::get_frameCount();
        if (hurtAtFrame > 0)
        {
            if (animator->GetCurrentAnimatorStateInfo(0).IsName(brenic::Strings::FromUtf8("Hurt")))
                LogLine("step log: hurting at frame " + std::to_string(frame));
            return;
        }
        if (dieAtFrame > 0 && frame >= dieAtFrame)
        {
            if (animator->GetCurrentAnimatorStateInfo(0).IsName(brenic::Strings::FromUtf8("Death")))
                LogLine("step log: dead at frame " + std::to_string(frame));
            return;
        }
        const float phase = animator->GetFloat(PE::Animator::StringToHash(brenic::Strings::FromUtf8("StepPhase")));
        LogLine("step log: frame " + std::to_string(frame) + " phase " + FloatText(phase));
        if ((phase > 0 && lastPhase < 0) || (phase < 0 && lastPhase > 0))
            LogLine("step log: footstep at frame " + std::to_string(frame));
        if (phase != 0)
            lastPhase = phase;
    }
};

PLIMO_DESCRIBE(CharacterStepLog, kMarrowtideTestsImage, "", "CharacterStepLog")
{
    d.Field("target", &CharacterStepLog::target, brenic::kFieldPublic);
    d.Field("speed", &CharacterStepLog::speed, brenic::kFieldPublic);
    d.Field("distance", &CharacterStepLog::distance, brenic::kFieldPublic);
    d.Field("speedParameter", &CharacterStepLog::speedParameter, brenic::kFieldPublic);
    d.Field("dieAtFrame", &CharacterStepLog::dieAtFrame, brenic::kFieldPublic);
    d.Field("hurtAtFrame", &CharacterStepLog::hurtAtFrame, brenic::kFieldPublic);
    d.Field("walker", &CharacterStepLog::walker)
        .Field("animator", &CharacterStepLog::animator)
        .Field("lastPhase", &CharacterStepLog::lastPhase)
        .Field("walked", &CharacterStepLog::walked)
        .Field("arrivedAt", &CharacterStepLog::arrivedAt);
}
