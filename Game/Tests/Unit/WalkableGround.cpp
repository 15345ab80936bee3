/*
 * Gives the tests a navigation mesh made from plain boxes and a player able to walk on it. The
 * constructor builds and registers the mesh and the destructor takes it away again, so a
 * WalkableGround must outlive whatever walks on it.
 */
#include "Game/Tests/Unit/WalkableGround.h"

#include "Game/Characters/PlayerCharacter.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/ItemStore.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Core/Object.h"

#include <gtest/gtest.h>

namespace PE = PlimoEngine;
namespace AI = PlimoEngine::AI;

WalkableGround::WalkableGround(std::initializer_list<BoxRect> boxes)
{
    // The build erodes walkable ground by the agent's radius: the boxes are that much wider.
    // Quarter-unit cells hold the boxes' edges and tops exactly, so the ground lies where described.
    AI::NavMeshBuildSettings settings = AI::NavMesh::GetSettingsByID(0);
    settings.set_manualCellSize(true);
    settings.set_cellSize(2.0f * kCellHeight);
    // One radius for each side: with a radius of 0.5, a box of 40 is built as 41 and erodes back
    // to 40.
    const float margin = 2.0f * settings.m_AgentRadius;
    auto sources = brenic::New<AI::NavMeshBuilder::SourceList>();
    for (const BoxRect& box : boxes)
    {
        AI::NavMeshBuildSource source{};
        source.m_Transform = PE::Matrix4x4{};
        source.m_Transform.m00 = source.m_Transform.m11 = source.m_Transform.m22 = source.m_Transform.m33 =
            1.0f;
        source.m_Transform.m03 = box.x;
        source.m_Transform.m13 = -kCellHeight; // the voxel surface lies a cell above the box's top
        source.m_Transform.m23 = box.z;
        source.m_Size = PE::Vector3::New(box.size + margin, 1, box.size + margin);
        source.m_Shape = 2;
        sources->Add(source);
    }
    const PE::Quaternion identity{0, 0, 0, 1};
    m_Data = AI::NavMeshBuilder::BuildNavMeshData(
        settings, sources, PE::Bounds::New(PE::Vector3::New(0, 0, 0), PE::Vector3::New(1000, 100, 1000)),
        PE::Vector3::New(0, 0, 0), identity);
    // The mesh is built around zero and shifted by kOriginX only here, so the build bounds have to
    // cover the boxes' own coordinates, up to 500 either way.
    m_Instance = AI::NavMesh::AddNavMeshData(m_Data, PE::Vector3::New(kOriginX, 0, 0), identity);
    EXPECT_TRUE(m_Instance.get_valid());
}

WalkableGround::~WalkableGround()
{
    // The instance uses the data, so it leaves the navigation system before the data is destroyed.
    m_Instance.Remove();
    PE::Object::DestroyImmediate(m_Data, false);
}

brenic::Ref<Marrowtide::PlayerCharacter> AddWalkingHero(brenic::Ref<PlimoEngine::GameObject> body,
                                                        PlimoEngine::Vector3 at, bool agentMode)
{
    namespace M = Marrowtide;
    namespace PE = PlimoEngine;
    // Keeps the body inactive while components are added and wired, so their start-up runs at the
    // final SetActive, when position, mover, agent and health are set.
    body->SetActive(false);
    body->get_transform()->set_position(at);
    body->AddComponent<M::Inventory>();
    body->AddComponent<M::ItemStore>();
    brenic::Ref<M::PlayerCharacter> player = body->AddComponent<M::PlayerCharacter>();
    player->mover = body->AddComponent<M::NavMover>();
    player->mover->speed = 4.0f;
    player->mover->agent = body->AddComponent<PE::AI::NavMeshAgent>();
    player->mover->obstacle = body->AddComponent<PE::AI::NavMeshObstacle>();
    // Starts disabled so that it does not compete with the agent on the same body.
    player->mover->obstacle->set_enabled(false);
    player->mover->useAgent = agentMode;
    player->maxHealth = 100;
    body->SetActive(true);
    return player;
}
