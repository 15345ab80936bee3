/*
 * Does all its work in the first Update: it collects the sources below one object, counts the
 * terrains among them, builds and places the data, then samples it at two points. The data must be
 * added before the sampling, which queries the placed navigation and not the build result.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/AI/NavMeshBuilding.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

namespace PlimoPlayerTests
{
namespace AI = PlimoEngine::AI;
namespace PE = PlimoEngine;
using PlimoEngine::Vector3;

// Builds navigation from the sources under the "Terrain" game object in a 12 x 12 square around (0, 42),
// then logs what it collected ("navterrain sources ...") and the navigation heights sampled inside and
// outside that square ("navterrain inside ...", "navterrain outside ..."), and ends the run.
class NavMeshTerrainBuilder : public PE::MonoBehaviour
{
    PLIMO_CLASS(NavMeshTerrainBuilder, PE::MonoBehaviour)
public:
    void Ctor() { built = false; }

private:
    static void LogSample(const char* where, const Vector3& at)
    {
        AI::NavMeshHit hit{};
        // Searches up to 20 units around the point, in areas of every type.
        const bool found = AI::NavMesh::SamplePosition(at, hit, 20.0f, -1);
        const Vector3 p = hit.get_position();
        ConsolePrintf("navterrain %s %s (%.2f %.2f %.2f)\n", where, found ? "hit" : "missed", double(p.x),
                      double(p.y), double(p.z));
    }

    void Update()
    {
        if (built)
            return;
        // Set before the work, so later frames do not build again while the quit is pending.
        built = true;
        brenic::Ref<PE::GameObject> terrain = PE::GameObject::Find(brenic::Strings::FromUtf8("Terrain"));
        auto sources = brenic::New<AI::NavMeshBuilder::SourceList>();
        // Collects by hierarchy, from the terrain's transform down, rather than by a box; the
        // empty markup list leaves every source as it is.
        AI::NavMeshBuilder::CollectSources(terrain->get_transform(), -1,
                                           AI::NavMeshCollectGeometry::RenderMeshes, 0,
                                           brenic::New<AI::NavMeshBuilder::MarkupList>(), sources);
        int32_t terrains = 0;
        // Shape 1 is the one the log line counts as a terrain.
        for (int32_t i = 0; i < sources->get_Count(); ++i)
            terrains += sources->get_Item(i).get_shape() == 1 ? 1 : 0;
        ConsolePrintf("navterrain sources %d terrains %d\n", int(sources->get_Count()), int(terrains));
        // Centre and full size: the build covers x from -6 to 6, y from -10 to 10 and z from 36 to
        // 48.
        brenic::Ref<AI::NavMeshData> data = AI::NavMeshBuilder::BuildNavMeshData(
            AI::NavMesh::GetSettingsByID(0), sources, PE::Bounds::New(Vector3{0, 0, 42}, Vector3{12, 20, 12}),
            Vector3{0, 0, 0}, PE::Quaternion{0, 0, 0, 1});
        AI::NavMesh::AddNavMeshData(data, Vector3{0, 0, 0}, PE::Quaternion{0, 0, 0, 1});
        LogSample("inside", Vector3{1, 10, 43});
        // This point lies 14 units beyond the edge at x = -6. Ground at height 0 there is about
        // 17.2 away (the root of 14² + 10²), within the search radius, so a hit can still be
        // logged, with a position at the edge and not below the point.
        LogSample("outside", Vector3{-20, 10, 43});
        PE::Application::Quit();
    }

    bool built;
    friend struct brenic::Describe<NavMeshTerrainBuilder>;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::NavMeshTerrainBuilder, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "NavMeshTerrainBuilder")
{
    d.Field("built", &PlimoPlayerTests::NavMeshTerrainBuilder::built);
}
