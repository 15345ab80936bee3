#pragma once

#include "Game/Core/GameBehaviour.h"

// A short animated sprite effect (a character's death among others). Its playback joins it with the
// effects; for now a spawn places a copy of the prefab.

namespace Marrowtide
{
class FlipbookEffect : public GameBehaviour
{
    PLIMO_CLASS(FlipbookEffect, GameBehaviour)
public:
    // A copy of the prefab at the pose, under the parent (none keeps it at the scene's root).
    static brenic::Ref<FlipbookEffect> Spawn(brenic::Ref<FlipbookEffect> prefab,
                                             PlimoEngine::Vector3 position, PlimoEngine::Quaternion rotation,
                                             brenic::Ref<PlimoEngine::Transform> parent);
};
} // namespace Marrowtide
