#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// Which cache hint givers point at. The first question picks the nearest cache no hint has pointed at
// yet, seen from the player; every later one, from any giver sharing this provider, gets that same cache.

namespace Marrowtide
{
class ItemCache;

class HintProvider : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(HintProvider, PlimoEngine::MonoBehaviour)
public:
    // Null when the scene has no flow or no cache is left.
    brenic::Ref<ItemCache> GetTarget();

    brenic::Ref<ItemCache> target;
    bool asked;
};
} // namespace Marrowtide
