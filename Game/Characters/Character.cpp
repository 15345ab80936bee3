#include "Game/Characters/Character.h"

#include "Game/World/NavMover.h"
#include "Game/Characters/WeaponRig.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
Ref<Weapon> Character::GetCurrentWeapon()
{
    return weapon;
}

void Character::SetController(Ref<System::Object> controller_)
{
    Register(Ref<System::Object>(this));
    Combatant::SetController(controller_);
}

void Character::Attack(Ref<Combatant> target, Ref<IAttackListener> listener, int32_t bonus, float hitChance)
{
    Ref<Weapon> current = GetCurrentWeapon();
    current->Attack(target, listener, bonus, 0, get_Position(), hitChance, critChance);
    // The weapon's look on the rig, and the fire animation the rig times its shots to.
    rig->Select(current->modelIndex);
    rig->animatorComponent->SetTrigger(
        PlimoEngine::Animator::StringToHash(brenic::Strings::FromUtf8("Fire")));
    rig->BeginFire(Ref<IShotListener>(current));
}

Ref<Inventory> Character::get_Inventory()
{
    return GetComponent<Inventory>();
}

Ref<ItemStore> Character::get_ItemStore()
{
    return GetComponent<ItemStore>();
}

bool Character::UseItem(Ref<Item> item, int32_t argument)
{
    return item->Use(Ref<Character>(this), argument);
}

void Character::Awake()
{
    Ref<Character> self(this);
    Ref<ItemStore> store = get_ItemStore();
    Ref<Inventory> inventory = get_Inventory();
    if (Exists(store) && Exists(inventory))
        store->Init(self);
    if (Exists(inventory))
    {
        Ref<Inventory::ItemList> items = inventory->get_Items();
        for (int32_t i = 0; i < items->get_Count(); ++i)
            if (Exists(items->get_Item(i)))
                items->get_Item(i)->OnOwnerChanged(self);
    }
    if (Exists(weapon))
        weapon->SetEquipped(self, true);
}
} // namespace Marrowtide

using Marrowtide::Character;
PLIMO_DESCRIBE(Character, kMarrowtideImage, "", "Character")
{
    d.Field("mover", &Character::mover, brenic::kFieldPublic)
        .Field("rig", &Character::rig, brenic::kFieldPublic)
        .Field("weapon", &Character::weapon, brenic::kFieldPublic)
        .Field("skill", &Character::skill, brenic::kFieldPublic)
        .Field("critChance", &Character::critChance, brenic::kFieldPublic);
    d.Method("GetCurrentWeapon", &Character::GetCurrentWeapon);
    d.Method("GetSkill", &Character::GetSkill);
    d.Method("Attack", &Character::Attack);
    d.Method("get_Inventory", &Character::get_Inventory);
    d.Method("get_ItemStore", &Character::get_ItemStore);
    d.Method("UseItem", &Character::UseItem);
}
