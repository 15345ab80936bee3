/*
 * Checks how path queries and link handles follow changes to a navigation surface, in three
 * consecutive updates. The first queries the untouched surface, then moves it and the link; the
 * second queries the old and new places and disables the surface; the third queries once more and
 * quits. Each change is made at the end of one update and its effect read in the next, so the
 * order inside each branch matters.
 */
#include "Game/Navigation/NavMeshLink.h"
#include "Game/Navigation/NavMeshSurface.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;
namespace AI = PlimoEngine::AI;
using Marrowtide::Navigation::NavMeshLink;
using Marrowtide::Navigation::NavMeshSurface;

// Asks for paths across the scene's ground surface frame by frame while it moves the surface and the
// link and at last disables the surface; each answer goes to the log.
class NavigationProbe : public PE::MonoBehaviour
{
    PLIMO_CLASS(NavigationProbe, PE::MonoBehaviour)
public:
    Ref<NavMeshSurface> surface;
    Ref<NavMeshLink> link;

private:
    // A path two units either side of the point along x.
    void LogPath(const char* label, float x)
    {
        Ref<AI::NavMeshPath> path = brenic::New<AI::NavMeshPath>();
        // For x = 1000 the path runs from 998 to 1002, at height 0.5 and z = 0. The area mask -1
        // has all its bits set, so no area is left out.
        const bool found = AI::NavMesh::CalculatePath(PE::Vector3::New(x - 2, 0.5f, 0),
                                                      PE::Vector3::New(x + 2, 0.5f, 0), -1, path);
        // The status is consulted only when a path was found; then whatever is not complete is
        // written as "partial".
        const char* status = !found                                                      ? "none"
                             : path->get_status() == AI::NavMeshPathStatus::PathComplete ? "complete"
                                                                                         : "partial";
        LogLine(std::string("Path ") + label + " at " + FloatText(x) + ": " + status);
    }
    void Update()
    {
        ++frames;
        Ref<PE::Transform> ground = surface->get_transform();
        if (frames == 1)
        {
            LogPath("on the surface", 1000);
            // Held by value, so it still refers to the first link instance when the link component
            // later gives out another handle.
            firstLink = link->get_handle();
            LogLine(std::string("Link valid: ") + (firstLink.get_valid() ? "true" : "false"));
            // Moves the ground 100 units along x, which is why the next update asks at both 1000
            // and 1100.
            ground->set_position(
                PE::Vector3::op_Addition(ground->get_position(), PE::Vector3::New(100, 0, 0)));
            Ref<PE::Transform> plank = link->get_transform();
            // The link is shifted by one unit along z, separately from the ground.
            plank->set_position(PE::Vector3::op_Addition(plank->get_position(), PE::Vector3::New(0, 0, 1)));
        }
        else if (frames == 2)
        {
            LogPath("after the move, old place", 1000);
            LogPath("after the move, new place", 1100);
            // Asks the handle kept from the first update, while the line after it asks the link
            // for its present one; the pair shows whether the move replaced the instance.
            LogLine(std::string("Old link handle valid: ") + (firstLink.get_valid() ? "true" : "false"));
            LogLine(std::string("New link handle valid: ") +
                    (link->get_handle().get_valid() ? "true" : "false"));
            surface->set_enabled(false);
        }
        else if (frames == 3)
        {
            // Asks at the place the surface was moved to, not the one it started from.
            LogPath("after the disable", 1100);
            PE::Application::Quit();
        }
    }

    // Has to start at zero, as the first branch runs when the count reaches 1.
    int32_t frames;
    AI::NavMeshLinkInstance firstLink;
    friend struct brenic::Describe<NavigationProbe>;
};

PLIMO_DESCRIBE(NavigationProbe, kMarrowtideTestsImage, "", "NavigationProbe")
{
    d.Field("surface", &NavigationProbe::surface, brenic::kFieldPublic)
        .Field("link", &NavigationProbe::link, brenic::kFieldPublic)
        .Field("frames", &NavigationProbe::frames)
        .Field("firstLink", &NavigationProbe::firstLink);
}
