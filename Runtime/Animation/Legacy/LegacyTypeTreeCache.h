#pragma once

#include <cstdint>

class Object;

// Binds an attribute (a dotted field path) of an object by its class's type tree: a float field gives
// kind 5, a bool or check-box byte 6, a material reference 8, a sprite reference 9. The trees are kept per
// class until shutdown; script classes are built for the object and dropped at once.
bool BindLegacyFieldByTypeTree(Object& target, const char* attribute, int32_t& kind, void*& property);

// How many class trees the cache holds (0 after shutdown).
int LegacyTypeTreeCacheSize();
