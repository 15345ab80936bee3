#include "Runtime/Navigation/Data/NavMeshData.h"

#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(NavMeshData, 238);

NavMeshData::NavMeshData(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_WalkableRects(kMemAI), m_AgentTypeID(0), m_Position(0, 0, 0),
      m_Rotation(0, 0, 0, 1)
{
}

NavMeshData::~NavMeshData() = default;

void NavMeshData::ResetDefaults()
{
    NamedObject::ResetDefaults();
    m_AgentTypeID = 0;
    m_Position = Vector3f(0, 0, 0);
    m_Rotation = Quaternionf(0, 0, 0, 1);
    m_WalkableRects.clear();
}

void NavMeshData::SetWalkableRects(const NavMeshWalkableRect* rects, size_t count)
{
    m_WalkableRects.assign(rects, rects + count);
}
