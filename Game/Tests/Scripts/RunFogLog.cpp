#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/FogOfWar.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>
#include <cstdio>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// What the run's fog shows of the raider: each time his body is shown or hidden, how far the warden
// stands from him and whether the fog counts his place as revealed.
class RunFogLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(RunFogLog, PE::MonoBehaviour)
public:
    Ref<M::PlayerUnit> player;
    Ref<M::NpcCharacter> raider;
    Ref<PE::Renderer> raiderBody;

private:
    void Update()
    {
        Ref<M::PlayerCharacter> warden = player->get_Character();
        // After the concealment's first look, which comes within its first ten frames.
        if (!Exists(warden) || ++frames < 12)
            return;
        const bool shown = raiderBody->get_enabled();
        if (logged && shown == wasShown)
            return;
        logged = true;
        wasShown = shown;
        const PE::Vector3 a = warden->get_Position(), b = raider->get_Position();
        Ref<M::FogOfWar> fog = M::FogOfWar::get_Instance();
        char line[128];
        std::snprintf(line, sizeof line, "Raider %s, the warden %.1f away, his place %s", shown ? "shown" : "hidden",
                      std::hypot(a.x - b.x, a.z - b.z), Exists(fog) && fog->IsInsideAny(b) ? "revealed" : "under the fog");
        LogLine(line);
    }

    int32_t frames;
    bool logged;
    bool wasShown;

    friend struct brenic::Describe<RunFogLog>;
};

PLIMO_DESCRIBE(RunFogLog, kMarrowtideTestsImage, "", "RunFogLog")
{
    d.Field("player", &RunFogLog::player, brenic::kFieldPublic)
        .Field("raider", &RunFogLog::raider, brenic::kFieldPublic)
        .Field("raiderBody", &RunFogLog::raiderBody, brenic::kFieldPublic)
        .Field("frames", &RunFogLog::frames)
        .Field("logged", &RunFogLog::logged)
        .Field("wasShown", &RunFogLog::wasShown);
    d.Method("Update", &RunFogLog::Update);
}
