#pragma once

#include "Game/Core/GameBehaviour.h"

// Keeps its visual hidden until the explored-area map has explored its place.

namespace Marrowtide
{
class ExploredMap;

class MapRevealer : public GameBehaviour
{
    PLIMO_CLASS(MapRevealer, GameBehaviour)
public:
    void Start();
    void OnMapChanged(brenic::Ref<ExploredMap> map);

    brenic::Ref<GameBehaviour> visual;
};
} // namespace Marrowtide
