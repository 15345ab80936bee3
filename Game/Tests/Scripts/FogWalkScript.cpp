#include "Game/Characters/Character.h"
#include "Game/Flow/SaveData.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/ExploredMap.h"
#include "Game/World/FogOfWar.h"
#include "Game/World/NavMover.h"
#include "Game/World/Occluder.h"
#include "Game/World/OcclusionManager.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Plays the fog scene: hands the walker to the map and the occlusion manager as the save data would,
// walks it to the lurker and writes what changes on the way: the lurker's visibility, the walls'
// see-through states, the overlay's alpha at the walker and at a far corner, and which cells are
// explored before the walk and after it. The map is saved for the next run, which reports it at start.
class FogWalkScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(FogWalkScript, PE::MonoBehaviour)
public:
    Ref<M::Character> walker;
    Ref<M::Combatant> lurker;
    Ref<M::FogOfWar> fog;
    Ref<M::ExploredMap> map;
    Ref<M::OcclusionManager> occlusion;
    Ref<M::Occluder> nearWall;
    Ref<M::Occluder> farWall;

private:
    static std::string Flag(bool value) { return value ? "true" : "false"; }
    std::string Explored()
    {
        return Flag(map->IsExplored(PE::Vector3::New(-1.5f, 0, 0))) + " " +
               Flag(map->IsExplored(PE::Vector3::New(-8, 0, 0))) + " " + Flag(map->IsExplored(PE::Vector3::New(8, 0, 8)));
    }
    // The overlay vertex over the world point, its mesh a unit grid of 21 x 21 around the fog.
    float AlphaAt(PE::Vector3 point)
    {
        const PE::Vector3 offset = PE::Vector3::op_Subtraction(point, fog->get_Position());
        const int32_t i = static_cast<int32_t>(offset.x + 10.5f), j = static_cast<int32_t>(offset.z + 10.5f);
        if (i < 0 || i > 20 || j < 0 || j > 20)
            return -1;
        return (*fog->mesh->get_colors())[i + j * 21].a;
    }
    void Update()
    {
        const float x = walker->get_Position().x;
        if (frame++ == 0)
        {
            LogLine("Start explored " + Explored());
            LogLine("Lurker visible " + Flag(lurker->get_Visible()));
            map->Track(nullptr, walker);
            occlusion->OnPlayerCharacterSet(nullptr, walker);
            auto path = brenic::New<M::NavMover::PointList>();
            path->Add(PE::Vector3::New(-1.5f, 0, 0));
            walker->mover->FollowPath(path);
            seen = lurker->get_Visible();
            return;
        }
        if (lurker->get_Visible() != seen)
        {
            seen = lurker->get_Visible();
            LogLine("Lurker visible " + Flag(seen) + " at " + FloatText(x));
        }
        if (nearWall->get_SeeThrough() != nearSeeThrough)
        {
            nearSeeThrough = nearWall->get_SeeThrough();
            LogLine("Near wall see-through " + Flag(nearSeeThrough) + " at " + FloatText(x));
        }
        if (farWall->get_SeeThrough())
            LogLine("Far wall see-through at " + FloatText(x));
        if (walker->mover->IsMoving())
            return;
        // Arrived: the lurker's answer waits for its next counted frame.
        if (++framesStanding == 12)
        {
            LogLine("Alpha at walker " + FloatText(AlphaAt(walker->get_Position())) + " corner " +
                    FloatText(AlphaAt(PE::Vector3::op_Addition(fog->get_Position(), PE::Vector3::New(10, 0, 10)))));
            LogLine("Arrived explored " + Explored());
            map->Save();
            PE::PlayerPrefs::Save();
            PE::Application::Quit();
        }
    }

    int32_t frame;
    int32_t framesStanding;
    bool seen;
    bool nearSeeThrough;
    friend struct brenic::Describe<FogWalkScript>;
};

PLIMO_DESCRIBE(FogWalkScript, kMarrowtideTestsImage, "", "FogWalkScript")
{
    d.Field("walker", &FogWalkScript::walker, brenic::kFieldPublic)
        .Field("lurker", &FogWalkScript::lurker, brenic::kFieldPublic)
        .Field("fog", &FogWalkScript::fog, brenic::kFieldPublic)
        .Field("map", &FogWalkScript::map, brenic::kFieldPublic)
        .Field("occlusion", &FogWalkScript::occlusion, brenic::kFieldPublic)
        .Field("nearWall", &FogWalkScript::nearWall, brenic::kFieldPublic)
        .Field("farWall", &FogWalkScript::farWall, brenic::kFieldPublic)
        .Field("frame", &FogWalkScript::frame)
        .Field("framesStanding", &FogWalkScript::framesStanding)
        .Field("seen", &FogWalkScript::seen)
        .Field("nearSeeThrough", &FogWalkScript::nearSeeThrough);
}
