#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

// The navigation-mesh tiles of one agent type with where they are placed. So far the placement and
// agent type; the tiles come with the tile store.
class NavMeshData : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(NavMeshData, NamedObject)
public:
    NavMeshData(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshData() override;

    void ResetDefaults() override;

    int32_t GetAgentTypeID() const { return m_AgentTypeID; }
    void SetAgentTypeID(int32_t agentTypeID) { m_AgentTypeID = agentTypeID; }
    const Vector3f& GetPosition() const { return m_Position; }
    void SetPosition(const Vector3f& position) { m_Position = position; }
    const Quaternionf& GetRotation() const { return m_Rotation; }
    void SetRotation(const Quaternionf& rotation) { m_Rotation = rotation; }

private:
    int32_t m_AgentTypeID;
    Vector3f m_Position;
    Quaternionf m_Rotation;
};
