/*
 * Takes a full set of copies of one prefab from the pool, switches them off and gives them back,
 * then goes on to the next prefab. At most one prefab's copies are therefore out at a time: 3
 * prefabs with 4 copies make 12 spawns, never more than 4 in use together.
 */
#include "Game/World/PoolWarmer.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/World/ObjectPool.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void PoolWarmer::Warm()
{
    if (!prefabs || copies <= 0 || !Exists(ObjectPool::get_Instance()))
        return;
    // One array serves each prefab in turn, since its entries are already handed back when the
    // next overwrites them.
    Ref<brenic::Array<Ref<PE::GameObject>>> made = brenic::NewArrayOf<Ref<PE::GameObject>>(copies);
    for (int32_t p = 0; p < prefabs->GetLength(); ++p)
    {
        Ref<PE::GameObject> prefab = (*prefabs)[p];
        if (!Exists(prefab))
            continue;
        // All copies are out at once, so that the pool makes new ones instead of handing one back.
        for (int32_t i = 0; i < copies; ++i)
            (*made)[i] = ObjectPool::Spawn(prefab, get_Position(), get_Rotation());
        for (int32_t i = 0; i < copies; ++i)
        {
            (*made)[i]->SetActive(false);
            ObjectPool::Despawn((*made)[i]);
        }
    }
}
} // namespace Marrowtide

using Marrowtide::PoolWarmer;
PLIMO_DESCRIBE(PoolWarmer, kMarrowtideImage, "", "PoolWarmer")
{
    d.Field("prefabs", &PoolWarmer::prefabs, brenic::kFieldPublic)
        .Field("copies", &PoolWarmer::copies, brenic::kFieldPublic);
    d.Method("Warm", &PoolWarmer::Warm);
}
