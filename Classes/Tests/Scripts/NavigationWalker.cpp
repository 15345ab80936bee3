/*
 * Runs one fixed sequence of navigation calls in Start and prints each result, so the outcome can
 * be read from the log alone. LogPath and LogSample keep nothing between calls: they query
 * whatever data and links are placed at that moment, so the two paths can differ only because of
 * what Start adds between them. The data therefore has to be placed before the first query, and it
 * stays placed until the last one is done.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/AI/NavMeshBuilding.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <cmath>

namespace PlimoPlayerTests
{
namespace AI = PlimoEngine::AI;
using PlimoEngine::Vector3;

// Places the scene's navigation data, then asks for a path from one arm of its U to the other, adds a
// link across the U's mouth and asks again, samples positions above the mesh, and ends the run. Each
// answer goes to the log as a "nav ..." line.
class NavigationWalker : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(NavigationWalker, PlimoEngine::MonoBehaviour)
public:
    // Nothing in this class assigns it, so it has to be filled through its described field before
    // Start places it.
    brenic::Ref<AI::NavMeshData> data;

private:
    // Both ends are fixed and lie 6 units apart along x, so a length well above 6 shows that the
    // path took a detour.
    static void LogPath(const char* name)
    {
        brenic::Ref<AI::NavMeshPath> path = brenic::New<AI::NavMeshPath>();
        if (!AI::NavMesh::CalculatePath(Vector3{1, 0, 7}, Vector3{7, 0, 7}, -1, path))
        {
            // Without a path there are no corners to measure, so the line ends here.
            ConsolePrintf("nav %s: none\n", name);
            return;
        }
        const char* status =
            path->get_status() == AI::NavMeshPathStatus::PathComplete ? "complete" : "not complete";
        brenic::Ref<brenic::Array<Vector3>> corners = path->get_corners();
        float length = 0;
        // Sums the straight pieces between neighbouring corners, starting at 1 because each step
        // looks back one. Corners (0, 0, 0), (3, 0, 4), (3, 0, 6) give 5 + 2 = 7; fewer than two
        // corners leave 0.
        for (int32_t i = 1; i < corners->GetLength(); ++i)
        {
            const Vector3 a = corners->Data()[i - 1], b = corners->Data()[i];
            length +=
                std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        }
        ConsolePrintf("nav %s: %s, length %.2f, corners", name, status, double(length));
        for (int32_t i = 0; i < corners->GetLength(); ++i)
            ConsolePrintf(" (%.2f %.2f %.2f)", double(corners->Data()[i].x), double(corners->Data()[i].y),
                          double(corners->Data()[i].z));
        ConsolePrintf("\n");
    }
    // The search reaches 2 units, so over a surface at y 0 a height of 1.5 is within reach and 2.5
    // is not.
    static void LogSample(float height)
    {
        // Zeroed first because the distance is printed on a miss too.
        AI::NavMeshHit hit{};
        const bool found = AI::NavMesh::SamplePosition(Vector3{1, height, 1}, hit, 2.0f, -1);
        ConsolePrintf("nav sample %.1f above: %s distance %.2f\n", double(height), found ? "hit" : "miss",
                      double(hit.m_Distance));
    }
    void Start()
    {
        const AI::NavMeshDataInstance placed =
            AI::NavMesh::AddNavMeshData(data, Vector3{0, 0, 0}, PlimoEngine::Quaternion{0, 0, 0, 1});
        ConsolePrintf("nav data placed: %s\n", placed.get_valid() ? "true" : "false");
        LogPath("around");
        AI::NavMeshLinkData across{};
        across.set_startPosition(Vector3{1.5f, 0, 7.5f});
        across.set_endPosition(Vector3{6.5f, 0, 7.5f});
        across.set_costModifier(-1);
        across.set_bidirectional(true);
        const AI::NavMeshLinkInstance link =
            AI::NavMesh::AddLink(across, Vector3{0, 0, 0}, PlimoEngine::Quaternion{0, 0, 0, 1});
        ConsolePrintf("nav link placed: %s\n", link.get_valid() ? "true" : "false");
        LogPath("across");
        LogSample(1.5f);
        LogSample(2.5f);
        // Both handles are locals of this method, so link and data are taken out here, the link
        // before the data it was added to.
        link.Remove();
        placed.Remove();
        PlimoEngine::Application::Quit();
    }
    friend struct brenic::Describe<NavigationWalker>;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::NavigationWalker, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "NavigationWalker")
{
    d.Field("data", &PlimoPlayerTests::NavigationWalker::data, brenic::kFieldPublic);
}
