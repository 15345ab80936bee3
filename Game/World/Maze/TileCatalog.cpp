/*
 * Groups the source's entries into lists by category number and maps grid cells to positions. Sort
 * tests each entry's kind and passes the entry to Add, which makes a category's list on first use.
 * A category without entries therefore has no key in the map, and readers must allow for that.
 */
#include "Game/World/Maze/TileCatalog.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void TileCatalog::Sort()
{
    // A new map on each run keeps a second Sort from listing the entries twice.
    byCategory = brenic::New<CategoryMap>();
    Ref<brenic::Array<Ref<TileCatalogEntry>>> entries = source->entries;
    for (int32_t i = 0; i < entries->GetLength(); ++i)
    {
        Ref<TileCatalogEntry> entry = (*entries)[i];
        const int32_t kind = entry->kind;
        // 256 is narrow and wide: narrow wins.
        if (IsNarrowKind(kind))
            Add(entry, 1);
        else if (IsPairKind(kind))
            Add(entry, 0);
        else if (IsWideKind(kind))
            Add(entry, 2);
    }
}

void TileCatalog::Add(Ref<TileCatalogEntry> entry, int32_t category)
{
    Ref<EntryList> list = nullptr;
    if (!byCategory->TryGetValue(category, list))
    {
        list = brenic::New<EntryList>();
        byCategory->Add(category, list);
    }
    // The map refers to this same list, so the entry is reached through the map too; within a
    // category the source's order is kept.
    list->Add(entry);
}

Ref<TileCatalog::PointList> TileCatalog::NewPointList()
{
    return brenic::New<PointList>();
}

PE::Vector3 TileCatalog::CellCenter(int32_t column, int32_t row)
{
    const PE::Vector3 origin = get_Position();
    // One unit per cell, with rows running towards negative z: from origin (10, 0, 5), column 3,
    // row 2 gives (13, 0, 3).
    return PE::Vector3::New(origin.x + static_cast<float>(column), origin.y,
                            origin.z - static_cast<float>(row));
}
} // namespace Marrowtide

using Marrowtide::TileCatalog;
using Marrowtide::TileCatalogEntry;
using Marrowtide::TileCatalogSource;
PLIMO_DESCRIBE(TileCatalogEntry, kMarrowtideImage, "", "TileCatalogEntry")
{
    d.Serializable();
    d.Field("kind", &TileCatalogEntry::kind, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(TileCatalogSource, kMarrowtideImage, "", "TileCatalogSource")
{
    d.Field("entries", &TileCatalogSource::entries, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(TileCatalog, kMarrowtideImage, "", "TileCatalog")
{
    d.Field("source", &TileCatalog::source, brenic::kFieldPublic)
        .Field("byCategory", &TileCatalog::byCategory, brenic::kFieldPrivate);
    d.Method("Sort", &TileCatalog::Sort);
    d.Method("Add", &TileCatalog::Add);
}
