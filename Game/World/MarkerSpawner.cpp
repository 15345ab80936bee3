#include "Game/World/MarkerSpawner.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<PE::GameObject> MarkerSpawner::Spawn(Ref<PE::GameObject> prefab)
{
    Ref<PE::Transform> own = get_CachedTransform();
    Ref<PE::GameObject> spawned = PE::Object::Instantiate(prefab, own->get_position(), own->get_rotation());
    spawned->get_transform()->set_parent(own);
    return spawned;
}
} // namespace Marrowtide

using Marrowtide::MarkerSpawner;
PLIMO_DESCRIBE(MarkerSpawner, kMarrowtideImage, "", "MarkerSpawner")
{
    d.Field("kind", &MarkerSpawner::kind, brenic::kFieldPublic);
    d.Method("Spawn", &MarkerSpawner::Spawn);
}
