/*
 * Keeps one shared pointer to the provider's lookups; it is never null, so callers test only the
 * entry they need.
 */
#include "Runtime/Terrain/Data/TreeComponentLookups.h"

namespace
{
const TreeComponentLookups s_NoTreeComponents;
const TreeComponentLookups* s_TreeComponents = &s_NoTreeComponents;
} // namespace

void SetTreeComponentLookups(const TreeComponentLookups* lookups)
{
    s_TreeComponents = lookups != nullptr ? lookups : &s_NoTreeComponents;
}

const TreeComponentLookups& GetTreeComponentLookups()
{
    return *s_TreeComponents;
}
