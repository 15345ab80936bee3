#pragma once

#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Store/NavMesh.h"
#include "Runtime/Navigation/Tests/NavMeshTestTiles.h"

#include <vector>

// A crowd over one grid tile of cols x rows unit cells at the origin (agent type 0), with room 4, a
// 4096-node search budget and the given iteration budget.
struct CrowdTestWorld
{
    NavMesh mesh;
    std::vector<uint8_t> tile;
    NavMeshPolyRef tileRef = 0;
    CrowdManager crowd;

    CrowdTestWorld(int cols, int rows, int32_t iterations = 100, int32_t nodeBudget = 4096)
        : tile(MakeGridTile(0, 0, cols, rows, 1, 0, true))
    {
        AddSurface(tile, 0, tileRef);
        crowd.Initialize(4);
        crowd.SetPathfindingIterationsPerUpdate(iterations);
        crowd.InitQueries(&mesh, nullptr, nodeBudget);
    }
    void AddSurface(std::vector<uint8_t>& blob, int32_t agentType, NavMeshPolyRef& ref)
    {
        NavMeshBuildSettings settings;
        settings.cellSize = 0.25f;
        settings.tileSize = 4000; // one tile of 1000 units
        settings.agentTypeID = agentType;
        const int32_t surface = mesh.AddSurface(1, settings, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
        mesh.AddTile(blob.data(), int32_t(blob.size()), 0, surface, &ref);
    }
    CrowdHandle Add(const Vector3f& at, float speed = 3.5f)
    {
        CrowdAgentParams params;
        params.maxSpeed = speed;
        params.maxAcceleration = 1000.0f;
        params.flags = kCrowdAutoTraverseLinks | kCrowdAutoBraking | kCrowdAutoRepath;
        return crowd.AddAgent(at, 0xFFFFFFFFu, 0, params);
    }
    // Updates until the agent stands without a path, at most maxUpdates; the number of updates run.
    int RunUntilIdle(CrowdHandle agent, float dt, int maxUpdates)
    {
        for (int update = 1; update <= maxUpdates; ++update)
        {
            crowd.UpdateCrowd(dt);
            if (!crowd.AgentHasPath(agent) && crowd.GetAgent(agent)->requestState == 0)
                return update;
        }
        return -1;
    }
};
