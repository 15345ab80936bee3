#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Managed/PlimoEngine/AI/NavMeshBuilding.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;
namespace AI = PlimoEngine::AI;

// A square of walkable ground of the given size, its top half a unit above the object, built when the
// scene wakes and removed with the object: the navigation data scenes cannot store yet.
class WalkableGround : public PE::MonoBehaviour
{
    PLIMO_CLASS(WalkableGround, PE::MonoBehaviour)
public:
    float size;

private:
    void Awake()
    {
        const PE::Vector3 centre = get_transform()->get_position();
        AI::NavMeshBuildSource source{};
        source.m_Transform = PE::Matrix4x4{};
        source.m_Transform.m00 = source.m_Transform.m11 = source.m_Transform.m22 = source.m_Transform.m33 =
            1.0f;
        // The build erodes walkable ground by the agent's radius: the box is that much wider.
        // Quarter-unit cells hold the boxes' edges and tops exactly, so the ground lies where described.
        AI::NavMeshBuildSettings settings = AI::NavMesh::GetSettingsByID(0);
        settings.set_manualCellSize(true);
        settings.set_cellSize(0.25f);
        // The voxel surface lies a cell (half a cell size) above the box's top.
        source.m_Transform.m13 = -0.125f;
        const float grown = size + 2.0f * settings.m_AgentRadius;
        source.m_Size = PE::Vector3::New(grown, 1, grown);
        source.m_Shape = 2;
        auto sources = brenic::New<AI::NavMeshBuilder::SourceList>();
        sources->Add(source);
        const PE::Quaternion identity{0, 0, 0, 1};
        data = AI::NavMeshBuilder::BuildNavMeshData(
            settings, sources, PE::Bounds::New(PE::Vector3::New(0, 0, 0), PE::Vector3::New(1000, 100, 1000)),
            PE::Vector3::New(0, 0, 0), identity);
        placed = AI::NavMesh::AddNavMeshData(data, centre, identity);
    }
    void OnDestroy()
    {
        placed.Remove();
        PE::Object::Destroy(data);
    }

    brenic::Ref<AI::NavMeshData> data;
    AI::NavMeshDataInstance placed;
    friend struct brenic::Describe<WalkableGround>;
};

PLIMO_DESCRIBE(WalkableGround, kMarrowtideTestsImage, "", "WalkableGround")
{
    d.Field("size", &WalkableGround::size, brenic::kFieldPublic)
        .Field("data", &WalkableGround::data)
        .Field("placed", &WalkableGround::placed);
}
