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
    return brenic::CastClass<PooledEffect>(spawned->GetComponent(brenic::GetTypeOf(Ref<System::Object>(prefab))));
}
} // namespace Marrowtide

using Marrowtide::PooledEffect;
PLIMO_DESCRIBE(PooledEffect, kMarrowtideImage, "", "PooledEffect")
{
    d.Method("Spawn", &PooledEffect::Spawn);
}
