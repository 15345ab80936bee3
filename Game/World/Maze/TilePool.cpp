/*
 * Deals out a pool's items in rotation and turns pool keys into names. The rotation's state is
 * nextIndex: negative means that no start has been drawn, and otherwise it counts upwards without
 * being brought back into range. The remainder is taken only when an item is read.
 */
#include "Game/World/Maze/TilePool.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

#include <cstdio>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<PE::GameObject> TilePool::NextItem()
{
    const int32_t length = items->GetLength();
    // Before any remainder is taken: an empty pool has no item to answer.
    if (length == 0)
        brenic::RaiseIndexOutOfRangeException();
    // Draws a start only while none is set; a value of 0 or more set beforehand fixes the first
    // item instead.
    if (nextIndex < 0)
        nextIndex = PE::Random::Range(0, length);
    const int32_t i = nextIndex;
    // Wraps as the managed addition does; a wrapped index draws a new first item.
    nextIndex = static_cast<int32_t>(static_cast<uint32_t>(i) + 1u);
    // With five items and a start of 3 the answers are items 3, 4, 0, 1. The remainder also keeps
    // the index valid if the array has changed length.
    return (*items)[i % length];
}

Ref<System::String> TilePool::NameOf(int32_t key)
{
    switch (static_cast<SlotKind>(key))
    {
    case SlotKind::Decor:
        return brenic::Strings::FromUtf8("Decor");
    case SlotKind::Occupant:
        return brenic::Strings::FromUtf8("Occupant");
    }
    // Keys outside the enum are named by their number; the longest, -2147483648, needs 12 bytes
    // with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", key);
    return brenic::Strings::FromUtf8(text);
}
} // namespace Marrowtide

using Marrowtide::SlotKind;
using Marrowtide::TilePool;
PLIMO_DESCRIBE_ENUM(SlotKind, kMarrowtideImage, "", "SlotKind")
{
}

PLIMO_DESCRIBE(TilePool, kMarrowtideImage, "", "TilePool")
{
    d.Serializable();
    d.Field("name", &TilePool::name, brenic::kFieldPublic)
        .Field("key", &TilePool::key, brenic::kFieldPublic)
        .Field("items", &TilePool::items, brenic::kFieldPublic)
        .Field("nextIndex", &TilePool::nextIndex, brenic::kFieldPublic);
    d.Method("NextItem", &TilePool::NextItem);
}
