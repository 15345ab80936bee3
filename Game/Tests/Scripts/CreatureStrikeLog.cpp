/*
 * Times one attack of a creature. Update looks the body up by name on its first run, keeps it, and
 * at attackAtFrame starts the attack with this script as the listener. The body's callbacks then
 * write the log, and the finishing one stores the frame from which Update counts to the quit.
 */
#include "Game/Characters/CharacterBody.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Starts the named creature's attack at frame attackAtFrame through its body, logs each strike event with
// the attack state's normalised time, the state's end, and quits some frames after it.
class CreatureStrikeLog : public PE::MonoBehaviour, public M::IAnimationEventListener
{
    PLIMO_CLASS(CreatureStrikeLog, PE::MonoBehaviour)
public:
    void Ctor()
    {
        attackAtFrame = 10;
        // -1 means not finished; zero would pass for a real frame number.
        finishedAt = -1;
    }
    Ref<System::String> target;
    int32_t attackAtFrame;

    void OnAnimationEvent(Ref<M::CharacterBody> body) override { LogLine("strike log: event " + StateTime(body)); }
    void OnAnimationFinished(Ref<M::CharacterBody> body) override
    {
        LogLine("strike log: finished " + StateTime(body));
        finishedAt = PE::Time::get_frameCount();
    }

private:
    Ref<M::CharacterBody> body;
    int32_t finishedAt;

    static std::string StateTime(Ref<M::CharacterBody> body)
    {
        const PE::AnimatorStateInfo info = body->animator->GetCurrentAnimatorStateInfo(0);
        // The time read below belongs to whatever state layer 0 is in, so the state's name is
        // checked first. At 0.4254 the text ends in 0.425.
        if (!info.IsName(brenic::Strings::FromUtf8(M::CharacterBody::kAttackStateName)))
            return "outside the attack state";
        char text[64];
        std::snprintf(text, sizeof text, "in the attack state at %.3f", static_cast<double>(info.get_normalizedTime()));
        return text;
    }

    void Update()
    {
        const int32_t frame = PE::Time::get_frameCount();
        if (!body)
        {
            Ref<PE::GameObject> creature = PE::GameObject::Find(target);
            if (creature)
                body = creature->GetComponent<M::CharacterBody>();
            // Catches both a missing object and one without a CharacterBody, and leaves before
            // body is used.
            if (!body)
            {
                LogLine("strike log: no creature body " + std::string(brenic::Strings::ToUtf8(target).c_str()));
                PE::Application::Quit();
                return;
            }
        }
        // The test is for equality, so the attack starts once, and attackAtFrame has to be a frame
        // on which Update runs.
        if (frame == attackAtFrame)
        {
            LogLine("strike log: attack at frame " + std::to_string(frame));
            body->StartAttack(Ref<M::IAnimationEventListener>(Ref<CreatureStrikeLog>(this)));
        }
        // Finished at frame 80, the run quits at 85.
        if (finishedAt >= 0 && frame >= finishedAt + 5)
            PE::Application::Quit();
    }
};

PLIMO_DESCRIBE(CreatureStrikeLog, kMarrowtideTestsImage, "", "CreatureStrikeLog")
{
    d.Implements<Marrowtide::IAnimationEventListener>();
    d.Field("target", &CreatureStrikeLog::target, brenic::kFieldPublic)
        .Field("attackAtFrame", &CreatureStrikeLog::attackAtFrame, brenic::kFieldPublic)
        .Field("body", &CreatureStrikeLog::body)
        .Field("finishedAt", &CreatureStrikeLog::finishedAt);
}
