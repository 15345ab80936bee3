#include "Game/Tests/Unit/WalkableGround.h"

#include "Managed/PlimoEngine/Core/Object.h"

#include <gtest/gtest.h>

namespace PE = PlimoEngine;
namespace AI = PlimoEngine::AI;

WalkableGround::WalkableGround(std::initializer_list<BoxRect> boxes)
{
    auto sources = brenic::New<AI::NavMeshBuilder::SourceList>();
    for (const BoxRect& box : boxes)
    {
        AI::NavMeshBuildSource source{};
        source.m_Transform = PE::Matrix4x4{};
        source.m_Transform.m00 = source.m_Transform.m11 = source.m_Transform.m22 = source.m_Transform.m33 =
            1.0f;
        source.m_Transform.m03 = box.x;
        source.m_Transform.m23 = box.z;
        source.m_Size = PE::Vector3::New(box.size, 1, box.size);
        source.m_Shape = 2;
        sources->Add(source);
    }
    const PE::Quaternion identity{0, 0, 0, 1};
    m_Data = AI::NavMeshBuilder::BuildNavMeshData(AI::NavMesh::GetSettingsByID(0), sources, PE::Bounds{},
                                                  PE::Vector3::New(0, 0, 0), identity);
    m_Instance = AI::NavMesh::AddNavMeshData(m_Data, PE::Vector3::New(kOriginX, 0, 0), identity);
    EXPECT_TRUE(m_Instance.get_valid());
}

WalkableGround::~WalkableGround()
{
    m_Instance.Remove();
    PE::Object::DestroyImmediate(m_Data, false);
}
