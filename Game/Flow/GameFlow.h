#pragma once

#include "Game/Core/GameBehaviour.h"

// The scene's flow of play. So far what items ask of it: a home for discarded important items, which
// the loot containers take with the flow itself.

namespace Marrowtide
{
class Item;

class GameFlow : public GameBehaviour
{
    PLIMO_CLASS(GameFlow, GameBehaviour)
public:
    // The scene's flow, found once and cached; null when the scene has none.
    static brenic::Ref<GameFlow> get_Instance();
    virtual void DropIntoRandomContainer(brenic::Ref<Item>) {}

private:
    static void Cctor() {}
    static brenic::Ref<GameFlow> instance;

    friend struct brenic::Describe<GameFlow>;
};
} // namespace Marrowtide
