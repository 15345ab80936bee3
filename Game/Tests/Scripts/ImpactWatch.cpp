/*
 * Polls the scene once per update and compares it with what earlier updates saw, so that only
 * changes are written. Sound effects are remembered while they are active, grenades for good, and
 * the warden's health as its last reading. Nothing is subscribed to, so a line's frame is the one
 * in which the change was noticed.
 */
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Effects/ArcProjectile.h"
#include "Game/Effects/TimedSoundEffect.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Writes, with the frame it is seen in, each pooled sound effect that comes out (by its object's name,
// where it stands in the world and on the screen), each grenade that leaves a hand and each change of the
// warden's health.
class ImpactWatch : public PE::MonoBehaviour
{
    PLIMO_CLASS(ImpactWatch, PE::MonoBehaviour)
public:
    using EffectList = System::Collections::Generic::List<Ref<M::TimedSoundEffect>>;
    using GrenadeList = System::Collections::Generic::List<Ref<M::ArcProjectile>>;

    void Ctor()
    {
        // Update uses both lists without a null check, so they have to exist before it first runs.
        out = brenic::New<EffectList>();
        thrown = brenic::New<GrenadeList>();
    }

    Ref<M::PlayerUnit> player;

private:
    static std::string Point(PE::Vector3 p) { return FloatText(p.x) + " " + FloatText(p.y) + " " + FloatText(p.z); }

    void Update()
    {
        const std::string frame = std::to_string(PE::Time::get_frameCount());
        // An effect is written again only after some update has found it inactive and dropped it
        // from the list.
        auto effects = PE::Object::FindObjectsOfType<M::TimedSoundEffect>();
        // Those gone back to the pool may come out again.
        for (int32_t i = out->get_Count() - 1; i >= 0; --i)
            if (!out->get_Item(i)->get_gameObject()->get_activeSelf())
                out->RemoveAt(i);
        for (int32_t i = 0; i < effects->GetLength(); ++i)
        {
            Ref<M::TimedSoundEffect> effect = (*effects)[i];
            if (out->Contains(effect))
                continue;
            out->Add(effect);
            const PE::Vector3 at = effect->get_Position();
            const PE::Vector3 screen = PE::Camera::get_main()->WorldToScreenPoint(at);
            // The screen's y is turned over to count from the top: with a height of 600, a y of
            // 150 is written as 450. Both coordinates lose their fraction first.
            LogLine(std::string(brenic::Strings::ToUtf8(effect->get_gameObject()->get_name()).c_str()) +
                    " out in frame " + frame + " at " + Point(at) + " on screen " +
                    std::to_string(int(screen.x)) + " " + std::to_string(PE::Screen::get_height() - int(screen.y)));
        }
        // Without a character the last reading is kept, so a warden that appears later with the
        // same health writes nothing.
        if (Ref<M::PlayerCharacter> warden = player->get_Character(); PE::Object::op_Implicit(warden))
        {
            const int32_t now = warden->GetHealthPoints();
            // A drop from 100 to 80 is written once as 80; the following frames read 80 again and
            // stay silent.
            if (now != health)
                LogLine("Warden's health " + std::to_string(now) + " in frame " + frame);
            health = now;
        }
        auto grenades = PE::Object::FindObjectsOfType<M::ArcProjectile>();
        // Entries are never taken out of this list, so each grenade object is written once, at the
        // position where it was first seen.
        for (int32_t i = 0; i < grenades->GetLength(); ++i)
            if (!thrown->Contains((*grenades)[i]))
            {
                thrown->Add((*grenades)[i]);
                LogLine("Grenade left in frame " + frame + " at " + Point((*grenades)[i]->get_Position()));
            }
    }

    Ref<EffectList> out;
    Ref<GrenadeList> thrown;
    int32_t health;

    friend struct brenic::Describe<ImpactWatch>;
};

PLIMO_DESCRIBE(ImpactWatch, kMarrowtideTestsImage, "", "ImpactWatch")
{
    d.Field("player", &ImpactWatch::player, brenic::kFieldPublic)
        .Field("out", &ImpactWatch::out)
        .Field("thrown", &ImpactWatch::thrown)
        .Field("health", &ImpactWatch::health);
}
