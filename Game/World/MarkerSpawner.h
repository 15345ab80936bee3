#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Math/Colors.h"

#include <cstdint>

// A marked place where its owner spawns one of two kinds of object; what is spawned is kept under it,
// turned like the marker or at random.

namespace Marrowtide
{
class MarkerSpawner : public GameBehaviour
{
    PLIMO_CLASS(MarkerSpawner, GameBehaviour)
public:
    void Ctor();
    // At the marker's position, parented under it with its world pose kept; turned like the marker, or
    // with randomRotation by one random fraction of maxAngles on all three axes.
    brenic::Ref<PlimoEngine::GameObject> Spawn(brenic::Ref<PlimoEngine::GameObject> prefab);

    brenic::Ref<brenic::Array<PlimoEngine::Color>> gizmoColors;
    bool randomRotation;
    PlimoEngine::Vector3 maxAngles;
    int32_t kind;

private:
    void OnDrawGizmos();

    friend struct brenic::Describe<MarkerSpawner>;
};
} // namespace Marrowtide
