#pragma once

#include "Game/Core/TypedOperations.h"

// The behaviours' caches of scene services: filled again while missing or destroyed, so that a
// service that appears later in the scene is still found.

namespace Marrowtide
{
template <typename T>
brenic::Ref<T> Refreshed(brenic::Ref<T>& cache)
{
    if (!Exists(cache))
        cache = T::get_Instance();
    return cache;
}

// The player is taken from the save data only while the save data exists.
template <typename S, typename C>
brenic::Ref<C> RefreshedPlayer(brenic::Ref<S>& saveData, brenic::Ref<C>& player)
{
    if (!Exists(player))
    {
        brenic::Ref<S> data = Refreshed(saveData);
        if (Exists(data))
            player = data->get_PlayerCharacter();
    }
    return player;
}
} // namespace Marrowtide
