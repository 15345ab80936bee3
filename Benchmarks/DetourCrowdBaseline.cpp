/*
 * Runs DetourCrowd over a flat 32 by 32 grid of unit squares. Building the scene feeds the grid to
 * Detour's mesh builder and sets up the mesh, the query and the crowd, but places no agents.
 * Restart does that, sending each one to its goal, so it has to come before Update for anything to
 * move. The outer class owns the scene and forwards to it.
 */
#include "Benchmarks/DetourCrowdBaseline.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <cstdio>
#include <vector>

// The same polygons as one Detour tile: vertices quantised by cell size 0.25, each cell's edges in the
// same order, its neighbours across them.
struct DetourCrowdBaseline::Scene
{
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtCrowd* crowd = dtAllocCrowd();
    dtQueryFilter filter;
    std::vector<int> agents;

    Scene()
    {
        const int n = kCrowdCells;
        std::vector<unsigned short> vertices;
        for (int x = 0; x <= n; ++x)
            for (int z = 0; z <= n; ++z)
                vertices.insert(vertices.end(),
                                {static_cast<unsigned short>(4 * x), 0, static_cast<unsigned short>(4 * z)});
        // The loop above adds vertices with z running fastest, so the index is x * 33 + z: corner
        // (1, 2) is 35.
        const auto vertex = [n](int x, int z) { return static_cast<unsigned short>(x * (n + 1) + z); };
        const auto cell = [n](int x, int z)
        {
            // Detour reads 0xffff as a border edge with no neighbour. Cell (1, 2) is polygon 34,
            // which has to match the order in which the polygons are added below.
            return x < 0 || z < 0 || x >= n || z >= n ? static_cast<unsigned short>(0xffff)
                                                      : static_cast<unsigned short>(x * n + z);
        };
        std::vector<unsigned short> polygons;
        // Detour's default filter rejects polygons whose flags are 0, so each one gets a bit set.
        std::vector<unsigned short> flags(size_t(n * n), 1);
        std::vector<unsigned char> areas(size_t(n * n), 0);
        // Eight values a polygon, twice nvp: four corners, then the neighbour across the edge from
        // each corner to the next. The first edge joins (x, z) to (x, z + 1), so its neighbour is
        // the cell at x - 1.
        for (int x = 0; x < n; ++x)
            for (int z = 0; z < n; ++z)
                polygons.insert(polygons.end(),
                                {vertex(x, z), vertex(x, z + 1), vertex(x + 1, z + 1), vertex(x + 1, z),
                                 cell(x - 1, z), cell(x, z + 1), cell(x + 1, z), cell(x, z - 1)});
        dtNavMeshCreateParams params = {};
        params.verts = vertices.data();
        params.vertCount = (n + 1) * (n + 1);
        params.polys = polygons.data();
        params.polyFlags = flags.data();
        params.polyAreas = areas.data();
        params.polyCount = n * n;
        params.nvp = 4;
        params.walkableHeight = 2.0f;
        params.walkableRadius = 0.5f;
        params.walkableClimb = 0.9f;
        params.bmin[0] = params.bmin[1] = params.bmin[2] = 0.0f;
        params.bmax[0] = params.bmax[2] = float(n);
        params.bmax[1] = 1.0f;
        params.cs = 0.25f;
        params.ch = 0.2f;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        // The query and the crowd need an initialised mesh, hence this order, and the chain stops
        // at the first failure. DT_TILE_FREE_DATA hands the built data to the mesh, which then
        // frees it.
        if (!dtCreateNavMeshData(&params, &data, &size) ||
            dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA)) ||
            dtStatusFailed(query->init(mesh, 4096)) || !crowd->init(kCrowdAgents, 0.5f, mesh))
            std::fprintf(stderr, "the Detour baseline could not be built\n");
        // The engine's avoidance set 4 with its prediction time of 2 s.
        dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
        // Fields not set here keep the defaults that crowd->init filled in, so this has to follow
        // it. Slot 0 is the one the agents select through obstacleAvoidanceType.
        avoidance.velBias = 0.7f;
        avoidance.weightDesVel = 0.2f;
        avoidance.weightCurVel = 0.1f;
        avoidance.weightSide = 0.0f;
        avoidance.weightToi = 2.0f;
        avoidance.horizTime = 2.0f;
        avoidance.adaptiveDivs = 7;
        avoidance.adaptiveRings = 3;
        avoidance.adaptiveDepth = 3;
        crowd->setObstacleAvoidanceParams(0, &avoidance);
    }
    ~Scene()
    {
        // The crowd and the query both refer to the mesh, so it goes last.
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    void Restart()
    {
        // The crowd has room for kCrowdAgents only, so the old agents have to give up their slots
        // before the same number is added again.
        for (int agent : agents)
            crowd->removeAgent(agent);
        agents.clear();
        dtCrowdAgentParams params = {};
        params.radius = 0.5f;
        params.height = 2.0f;
        params.maxAcceleration = 8.0f;
        params.maxSpeed = 3.5f;
        params.collisionQueryRange = 0.5f + 3.5f * 2.0f;
        params.pathOptimizationRange = 15.0f;
        params.separationWeight = 0.7f;
        params.updateFlags = DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS |
                             DT_CROWD_OPTIMIZE_TOPO;
        params.obstacleAvoidanceType = 0;
        const float extents[3] = {10.0f, 7.5f, 10.0f};
        for (int i = 0; i < kCrowdAgents; ++i)
        {
            float x, z, toX;
            // Agent 13 is in row 1, column 3: it starts at x = 26.8, z = 2.5 and walks to x = 5.2.
            CrowdStartAndGoal(i, x, z, toX);
            const float start[3] = {x, 0.0f, z};
            const float goal[3] = {toX, 0.0f, z};
            const int agent = crowd->addAgent(start, &params);
            dtPolyRef ref = 0;
            float nearest[3];
            query->findNearestPoly(goal, extents, &filter, &ref, nearest);
            crowd->requestMoveTarget(agent, ref, nearest);
            agents.push_back(agent);
        }
    }
};

DetourCrowdBaseline::DetourCrowdBaseline() : m_Scene(new Scene)
{
}

DetourCrowdBaseline::~DetourCrowdBaseline()
{
    delete m_Scene;
}

void DetourCrowdBaseline::Restart()
{
    m_Scene->Restart();
}

void DetourCrowdBaseline::Update(float deltaTime)
{
    m_Scene->crowd->update(deltaTime, nullptr);
}
