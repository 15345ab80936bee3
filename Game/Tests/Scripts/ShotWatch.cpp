#include "Game/Effects/StraightProjectile.h"
#include "Game/Effects/TimedSoundEffect.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Writes the frame of every bolt that leaves a muzzle (where it starts and where it flies to), of every
// muzzle effect the pool hands out, and of every change of the encounter's mode, so that a case can find
// them in the captured frames and sound.
class ShotWatch : public PE::MonoBehaviour
{
    PLIMO_CLASS(ShotWatch, PE::MonoBehaviour)
public:
    using BoltList = System::Collections::Generic::List<Ref<M::StraightProjectile>>;
    using EffectList = System::Collections::Generic::List<Ref<M::TimedSoundEffect>>;

    void Ctor()
    {
        bolts = brenic::New<BoltList>();
        flashes = brenic::New<EffectList>();
    }
    void OnModeChanged(Ref<M::EncounterManager>, int32_t mode)
    {
        LogLine("Encounter mode " + std::to_string(mode) + " at frame " + std::to_string(PE::Time::get_frameCount()));
    }

    Ref<M::EncounterManager> manager;

private:
    void Awake()
    {
        if (PE::Object::op_Implicit(manager))
            manager->add_ModeChanged(brenic::NewDelegate<M::EncounterManager::ModeHandler>(
                Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<ShotWatch>(), "OnModeChanged", 2)));
    }
    static std::string Point(PE::Vector3 p)
    {
        return FloatText(p.x) + " " + FloatText(p.y) + " " + FloatText(p.z);
    }
    // After the animators, whose fire events launch the bolts.
    void LateUpdate()
    {
        const std::string frame = std::to_string(PE::Time::get_frameCount());
        auto found = PE::Object::FindObjectsOfType<M::StraightProjectile>();
        for (int32_t i = 0; i < found->GetLength(); ++i)
        {
            Ref<M::StraightProjectile> bolt = (*found)[i];
            if (bolts->Contains(bolt) || bolt->get_RemainingDistance() <= 0.0f)
                continue;
            bolts->Add(bolt);
            const PE::Vector3 from = bolt->get_transform()->get_position();
            const PE::Vector3 to = PE::Vector3::op_Addition(
                from, PE::Vector3::op_Multiply(bolt->get_transform()->get_forward(), bolt->get_RemainingDistance()));
            LogLine("Shot at frame " + frame + " from " + Point(from) + " to " + Point(to));
        }
        // The pool's copies come and go: one is new whenever it was not out the frame before.
        auto effects = PE::Object::FindObjectsOfType<M::TimedSoundEffect>();
        Ref<EffectList> out = brenic::New<EffectList>();
        for (int32_t i = 0; i < effects->GetLength(); ++i)
        {
            Ref<M::TimedSoundEffect> effect = (*effects)[i];
            if (!effect->get_isActiveAndEnabled())
                continue;
            out->Add(effect);
            if (!flashes->Contains(effect))
                LogLine("Muzzle effect at frame " + frame + " at " + Point(effect->get_transform()->get_position()) +
                        (effect->audioSource->get_isPlaying() ? ", sounding" : ", silent"));
        }
        flashes = out;
    }

    Ref<BoltList> bolts;
    Ref<EffectList> flashes;
};

PLIMO_DESCRIBE(ShotWatch, kMarrowtideTestsImage, "", "ShotWatch")
{
    d.Field("manager", &ShotWatch::manager, brenic::kFieldPublic)
        .Field("bolts", &ShotWatch::bolts)
        .Field("flashes", &ShotWatch::flashes);
    d.Method("OnModeChanged", &ShotWatch::OnModeChanged);
}
