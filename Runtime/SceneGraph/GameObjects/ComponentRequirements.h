#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"

#include <cstddef>
#include <vector>

struct TypeRecord;

// A component class and a class it needs on the same game object, by class name: pairs naming a class
// the build does not register take no part.
struct RequiredComponentPair
{
    const char* className;
    const char* requiredClassName;
};

struct RequiredComponentPairList
{
    const RequiredComponentPair* pairs;
    size_t count;
};
RequiredComponentPairList GetRequiredComponentPairs();

typedef std::vector<const TypeRecord*, stl_allocator<const TypeRecord*, kMemBaseObject, 16>> TypeList;

// The rule tables, built from the registry on first use.
namespace ComponentRequirements
{
// Classes the type requires, each once; empty when none.
const TypeList& GetRequired(const TypeRecord* type);
// Whether a game object may hold several components of exactly this class.
bool IsRepeatable(const TypeRecord* type);
// Builds the tables again from other lists (null keeps the engine's); for tests of the rules.
void Rebuild(const RequiredComponentPair* pairs, size_t pairCount, const char* const* repeatable,
             size_t repeatableCount);
} // namespace ComponentRequirements
