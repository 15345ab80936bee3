/*
 * Steps a character through a list of weapons on a fixed frame rhythm and logs what it shows for
 * each. Start resolves the character, its animator and its rig; Update equips on the first frame
 * of a turn, and LateUpdate logs on the third. Both work the turn out afresh from the frame count,
 * so no counter is kept and their two formulas have to stay the same.
 */
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Characters/WeaponRig.h"
#include "Game/Combat/Weapon.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

// Hands the player character named target each of its weapons in turn, one every equipEvery frames, as
// the inventory does (PlayerCharacter::Equip), and two frames after each logs the item's model index and
// animation set beside what the character shows: the mesh in its hand, the rig's current look and the
// animator's "WeaponType". Quits after the last.
class CharacterEquipLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(CharacterEquipLog, PE::MonoBehaviour)
public:
    void Ctor() { equipEvery = 20; }
    Ref<System::String> target;
    Ref<brenic::Array<Ref<Marrowtide::Weapon>>> weapons;
    // Has to be above 2: the frame count is divided by it, and LateUpdate waits for a remainder of
    // 2, which a smaller step never gives.
    int32_t equipEvery;

private:
    Ref<Marrowtide::PlayerCharacter> character;
    Ref<PE::Animator> animator;
    Ref<Marrowtide::WeaponRig> rig;

    void Start()
    {
        Ref<PE::GameObject> owner = PE::GameObject::Find(target);
        if (owner)
        {
            character = owner->GetComponent<Marrowtide::PlayerCharacter>();
            animator = owner->GetComponent<PE::Animator>();
            rig = owner->GetComponentInChildren<Marrowtide::WeaponRig>(false);
        }
        if (!character || !animator || !rig || !weapons)
            LogLine("equip log: no armed player character " + std::string(brenic::Strings::ToUtf8(target).c_str()));
    }

    void Update()
    {
        if (!rig)
            return;
        const int32_t frame = PE::Time::get_frameCount();
        // The first step of frames gives turn -1 and equips nothing. With equipEvery 20, frame 19
        // gives -1, frame 20 gives 0 and frame 40 gives 1.
        const int32_t turn = frame / equipEvery - 1;
        if (frame % equipEvery == 0 && turn >= 0 && turn < weapons->GetLength())
            character->Equip((*weapons)[turn]);
        // Leaves a full step after the last equip so that its log line gets written. With three
        // weapons and equipEvery 20 the last equip is at frame 60, its line at 62, and the quit
        // comes from frame 81 on.
        if (frame > equipEvery * (weapons->GetLength() + 1))
            PE::Application::Quit();
    }

    void LateUpdate()
    {
        if (!rig)
            return;
        const int32_t frame = PE::Time::get_frameCount();
        const int32_t turn = frame / equipEvery - 1;
        // Two frames into a step the division still gives the turn that Update equipped: frame 42
        // gives turn 1, the weapon handed over at frame 40.
        if (frame % equipEvery != 2 || turn < 0 || turn >= weapons->GetLength())
            return;
        Ref<Marrowtide::Weapon> weapon = (*weapons)[turn];
        Ref<PE::MeshFilter> hand = rig->get_gameObject()->GetComponent<PE::MeshFilter>();
        Ref<PE::Mesh> mesh = hand ? hand->get_sharedMesh() : nullptr;
        Ref<Marrowtide::WeaponRig::Model> look = rig->get_Current();
        // The first two figures come from the weapon asked for, the rest from the character, so a
        // mismatch shows within one line. A missing mesh or look is written as a word, which keeps
        // the line's shape the same.
        LogLine("equip log: model " + std::to_string(weapon->modelIndex) + " set " + std::to_string(weapon->animationSet) +
                " shows " + (mesh ? std::string(brenic::Strings::ToUtf8(mesh->get_name()).c_str()) : std::string("nothing")) +
                " look " + (look ? std::string(brenic::Strings::ToUtf8(look->name).c_str()) : std::string("none")) +
                " weapon type " +
                FloatText(animator->GetFloat(PE::Animator::StringToHash(brenic::Strings::FromUtf8("WeaponType")))) +
                " equipped " + (character->GetCurrentWeapon() == weapon ? "yes" : "no"));
    }
};

PLIMO_DESCRIBE(CharacterEquipLog, kMarrowtideTestsImage, "", "CharacterEquipLog")
{
    d.Field("target", &CharacterEquipLog::target, brenic::kFieldPublic);
    d.Field("weapons", &CharacterEquipLog::weapons, brenic::kFieldPublic);
    d.Field("equipEvery", &CharacterEquipLog::equipEvery, brenic::kFieldPublic);
    d.Field("character", &CharacterEquipLog::character)
        .Field("animator", &CharacterEquipLog::animator)
        .Field("rig", &CharacterEquipLog::rig);
}
