#pragma once

#include "Game/Core/GameBehaviour.h"

#include <cstdint>

// The catalogue's entries, each with a kind code that places it in a category.

namespace Marrowtide
{
class TileCatalogEntry : public System::Object
{
    PLIMO_CLASS(TileCatalogEntry, System::Object)
public:
    int32_t kind;
};

class TileCatalogSource : public GameBehaviour
{
    PLIMO_CLASS(TileCatalogSource, GameBehaviour)
public:
    brenic::Ref<brenic::Array<brenic::Ref<TileCatalogEntry>>> entries;
};
} // namespace Marrowtide
