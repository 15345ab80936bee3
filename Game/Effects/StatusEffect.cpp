/*
 * Supplies the default behaviour that concrete status effects override: a tick that lets the
 * effect go on, an end that destroys its game object, a comparison by name and an application that
 * does nothing. The encounter manager is looked up lazily and cached in worldState.
 */
#include "Game/Effects/StatusEffect.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Effects/StatusIcon.h"
#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<EncounterManager> StatusEffect::get_WorldState()
{
    // Exists is asked rather than a plain null test, so a manager destroyed with its scene is
    // looked up again.
    if (!Exists(worldState))
        worldState = EncounterManager::get_Instance();
    return worldState;
}

bool StatusEffect::Tick(Ref<Character>)
{
    return true;
}

void StatusEffect::End()
{
    // The whole game object goes, not just this component, so anything else attached to it ends
    // too.
    PE::Object::Destroy(Ref<PE::Object>(get_gameObject()));
}

bool StatusEffect::IsSameKind(Ref<StatusEffect> other)
{
    return brenic::Strings::Equals(get_gameObject()->get_name(), other->get_gameObject()->get_name());
}

bool StatusEffect::ApplyTo(Ref<Character>)
{
    return false;
}
} // namespace Marrowtide

using Marrowtide::StatusEffect;
PLIMO_DESCRIBE(StatusEffect, kMarrowtideImage, "", "StatusEffect")
{
    d.Field("icon", &StatusEffect::icon).Field("worldState", &StatusEffect::worldState);
    d.Method("get_Icon", &StatusEffect::get_Icon);
    d.Method("SetIcon", &StatusEffect::SetIcon);
    d.Method("AttachIcon", &StatusEffect::AttachIcon);
    d.Method("get_WorldState", &StatusEffect::get_WorldState);
    d.Method("OnHook", &StatusEffect::OnHook);
    d.Method("Tick", &StatusEffect::Tick);
    d.Method("End", &StatusEffect::End);
    d.Method("IsSameKind", &StatusEffect::IsSameKind);
    d.Method("ApplyTo", &StatusEffect::ApplyTo);
}
