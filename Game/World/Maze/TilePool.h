#pragma once

#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h"

#include <cstdint>

// Prefabs a tile hands out to its spawn slots of one key: from a random first item on, in turn.

namespace Marrowtide
{
// The pool key, a spawn slot's kind.
enum class SlotKind : int32_t
{
    Decor = 0,
    Occupant = 1,
};

class TilePool : public System::Object
{
    PLIMO_CLASS(TilePool, System::Object)
public:
    void Ctor() { nextIndex = -1; }
    // Raises IndexOutOfRangeException for a pool without items.
    brenic::Ref<PlimoEngine::GameObject> NextItem();
    // The text a pool of the key is named with.
    static brenic::Ref<System::String> NameOf(int32_t key);

    brenic::Ref<System::String> name;
    int32_t key;
    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::GameObject>>> items;
    int32_t nextIndex;
};
} // namespace Marrowtide

PLIMO_DECLARE_ENUM(Marrowtide::SlotKind)
