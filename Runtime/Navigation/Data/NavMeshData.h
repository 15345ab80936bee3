#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

// A level walkable rectangle in the data's space: centre (its height included), half-sizes along x and z
// and its navigation area. Until the tile store arrives a build makes these from box sources.
struct NavMeshWalkableRect
{
    Vector3f center;
    float halfWidth;
    float halfDepth;
    int32_t area;
};

// The navigation-mesh tiles of one agent type with where they are placed. So far the placement, the
// agent type and walkable rectangles in place of tiles; the tiles come with the tile store.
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

    const dynamic_array<NavMeshWalkableRect>& GetWalkableRects() const { return m_WalkableRects; }
    void SetWalkableRects(const NavMeshWalkableRect* rects, size_t count);

private:
    dynamic_array<NavMeshWalkableRect> m_WalkableRects;
    int32_t m_AgentTypeID;
    Vector3f m_Position;
    Quaternionf m_Rotation;
};
