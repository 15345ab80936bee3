/*
 * Gives scene components a cached transform, an activity switch and a call throttle. The position,
 * rotation and parent accessors in the header all go through get_CachedTransform, so they share
 * its refetching.
 */
#include "Game/Core/GameBehaviour.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<PE::Transform> GameBehaviour::get_CachedTransform()
{
    // The engine's inequality treats a destroyed transform as null, which a plain pointer test
    // would not.
    if (PE::Object::op_Inequality(cachedTransform, nullptr))
        return cachedTransform;
    cachedTransform = get_gameObject()->get_transform();
    return cachedTransform;
}

void GameBehaviour::set_Active(bool value)
{
    // The virtual getter decides whether anything changes, so an override of get_Active also
    // affects when the game object is switched.
    if (get_Active() != value)
        get_gameObject()->SetActive(value);
}

bool GameBehaviour::get_Active()
{
    // This is the object's own flag; it can be true while an inactive parent keeps the object
    // inactive in the scene.
    return get_gameObject()->get_activeSelf();
}

bool GameBehaviour::EveryNthCall(int32_t n)
{
    // The count before the increment is tested: n = 3 is true on calls 1, 4 and 7. All callers on
    // one object share this counter.
    const int32_t calls = callCounter;
    // The managed add wraps at 32 bits.
    callCounter = static_cast<int32_t>(static_cast<uint32_t>(calls) + 1u);
    return calls % n == 0;
}
} // namespace Marrowtide

using Marrowtide::GameBehaviour;
PLIMO_DESCRIBE(GameBehaviour, kMarrowtideImage, "", "GameBehaviour")
{
    d.Field("cachedTransform", &GameBehaviour::cachedTransform)
        .Field("callCounter", &GameBehaviour::callCounter);
    d.Method("set_Active", &GameBehaviour::set_Active);
    d.Method("get_Active", &GameBehaviour::get_Active);
    d.Method("get_CachedTransform", &GameBehaviour::get_CachedTransform);
    d.Method("EveryNthCall", &GameBehaviour::EveryNthCall);
}
