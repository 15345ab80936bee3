/*
 * Gives world objects their default sizes and a shared way in and out of the target registry.
 * Register and Unregister are static and take the object as an argument, so the subclass decides
 * when to call them, as Creature does on SetController and Despawn.
 */
#include "Game/Characters/Interactable.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/World/TargetRegistry.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void Interactable::Ctor()
{
    radius = 1.0f;
    reachRadius = 1.0f;
}

void Interactable::Register(Ref<System::Object> target)
{
    // Looked up at each call instead of being kept, so no reference to an earlier registry is held
    // here.
    Ref<TargetRegistry> registry = TargetRegistry::get_Instance();
    if (PE::Object::op_Inequality(registry, nullptr))
        registry->AddTarget(target);
}

void Interactable::Unregister(Ref<System::Object> target)
{
    Ref<TargetRegistry> registry = TargetRegistry::get_Instance();
    // Without a registry there is no entry to remove, so the call can simply end.
    if (PE::Object::op_Inequality(registry, nullptr))
        registry->RemoveTarget(target);
}
} // namespace Marrowtide

using Marrowtide::Interactable;
PLIMO_DESCRIBE(Interactable, kMarrowtideImage, "", "Interactable")
{
    d.Field("radius", &Interactable::radius, brenic::kFieldPublic)
        .Field("reachRadius", &Interactable::reachRadius, brenic::kFieldPublic)
        .Field("hidden", &Interactable::hidden, brenic::kFieldPublic)
        .Field("pickLayer", &Interactable::pickLayer, brenic::kFieldPublic)
        .Field("controller", &Interactable::controller)
        .Field("link", &Interactable::link);
    d.Method("get_InteractionPoint", &Interactable::get_InteractionPoint);
    d.Method("SetController", &Interactable::SetController);
    d.Method("Register", &Interactable::Register);
    d.Method("Unregister", &Interactable::Unregister);
}
