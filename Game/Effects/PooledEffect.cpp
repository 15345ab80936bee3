/*
 * Takes effects out of the object pool and gives them back. Spawn fetches and activates an
 * instance, SpawnUnder adds a parent to that, and Despawn undoes both, so an object waits in the
 * pool inactive and without a parent.
 */
#include "Game/Effects/PooledEffect.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/World/ObjectPool.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<PooledEffect> PooledEffect::Spawn(Ref<PooledEffect> prefab, PE::Vector3 position, PE::Quaternion rotation)
{
    Ref<PE::GameObject> spawned = ObjectPool::Spawn(prefab->get_gameObject(), position, rotation);
    spawned->SetActive(true);
    // Looked up by the prefab's runtime class, so a prefab of a derived class yields the derived
    // component though the parameter is typed as the base.
    return brenic::CastClass<PooledEffect>(spawned->GetComponent(brenic::GetTypeOf(Ref<System::Object>(prefab))));
}

Ref<PooledEffect> PooledEffect::SpawnUnder(Ref<PooledEffect> prefab, Ref<PE::Transform> parent, PE::Vector3 position,
                                           PE::Quaternion rotation)
{
    Ref<PooledEffect> effect = Spawn(prefab, position, rotation);
    effect->set_Parent(parent);
    return effect;
}

void PooledEffect::Despawn(Ref<GameBehaviour> effect)
{
    // Detached first, so that the pooled object no longer shares the fate of its former parent.
    effect->set_Parent(nullptr);
    Ref<PE::GameObject> owner = effect->get_gameObject();
    owner->SetActive(false);
    ObjectPool::Despawn(owner);
}
} // namespace Marrowtide

using Marrowtide::PooledEffect;
PLIMO_DESCRIBE(PooledEffect, kMarrowtideImage, "", "PooledEffect")
{
    d.Method("Spawn", &PooledEffect::Spawn);
    d.Method("SpawnUnder", &PooledEffect::SpawnUnder);
    d.Method("Despawn", &PooledEffect::Despawn);
}
