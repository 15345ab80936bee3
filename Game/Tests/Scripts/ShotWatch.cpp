/*
 * Polls the scene for muzzle effects and rounds and logs what has changed since the frame before.
 * Update compares the effect count with the last one and the rounds with a list of those already
 * met. For each new round it also subscribes OnArrived, so landings are logged by the round's own
 * event and not by the poll.
 */
#include "Game/Characters/Combatant.h"
#include "Game/Effects/StraightProjectile.h"
#include "Game/Effects/TimedSoundEffect.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Writes, with the frame it is seen in, each muzzle effect the pool hands out, each round that leaves
// (where it is then) and where each lands; given the shots' target, where it is aimed at first.
class ShotWatch : public PE::MonoBehaviour
{
    PLIMO_CLASS(ShotWatch, PE::MonoBehaviour)
public:
    using RoundList = System::Collections::Generic::List<Ref<M::StraightProjectile>>;

    // Update calls Contains on this list without a null check, so it has to exist before the first
    // frame.
    void Ctor() { seen = brenic::New<RoundList>(); }
    void OnArrived(Ref<M::StraightProjectile> round)
    {
        const PE::Vector3 at = round->get_Position();
        LogLine("Round landed in frame " + std::to_string(PE::Time::get_frameCount()) + " at " + Point(at));
    }

    Ref<M::StraightProjectile> prefab;
    Ref<M::Combatant> target;

private:
    static std::string Point(PE::Vector3 p) { return FloatText(p.x) + " " + FloatText(p.y) + " " + FloatText(p.z); }

    void Update()
    {
        const std::string frame = std::to_string(PE::Time::get_frameCount());
        // The flag is set only once a target is there, so the line waits for one and is then
        // written once.
        if (PE::Object::op_Implicit(target) && !aimWritten)
        {
            LogLine("Target's aim point at " + Point(target->GetAimPoint()));
            aimWritten = true;
        }
        // Impacts and blasts are pooled sounds too; only the muzzle's count here.
        auto effects = PE::Object::FindObjectsOfType<M::TimedSoundEffect>();
        int32_t flashes = 0;
        Ref<M::TimedSoundEffect> first = nullptr;
        // The increment runs only when the name matches, so every match is counted and the first
        // is kept. Effects named Impact, Pistol Muzzle and Pistol Muzzle give a count of 2 and the
        // second element.
        for (int32_t i = 0; i < effects->GetLength(); ++i)
            if (brenic::Strings::ToUtf8((*effects)[i]->get_gameObject()->get_name()) == "Pistol Muzzle" && flashes++ == 0)
                first = (*effects)[i];
        // Only a rise is logged: going from 0 to 1 writes a line, while going back to 0 just
        // lowers the count to compare with. A rise also means at least one match, so first is set
        // here.
        if (flashes > active)
            LogLine("Muzzle effect out in frame " + frame + " at " + Point(first->get_Position()));
        active = flashes;
        auto rounds = PE::Object::FindObjectsOfType<M::StraightProjectile>();
        for (int32_t i = 0; i < rounds->GetLength(); ++i)
        {
            Ref<M::StraightProjectile> round = (*rounds)[i];
            if (round == prefab || seen->Contains(round))
                continue;
            // Rounds are never taken off the list, so each one gets the handler once; a second
            // subscription would write its landing twice.
            seen->Add(round);
            LogLine("Round left in frame " + frame + " at " + Point(round->get_Position()));
            round->add_Arrived(brenic::NewDelegate<M::StraightProjectile::ProjectileHandler>(
                Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<ShotWatch>(), "OnArrived", 1)));
        }
    }

    Ref<RoundList> seen;
    int32_t active;
    bool aimWritten;

    friend struct brenic::Describe<ShotWatch>;
};

PLIMO_DESCRIBE(ShotWatch, kMarrowtideTestsImage, "", "ShotWatch")
{
    d.Field("prefab", &ShotWatch::prefab, brenic::kFieldPublic)
        .Field("target", &ShotWatch::target, brenic::kFieldPublic)
        .Field("seen", &ShotWatch::seen)
        .Field("active", &ShotWatch::active)
        .Field("aimWritten", &ShotWatch::aimWritten);
    // The name must stay the same as the one Update passes to FindMethod, which also asks for one
    // parameter.
    d.Method("OnArrived", &ShotWatch::OnArrived);
}
