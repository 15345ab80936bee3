#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// A network view's identifier, as managed code holds it: level prefix, identifier and kind (1 for an
// identifier of a scene object, 0 for one allocated at run time). All zero is the unassigned one.
struct NetworkViewID
{
    enum
    {
        kAllocated = 0,
        kSceneObject = 1
    };

    uint32_t levelPrefix = 0;
    uint32_t id = 0;
    uint32_t type = kAllocated;

    bool operator==(const NetworkViewID& other) const
    {
        return levelPrefix == other.levelPrefix && id == other.id && type == other.type;
    }
    bool operator!=(const NetworkViewID& other) const { return !(*this == other); }
};
static_assert(sizeof(NetworkViewID) == 12, "managed NetworkViewID layout");

// "SceneID: %u Level Prefix: %u" for a scene object's identifier, else "AllocatedID: %u".
core::string NetworkViewIDToString(const NetworkViewID& viewID);
