/*
 * Turns a view identifier into short log text, built in a fixed buffer that has room for the
 * longest form, 44 characters.
 */
#include "Runtime/Networking/Legacy/NetworkViewID.h"

#include <cstdio>

core::string NetworkViewIDToString(const NetworkViewID& viewID)
{
    char text[64];
    if (viewID.type == NetworkViewID::kSceneObject)
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", viewID.id, viewID.levelPrefix);
    else
        std::snprintf(text, sizeof(text), "AllocatedID: %u", viewID.id);
    return core::string(text);
}
