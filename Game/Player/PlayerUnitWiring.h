#pragma once

#include "Game/Characters/PlayerCharacter.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Interface/HubScreen.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

// What the player units' files share: handlers made by method name and subscribed or removed in one call,
// the HUD's panels found by type among the hub's sub-screens, and one-argument formats.

namespace Marrowtide
{
class PlayerUnit;

// The handler's argument count comes from the delegate's Invoke.
template <typename D, typename U>
brenic::Ref<D> PlayerUnitHandler(brenic::Ref<U> self, const char* method, int32_t arguments)
{
    return brenic::NewDelegate<D>(brenic::Ref<System::Object>(self),
                                  brenic::FindMethod(brenic::ClassOf<U>(), method, arguments));
}

template <typename T>
brenic::Ref<T> HudPanel(brenic::Ref<HubScreen> hud)
{
    if (!Exists(hud) || !hud->subScreens)
        return nullptr;
    for (int32_t i = 0; i < hud->subScreens->GetLength(); ++i)
        if (brenic::Ref<T> panel = brenic::As<T>(brenic::Ref<System::Object>((*hud->subScreens)[i])); Exists(panel))
            return panel;
    return nullptr;
}

template <typename Target, typename D>
void Toggle(bool add, brenic::Ref<Target> target, void (Target::*adder)(brenic::Ref<D>),
            void (Target::*remover)(brenic::Ref<D>), brenic::Ref<D> handler)
{
    if (Exists(target))
        (target.operator->()->*(add ? adder : remover))(handler);
}

// The character's weapon, armour and health changes, to the unit's handlers of the same names.
template <typename U>
void ToggleReadouts(bool add, brenic::Ref<PlayerCharacter> character, brenic::Ref<U> self)
{
    Toggle(add, character, &PlayerCharacter::add_WeaponChanged, &PlayerCharacter::remove_WeaponChanged,
           PlayerUnitHandler<PlayerCharacter::PlayerHandler>(self, "OnCharacterWeaponChanged", 1));
    Toggle(add, character, &PlayerCharacter::add_ArmourChanged, &PlayerCharacter::remove_ArmourChanged,
           PlayerUnitHandler<PlayerCharacter::PlayerHandler>(self, "OnCharacterArmourChanged", 1));
    Toggle(add, brenic::Ref<Combatant>(character), &Combatant::add_HealthChanged, &Combatant::remove_HealthChanged,
           PlayerUnitHandler<Combatant::HealthHandler>(self, "OnCharacterHealthChanged", 2));
}

inline brenic::Ref<System::String> FormatOne(brenic::Ref<System::String> format, brenic::Ref<System::Object> argument)
{
    brenic::Ref<brenic::Array<brenic::Ref<System::Object>>> args = brenic::NewArrayOf<brenic::Ref<System::Object>>(1);
    (*args)[0] = argument;
    return brenic::FormatComposite(format, args);
}

inline brenic::Ref<System::String> FormatOne(const char* format, brenic::Ref<System::Object> argument)
{
    return FormatOne(brenic::Strings::FromUtf8(format), argument);
}
} // namespace Marrowtide
