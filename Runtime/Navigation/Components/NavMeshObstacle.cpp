#include "Runtime/Navigation/Components/NavMeshObstacle.h"

#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(NavMeshObstacle, 208);

NavMeshObstacle::NavMeshObstacle(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Carve(0), m_Status(0)
{
}

NavMeshObstacle::~NavMeshObstacle() = default;

void NavMeshObstacle::SetCarving(bool carve)
{
    if (GetCarving() == carve)
        return;
    m_Carve = carve ? 1 : 0;
    m_Status |= kCarvingChanged;
}
