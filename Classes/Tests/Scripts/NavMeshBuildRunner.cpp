/*
 * Runs as a state machine in Update: state 0 builds and places the data and starts the agent, 1
 * moves the block and begins the rebuild, 2 waits for it, 3 logs the new path, 4 waits for the
 * agent and 5 is the end. Both builds go through Collect and BuildBounds, so they differ by the
 * block's position alone. The rebuild updates the same data object that was placed in state 0.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/AI/NavMeshBuilding.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/SceneManagement/AsyncOperations.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <cmath>

namespace PlimoPlayerTests
{
namespace AI = PlimoEngine::AI;
namespace PE = PlimoEngine;
using PlimoEngine::Vector3;

// Builds navigation from the scene's colliders: the "Block" game object is marked not walkable. Its first
// frame collects the sources, builds and adds new data and logs a path across the floor and sends a new
// agent walking; the next moves the block and rebuilds asynchronously, logging the completion and, once
// applied, the new path. The run ends once the agent has arrived ("build ..." and "agent ..." lines).
class NavMeshBuildRunner : public PE::MonoBehaviour
{
    PLIMO_CLASS(NavMeshBuildRunner, PE::MonoBehaviour)
public:
    void Ctor()
    {
        frames = 0;
        state = 0;
    }

private:
    // Gathers the sources afresh on each call, so the block counts where it stands at that moment.
    // The scene must hold an object named Block, as the result of Find is used unchecked.
    brenic::Ref<AI::NavMeshBuilder::SourceList> Collect()
    {
        brenic::Ref<PE::GameObject> block = PE::GameObject::Find(brenic::Strings::FromUtf8("Block"));
        auto markups = brenic::New<AI::NavMeshBuilder::MarkupList>();
        AI::NavMeshBuildMarkup notWalkable{};
        notWalkable.set_root(block->get_transform());
        notWalkable.set_overrideArea(true);
        notWalkable.set_area(1);
        markups->Add(notWalkable);
        auto sources = brenic::New<AI::NavMeshBuilder::SourceList>();
        // The box spans -20 to 20 in x and z, wider than the -15 to 15 that is built, so colliders
        // crossing the edge of the build are collected too.
        AI::NavMeshBuilder::CollectSources(PE::Bounds::New(Vector3{0, 0, 0}, Vector3{40, 10, 40}), -1,
                                           AI::NavMeshCollectGeometry::PhysicsColliders, 0, markups, sources);
        ConsolePrintf("build collected %d sources\n", int(sources->get_Count()));
        return sources;
    }

    static PE::Bounds BuildBounds() { return PE::Bounds::New(Vector3{0, 0, 0}, Vector3{30, 10, 30}); }

    // Asks for a path along z = 0 from x = -8 to 8. Found and complete are printed separately,
    // because a path can be found and yet stop short of its goal.
    static void LogPath(const char* when)
    {
        auto path = brenic::New<AI::NavMeshPath>();
        const bool found = AI::NavMesh::CalculatePath(Vector3{-8, 0, 0}, Vector3{8, 0, 0}, -1, path);
        brenic::Ref<brenic::Array<Vector3>> corners = path->get_corners();
        ConsolePrintf("build %s path %s %s, %d corners:", when, found ? "found" : "not found",
                      path->get_status() == AI::NavMeshPathStatus::PathComplete ? "complete" : "not complete",
                      int(corners->GetLength()));
        for (int32_t i = 0; i < corners->GetLength(); ++i)
        {
            const Vector3 c = corners->Data()[i];
            ConsolePrintf(" (%.2f %.2f %.2f)", double(c.x), double(c.y), double(c.z));
        }
        ConsolePrintf("\n");
    }

    void Update()
    {
        ++frames;
        if (state == 0)
        {
            data = AI::NavMeshBuilder::BuildNavMeshData(AI::NavMesh::GetSettingsByID(0), Collect(),
                                                        BuildBounds(), Vector3{0, 0, 0},
                                                        PE::Quaternion{0, 0, 0, 1});
            placed = AI::NavMesh::AddNavMeshData(data, Vector3{0, 0, 0}, PE::Quaternion{0, 0, 0, 1});
            ConsolePrintf("build added: %s\n", placed.get_valid() ? "true" : "false");
            LogPath("first");
            // The walker is positioned before its agent component is added, and both come after
            // the data is placed, so that the agent has navigation under it when it is created.
            // Its route along z = -8 keeps apart from the path logged at z = 0.
            brenic::Ref<PE::GameObject> walker = PE::GameObject::New(brenic::Strings::FromUtf8("Walker"));
            walker->get_transform()->set_position(Vector3{-8, 0, -8});
            agent = walker->AddComponent<AI::NavMeshAgent>();
            ConsolePrintf("agent destination accepted: %s\n",
                          agent->SetDestination(Vector3{8, 0, -8}) ? "true" : "false");
            state = 1;
            return;
        }
        if (state == 1)
        {
            // Has to come before Collect below, or the rebuild would still see the block at its
            // old place.
            PE::GameObject::Find(brenic::Strings::FromUtf8("Block"))
                ->get_transform()
                ->set_position(Vector3{0, 1, 6});
            rebuild = AI::NavMeshBuilder::UpdateNavMeshDataAsync(data, AI::NavMesh::GetSettingsByID(0),
                                                                 Collect(), BuildBounds());
            state = 2;
        }
        // A finished build is applied by the next frame's navigation stage, before this update.
        if (state == 2 && rebuild->get_isDone())
        {
            ConsolePrintf("build async done at progress %.2f\n", double(rebuild->get_progress()));
            state = 3;
            return;
        }
        if (state == 3)
        {
            LogPath("second");
            state = 4;
        }
        // An agent that gets there during the rebuild is reported only from state 4 on. Height is
        // not compared, and the path must be gone too: x = 7.95, z = -8.02 passes, x = 7.85 does
        // not.
        const Vector3 at = agent->get_transform()->get_position();
        if (state == 4 && std::fabs(at.x - 8) < 0.1f && std::fabs(at.z + 8) < 0.1f && !agent->get_hasPath())
        {
            ConsolePrintf("agent arrived at (%.2f %.2f %.2f)\n", double(at.x), double(at.y), double(at.z));
            state = 5;
            PE::Application::Quit();
        }
    }

    int32_t frames;
    int32_t state;
    brenic::Ref<AI::NavMeshData> data;
    AI::NavMeshDataInstance placed;
    brenic::Ref<AI::NavMeshAgent> agent;
    // Null until state 1 has run; the test for state 2 keeps it from being used earlier.
    brenic::Ref<PE::AsyncOperation> rebuild;
    friend struct brenic::Describe<NavMeshBuildRunner>;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::NavMeshBuildRunner, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "NavMeshBuildRunner")
{
    using R = PlimoPlayerTests::NavMeshBuildRunner;
    d.Field("frames", &R::frames);
    d.Field("state", &R::state);
    d.Field("data", &R::data);
    d.Field("placed", &R::placed);
    d.Field("agent", &R::agent);
    d.Field("rebuild", &R::rebuild);
}
