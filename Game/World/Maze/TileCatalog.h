#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/World/Maze/TileCatalogSource.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Sorts its source's entries at start into three categories by kind: 0 the pair kinds, 1 the narrow
// kinds, 2 the wide kinds other than the narrow 256. Other kinds are left out.

namespace Marrowtide
{
class TileCatalog : public GameBehaviour
{
    PLIMO_CLASS(TileCatalog, GameBehaviour)
public:
    using EntryList = System::Collections::Generic::List<brenic::Ref<TileCatalogEntry>>;
    using CategoryMap = System::Collections::Generic::Dictionary<int32_t, brenic::Ref<EntryList>>;
    using PointList = System::Collections::Generic::List<PlimoEngine::Vector3>;

    void Sort();
    void Add(brenic::Ref<TileCatalogEntry> entry, int32_t category);
    static bool IsNarrowKind(int32_t kind) { return kind == 16 || kind == 64 || kind == 256; }
    static bool IsPairKind(int32_t kind) { return kind == 32 || kind == 128; }
    static bool IsWideKind(int32_t kind)
    {
        return kind == 256 || kind == 512 || kind == 1024 || kind == 2048;
    }
    static brenic::Ref<PointList> NewPointList();
    PlimoEngine::Vector3 CellCenter(int32_t column, int32_t row);

    brenic::Ref<TileCatalogSource> source;
    brenic::Ref<CategoryMap> byCategory;

private:
    void Awake() { Sort(); }
};
} // namespace Marrowtide
