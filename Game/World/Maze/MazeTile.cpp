/*
 * Fills a tile's spawn slots from its pools by matching slot kinds to pool keys, and offers bit
 * arithmetic on opening masks. Populate walks the slots in order, FindPool picks the pool, and the
 * pool's own counter moves on with each item, so slots of one kind get successive items. Pool
 * names are derived from the keys and play no part in the lookup.
 */
#include "Game/World/Maze/MazeTile.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
int32_t BitOf(int32_t bit)
{
    // The index wraps at 32, so 33 acts as 1; the shift is unsigned so that bit 31 is well
    // defined.
    return static_cast<int32_t>(1u << (static_cast<uint32_t>(bit) & 31u));
}
} // namespace

Ref<MazeTile> MazeTile::Create(Ref<MazeTile> prefab, Ref<PE::Transform> parent, PE::Vector3 position,
                               PE::Quaternion rotation)
{
    Ref<MazeTile> tile = PE::Object::Instantiate(prefab, position, rotation);
    // The copy carries the prefab's opening bits, so they are cleared before the caller gets it.
    tile->openings.bits = 0;
    tile->set_Parent(parent);
    return tile;
}

void MazeTile::Populate()
{
    for (int32_t i = 0; i < spawnSlots->GetLength(); ++i)
    {
        Ref<MarkerSpawner> slot = (*spawnSlots)[i];
        Ref<TilePool> pool = FindPool(slot->kind);
        // NextItem raises on an empty pool, which leaves the later slots unfilled.
        if (pool)
            slot->Spawn(pool->NextItem());
    }
}

Ref<TilePool> MazeTile::FindPool(int32_t key)
{
    for (int32_t i = 0; i < pools->GetLength(); ++i)
    {
        Ref<TilePool> pool = (*pools)[i];
        // With duplicate keys the first pool wins.
        if (pool->key == key)
            return pool;
    }
    return nullptr;
}

PE::Vector3 MazeTile::TransformPoint(PE::Vector3 local)
{
    return get_CachedTransform()->TransformPoint(local);
}

int32_t MazeTile::SetBit(int32_t mask, int32_t bit)
{
    // Takes a bit index, not a value: index 3 gives 8, the value TileOpenings tests for South.
    return mask | BitOf(bit);
}

int32_t MazeTile::ClearBit(int32_t mask, int32_t bit)
{
    return mask & ~BitOf(bit);
}

bool MazeTile::HasBit(int32_t mask, int32_t bit)
{
    return (mask & BitOf(bit)) > 0;
}

void MazeTile::RefreshPoolNames()
{
    for (int32_t i = 0; i < pools->GetLength(); ++i)
    {
        Ref<TilePool> pool = (*pools)[i];
        pool->name = TilePool::NameOf(pool->key);
    }
}

void MazeTile::OnDrawGizmos()
{
    PE::Gizmos::DrawWireCube(get_Position(), PE::Vector3::New(kSize, 0, kSize));
}
} // namespace Marrowtide

using Marrowtide::MazeTile;
PLIMO_DESCRIBE(MazeTile, kMarrowtideImage, "", "MazeTile")
{
    d.Field("openings", &MazeTile::openings, brenic::kFieldPublic)
        .Field("spawnSlots", &MazeTile::spawnSlots, brenic::kFieldPublic)
        .Field("pools", &MazeTile::pools, brenic::kFieldPublic);
    d.Method("Initialise", &MazeTile::Initialise);
    d.Method("Populate", &MazeTile::Populate);
    d.Method("RefreshPoolNames", &MazeTile::RefreshPoolNames);
}
