#pragma once

#include "Managed/PlimoEngine/AI/NavMeshBuilding.h"
#include "Managed/PlimoEngine/AI/Navigation.h"

#include <initializer_list>

// Navigation data built at run time from box sources, each box's top a walkable rectangle half a unit
// up, placed at x = 3000 away from anything else; removed again at the end of the case.
struct BoxRect
{
    float x, z, size;
};

class WalkableGround
{
public:
    explicit WalkableGround(std::initializer_list<BoxRect> boxes);
    ~WalkableGround();
    static constexpr float kOriginX = 3000.0f;
    static constexpr float kHeight = 0.5f;
    static constexpr float kCellHeight = 0.125f;

private:
    brenic::Ref<PlimoEngine::AI::NavMeshData> m_Data;
    PlimoEngine::AI::NavMeshDataInstance m_Instance;
};

// A point on the ground, in the ground's own coordinates.
inline PlimoEngine::Vector3 Ground(float x, float z)
{
    return PlimoEngine::Vector3::New(WalkableGround::kOriginX + x, WalkableGround::kHeight, z);
}

namespace Marrowtide
{
class PlayerCharacter;
}

// The player's character made on the body's (still unused) game object, standing at the point: its
// inventory, item store and a mover of speed 4 that walks through a navigation agent, its obstacle off,
// and 100 health. The body is switched on last, with the mover's agent mode as asked.
brenic::Ref<Marrowtide::PlayerCharacter> AddWalkingHero(brenic::Ref<PlimoEngine::GameObject> body,
                                                        PlimoEngine::Vector3 at, bool agentMode);
