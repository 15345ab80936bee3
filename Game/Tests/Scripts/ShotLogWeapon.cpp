/*
 * Logs the two weapon callbacks it overrides. Both pass the rig to Time, which reads the animator
 * during the call itself, so the text reflects the moment the rig chose to call and nothing is
 * stored between calls.
 */
#include "Game/Characters/Combatant.h"
#include "Game/Characters/WeaponRig.h"
#include "Game/Combat/Weapon.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

// A weapon that only writes when the rig calls it, as the fire state's normalized time at that frame.
class ShotLogWeapon : public Marrowtide::Weapon
{
    PLIMO_CLASS(ShotLogWeapon, Marrowtide::Weapon)
public:
    void OnShot(Ref<Marrowtide::WeaponRig> rig, PE::Vector3) override { LogLine("Shot at " + Time(rig)); }
    void OnFireEnd(Ref<Marrowtide::WeaponRig> rig) override { LogLine("Fire ended " + Time(rig)); }

private:
    static std::string Time(Ref<Marrowtide::WeaponRig> rig)
    {
        const PE::AnimatorStateInfo info = rig->animatorComponent->GetCurrentAnimatorStateInfo(0);
        if (!info.IsName(Marrowtide::WeaponRig::FireStateName()))
            return "outside the fire state";
        // The state is checked first because the normalized time belongs to whichever state is
        // current on layer 0.
        return FloatText(info.get_normalizedTime());
    }
};

PLIMO_DESCRIBE(ShotLogWeapon, kMarrowtideTestsImage, "", "ShotLogWeapon")
{
}
