/*
 * Drives two characters through one scripted scene and logs what happens. Start subscribes to the
 * walker's mover and shows both characters; the second Update gives the move orders. From then on
 * the walker's arrival comes through an event, while the runner's is worked out by polling in
 * Update. Once both flags are set and the walker's speed reads zero, the attack starts, and the
 * end of its fire sequence quits the run.
 */
#include "Game/Characters/Character.h"
#include "Game/Characters/CharacterAnimator.h"
#include "Game/Combat/Weapon.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Shows both characters, then sends the walker along a planned path in path mode and the runner to a
// destination in agent mode. It writes each frame's arrivals at path points, the arrival, and every
// change of each animator's speed parameter; once both stand still the walker attacks with the logged
// weapon, and the run quits after the fire sequence ends. The runner's step phase, which its walk clip
// drives, is written at each change of its sign.
class MovementLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(MovementLog, PE::MonoBehaviour)
public:
    void Ctor()
    {
        // No standing or forward speed equals -1, so the first Follow call writes a line even when
        // the speed is 0.
        walkerSpeed = runnerSpeed = -1.0f;
        speedId = PE::Animator::StringToHash(brenic::Strings::FromUtf8(M::CharacterAnimator::kSpeedName));
        stepPhaseId = PE::Animator::StringToHash(brenic::Strings::FromUtf8(M::CharacterAnimator::kStepPhaseName));
    }

    Ref<M::Character> walker;
    Ref<M::Character> runner;
    Ref<M::Weapon> weapon;
    PE::Vector3 walkTarget;
    PE::Vector3 runTarget;

private:
    // Builds a delegate on this object from a method name. The 1 is the parameter count, so a
    // handler must take exactly one argument, and its name must match one registered in the
    // description at the end.
    template <typename D>
    Ref<D> Handler(const char* method)
    {
        return brenic::NewDelegate<D>(Ref<System::Object>(this),
                                      brenic::FindMethod(brenic::ClassOf<MovementLog>(), method, 1));
    }
    void Start()
    {
        walker->mover->add_PointReached(Handler<M::NavMover::MoverHandler>("OnPointReached"));
        walker->mover->add_Arrived(Handler<M::NavMover::MoverHandler>("OnArrived"));
        walker->SetVisible(true);
        runner->SetVisible(true);
        // Only the runner is switched to agent mode; the walker's mover keeps its mode.
        runner->mover->SetAgentMode(true);
    }
    // The frame number comes from this script's own count of updates, not from the engine's
    // counter.
    void OnPointReached(Ref<M::NavMover>) { LogLine("Walker reached a point at frame " + std::to_string(frames)); }
    void OnArrived(Ref<M::NavMover>)
    {
        LogLine("Walker arrived at frame " + std::to_string(frames));
        arrived = true;
    }
    // Logs a change of the character's speed parameter.
    void Follow(const char* name, Ref<M::Character> character, float& last)
    {
        const float speed = character->animator->animatorComponent->GetFloat(speedId);
        // The agent's speed varies as it steers: only whether it moves is written.
        const float shown = character == runner && speed > 0.0f ? 1.0f : speed;
        if (shown != last)
            LogLine(std::string(name) + " speed " + (character == runner && speed > 0.0f ? "above 0" : FloatText(speed)));
        last = shown;
    }
    void Update()
    {
        // Counts from 1 in the first Update, so the orders below go out in the second one, after
        // Start has subscribed the handlers.
        ++frames;
        if (frames == 2)
        {
            // MoveTo's answer only picks the wording; the script goes on in the same way after
            // either one.
            LogLine(walker->mover->MoveTo(walkTarget) ? "Walker walks" : "Walker finds no path");
            LogLine(runner->mover->MoveTo(runTarget) ? "Runner runs" : "Runner finds no way");
        }
        // Both calls come before the standing tests below, which read the speeds they store.
        Follow("Walker", walker, walkerSpeed);
        Follow("Runner", runner, runnerSpeed);
        const float phase = runner->animator->animatorComponent->GetFloat(stepPhaseId);
        // A phase of exactly 0 has no sign and leaves stepSign alone. The phases 0.4, 0, 0.2
        // therefore write "positive" once, while 0.4, 0, -0.3 write "positive" and then
        // "negative".
        const int32_t sign = phase > 0.0f ? 1 : (phase < 0.0f ? -1 : 0);
        if (sign != 0 && sign != stepSign)
            LogLine(sign > 0 ? "Runner step phase positive" : "Runner step phase negative");
        if (sign != 0)
            stepSign = sign;
        // A speed of zero is not enough, since the runner also stands still before it sets off.
        // The distance test ties the stop to the destination, within half a unit, and the flag
        // keeps the line from repeating.
        if (frames > 2 && !runnerStopped && runnerSpeed == 0.0f && runner->mover->get_SpeedFraction() == 0.0f &&
            PE::Vector3::Distance(runner->get_Position(), runTarget) < 0.5f)
        {
            runnerStopped = true;
            LogLine("Runner stands at its destination");
        }
        // The arrival event may come while the animator still shows some speed, so the attack also
        // waits for the walker's parameter to reach 0. The attacked flag makes this happen once.
        if (arrived && runnerStopped && !attacked && walkerSpeed == 0.0f)
        {
            attacked = true;
            // The weapon is shown before the attack is played, and the rig is read only after both
            // calls.
            walker->animator->ShowWeapon(weapon);
            walker->animator->PlayAttack(weapon);
            walker->animator->weaponRig->add_FireFinished(Handler<M::WeaponRig::RigHandler>("OnFireFinished"));
        }
    }
    void OnFireFinished(Ref<M::WeaponRig>)
    {
        LogLine("The walk and the attack are over");
        PE::Application::Quit();
    }

    // Ctor sets only the two hashes and the two last speeds; the logic counts on the counter, the
    // sign and the flags starting at zero.
    int32_t frames;
    int32_t speedId;
    int32_t stepPhaseId;
    int32_t stepSign;
    float walkerSpeed;
    float runnerSpeed;
    bool arrived;
    bool runnerStopped;
    bool attacked;

    friend struct brenic::Describe<MovementLog>;
};

PLIMO_DESCRIBE(MovementLog, kMarrowtideTestsImage, "", "MovementLog")
{
    d.Field("walker", &MovementLog::walker, brenic::kFieldPublic)
        .Field("runner", &MovementLog::runner, brenic::kFieldPublic)
        .Field("weapon", &MovementLog::weapon, brenic::kFieldPublic)
        .Field("walkTarget", &MovementLog::walkTarget, brenic::kFieldPublic)
        .Field("runTarget", &MovementLog::runTarget, brenic::kFieldPublic)
        .Field("frames", &MovementLog::frames)
        .Field("speedId", &MovementLog::speedId)
        .Field("stepPhaseId", &MovementLog::stepPhaseId)
        .Field("stepSign", &MovementLog::stepSign)
        .Field("walkerSpeed", &MovementLog::walkerSpeed)
        .Field("runnerSpeed", &MovementLog::runnerSpeed)
        .Field("arrived", &MovementLog::arrived)
        .Field("runnerStopped", &MovementLog::runnerStopped)
        .Field("attacked", &MovementLog::attacked);
    // These names are the strings given to Handler, so renaming a method means changing both
    // places.
    d.Method("OnPointReached", &MovementLog::OnPointReached);
    d.Method("OnArrived", &MovementLog::OnArrived);
    d.Method("OnFireFinished", &MovementLog::OnFireFinished);
}
