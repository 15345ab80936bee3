#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <cmath>

namespace PlimoPlayerTests
{
namespace AI = PlimoEngine::AI;
using PlimoEngine::Vector3;

namespace
{
// Walkers of the run that have arrived; the last of `walkers` to arrive ends the run.
int s_Arrived = 0;
} // namespace

// Sends the NavMeshAgent of its game object to (x, y, z) at its first frame and reports, as "walker ..."
// lines: the path status while walking (once), the frame and place of its arrival (the first frame within
// 0.1 of the destination without a path), and hasPath a frame later.
class NavigationAgentWalker : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(NavigationAgentWalker, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        label = 0;
        walkers = 1;
        x = y = z = 0;
        frames = 0;
        state = 0;
    }
    int32_t label;
    int32_t walkers;
    float x, y, z;

private:
    brenic::Ref<AI::NavMeshAgent> Agent() { return GetComponent<AI::NavMeshAgent>(); }

    void Start()
    {
        const bool accepted = Agent()->SetDestination(Vector3{x, y, z});
        ConsolePrintf("walker %d destination accepted: %s\n", int(label), accepted ? "true" : "false");
    }
    void Update()
    {
        ++frames;
        if (state == 3)
            return;
        brenic::Ref<AI::NavMeshAgent> agent = Agent();
        const Vector3 at = get_transform()->get_position();
        const float dx = at.x - x, dy = at.y - y, dz = at.z - z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (state == 0 && agent->get_hasPath())
        {
            brenic::Ref<AI::NavMeshPath> path = agent->get_path();
            ConsolePrintf("walker %d walking: path %s\n", int(label),
                          path->get_status() == AI::NavMeshPathStatus::PathComplete ? "complete"
                                                                                    : "not complete");
            state = 1;
        }
        if (state == 1 && distance < 0.1f && !agent->get_hasPath())
        {
            state = 2;
            ConsolePrintf("walker %d arrived at frame %d at (%.2f %.2f %.2f)\n", int(label), int(frames),
                          double(at.x), double(at.y), double(at.z));
            return;
        }
        if (state != 2)
            return;
        state = 3;
        ConsolePrintf("walker %d after arrival: hasPath %s\n", int(label),
                      agent->get_hasPath() ? "true" : "false");
        if (++s_Arrived == walkers)
            PlimoEngine::Application::Quit();
    }
    int32_t frames;
    int32_t state;
    friend struct brenic::Describe<NavigationAgentWalker>;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::NavigationAgentWalker, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "NavigationAgentWalker")
{
    using W = PlimoPlayerTests::NavigationAgentWalker;
    d.Field("label", &W::label, brenic::kFieldPublic);
    d.Field("walkers", &W::walkers, brenic::kFieldPublic);
    d.Field("x", &W::x, brenic::kFieldPublic);
    d.Field("y", &W::y, brenic::kFieldPublic);
    d.Field("z", &W::z, brenic::kFieldPublic);
    d.Field("frames", &W::frames);
    d.Field("state", &W::state);
}
