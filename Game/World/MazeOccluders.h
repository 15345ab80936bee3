#pragma once

#include "Game/Core/GameBehaviour.h"

// Hands the occluders of a maze's tiles to the occlusion manager once the level stands: the manager
// gathers the scene's occluders as it wakes, before the builder places its tiles at its start.

namespace Marrowtide
{
class MazeBuilder;
class OcclusionManager;

class MazeOccluders : public GameBehaviour
{
    PLIMO_CLASS(MazeOccluders, GameBehaviour)
public:
    void OnBuilt(brenic::Ref<MazeBuilder> built);

    brenic::Ref<MazeBuilder> builder;
    brenic::Ref<OcclusionManager> manager;

private:
    void Awake();
};
} // namespace Marrowtide
