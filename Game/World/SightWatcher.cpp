/*
 * Ties one character to the fog registry: Start fetches the registry and subscribes to the
 * character's events, OnAppeared tests sight and registers, and OnRemoved takes the registration
 * back. Update works in one of two modes chosen by forcedVisible, either testing sight again or
 * reporting movement. After the appearance, changes of visibility go through SetVisible, which
 * keeps the flag, the character and the registry in step.
 */
#include "Game/World/SightWatcher.h"

#include "Game/Characters/Combatant.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/World/NavMover.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void SightWatcher::Ctor()
{
    radius = 1.0f;
}

Ref<IFogRevealer> SightWatcher::AsParticipant()
{
    return brenic::As<IFogRevealer>(Ref<SightWatcher>(this));
}

// Sight tests and move reports both use this point, so the watcher need not stand where its
// character does.
PE::Vector3 SightWatcher::GetPosition()
{
    return PE::Object::op_Inequality(character, nullptr) ? character->get_Position() : get_Position();
}

// Gives false without a registry, so callers check for one first; otherwise a scene without fog
// would hide the character.
bool SightWatcher::Seen()
{
    return PE::Object::op_Inequality(registry, nullptr) && registry->IsInsideAny(GetPosition());
}

void SightWatcher::Start()
{
    registry = FogOfWar::get_Instance();
    if (PE::Object::op_Equality(character, nullptr))
        return;
    const brenic::ClassRecord* klass = brenic::ClassOf<SightWatcher>();
    // Handlers are found by name with one parameter, so these names must match the description
    // below. A change of controller is taken as the character's appearance.
    character->add_ControllerChanged(brenic::NewDelegate<Combatant::CombatantHandler>(
        Ref<System::Object>(this), brenic::FindMethod(klass, "OnAppeared", 1)));
    character->add_Destroyed(brenic::NewDelegate<Combatant::CombatantHandler>(
        Ref<System::Object>(this), brenic::FindMethod(klass, "OnRemoved", 1)));
}

void SightWatcher::OnAppeared(Ref<Combatant>)
{
    if (PE::Object::op_Equality(registry, nullptr))
        return;
    // Sets flag and character directly: SetVisible would return early if the flag already had this
    // value, leaving the character as it was, and would notify the registry before the watcher is
    // registered.
    visible = Seen();
    character->SetVisible(visible);
    registry->Register(AsParticipant());
    // The first reported move is measured from here.
    lastPosition = GetPosition();
}

void SightWatcher::OnRemoved(Ref<Combatant>)
{
    if (PE::Object::op_Inequality(registry, nullptr))
        registry->Unregister(AsParticipant());
}

void SightWatcher::Update()
{
    if (!forcedVisible)
    {
        // A scene without fog hides no one.
        if (EveryNthCall(10) && PE::Object::op_Inequality(registry, nullptr))
            SetVisible(Seen());
        return;
    }
    if (PE::Object::op_Equality(registry, nullptr) || PE::Object::op_Equality(agent, nullptr) || !agent->IsMoving())
        return;
    const PE::Vector3 position = GetPosition();
    // lastPosition advances only here and at the appearance, so the first report after forcing
    // begins covers the whole way since the previous one.
    registry->OnMoved(position, PE::Vector3::op_Subtraction(position, lastPosition));
    lastPosition = position;
}

void SightWatcher::SetForcedVisible(bool value)
{
    if (value == forcedVisible)
        return;
    forcedVisible = value;
    // Both directions act at once instead of waiting for the next periodic test. Without a
    // registry, a released character simply stays shown.
    if (value)
        SetVisible(true);
    else if (PE::Object::op_Inequality(registry, nullptr))
        SetVisible(Seen());
}

void SightWatcher::SetVisible(bool value)
{
    if (value == visible)
        return;
    // The flag is set before the registry is notified, because ClearsFog answers from it.
    visible = value;
    character->SetVisible(value);
    if (PE::Object::op_Inequality(registry, nullptr))
        registry->Notify(AsParticipant());
}
} // namespace Marrowtide

using Marrowtide::SightWatcher;
PLIMO_DESCRIBE(SightWatcher, kMarrowtideImage, "", "SightWatcher")
{
    d.Implements<Marrowtide::IFogRevealer>();
    d.Field("character", &SightWatcher::character, brenic::kFieldPublic)
        .Field("agent", &SightWatcher::agent, brenic::kFieldPublic)
        .Field("radius", &SightWatcher::radius, brenic::kFieldPublic)
        .Field("forcedVisible", &SightWatcher::forcedVisible)
        .Field("visible", &SightWatcher::visible)
        .Field("registry", &SightWatcher::registry)
        .Field("lastPosition", &SightWatcher::lastPosition);
    d.Method("Start", &SightWatcher::Start);
    d.Method("Update", &SightWatcher::Update);
    d.Method("OnAppeared", &SightWatcher::OnAppeared);
    d.Method("OnRemoved", &SightWatcher::OnRemoved);
    d.Method("SetForcedVisible", &SightWatcher::SetForcedVisible);
    d.Method("SetVisible", &SightWatcher::SetVisible);
    d.Method("get_ForcedVisible", &SightWatcher::get_ForcedVisible);
    d.Method("get_Visible", &SightWatcher::get_Visible);
    d.Method("ClearsFog", &SightWatcher::ClearsFog);
    d.Method("IsRevealing", &SightWatcher::IsRevealing);
    d.Method("GetPosition", &SightWatcher::GetPosition);
    d.Method("GetRadius", &SightWatcher::GetRadius);
}
