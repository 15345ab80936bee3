#include "Game/AI/ActivityZone.h"
#include "Game/AI/Behaviours/GuardPostBehaviour.h"
#include "Game/AI/Behaviours/PatrolBehaviour.h"
#include "Game/AI/Behaviours/ZoneBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/SaveData.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/PatrolRoute.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Stands in for the scene's spawner: binds the traveller to the saved progress, hands the guard, the
// watchman and the worker to their units' behaviours and the worker his zone. It then writes each
// behaviour's state changes, and the route point each wait of the watchman is at, and quits once the
// guard holds his post, the watchman has waited at three points and the worker has worked.
class PeopleLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(PeopleLog, PE::MonoBehaviour)
public:
    // No state is logged yet: the first one of each is a change.
    void Ctor() { guardState = watchmanState = workerState = -1; }

    Ref<M::SaveData> save;
    Ref<M::PlayerCharacter> hero;
    Ref<M::GuardPostBehaviour> guard;
    Ref<M::PatrolBehaviour> watchman;
    Ref<M::ZoneBehaviour> worker;
    Ref<M::ActivityZone> zone;
    Ref<M::PatrolRoute> route;

private:
    static void Start(Ref<M::NpcBehaviour> behaviour)
    {
        Ref<M::NpcUnit> unit = behaviour->GetComponent<M::NpcUnit>();
        unit->character->SetController(unit);
        unit->SwitchBehaviour(1);
    }
    // Logs a change of the state and answers it.
    static int32_t Follow(const char* name, int32_t state, int32_t& last)
    {
        if (state != last)
            LogLine(std::string(name) + " state " + std::to_string(state));
        last = state;
        return state;
    }
    int32_t NearestPoint(PE::Vector3 at)
    {
        int32_t best = -1;
        float bestDistance = 0.0f;
        for (int32_t i = 0; i < route->points->GetLength(); ++i)
        {
            const PE::Vector3 point = PE::Vector3::op_Addition(route->get_Position(), (*route->points)[i]);
            const float distance = PE::Vector3{point.x - at.x, 0.0f, point.z - at.z}.get_magnitude();
            if (best < 0 || distance < bestDistance)
            {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }
    void Update()
    {
        ++frames;
        if (frames == 1)
        {
            save->SetCharacter(hero);
            worker->set_Zone(zone);
            Start(guard);
            Start(watchman);
            Start(worker);
        }
        held |= Follow("Guard", guard->get_State(), guardState) == M::GuardPostBehaviour::kHolding;
        const int32_t was = watchmanState;
        if (Follow("Watchman", watchman->get_State(), watchmanState) == M::PatrolBehaviour::kWaiting &&
            was != M::PatrolBehaviour::kWaiting)
        {
            LogLine("Watchman waits at point " +
                    std::to_string(NearestPoint(watchman->GetComponent<M::NpcCharacter>()->get_Position())));
            ++waits;
        }
        worked |= Follow("Worker", worker->get_State(), workerState) == M::ZoneBehaviour::kWorking;
        if (held && worked && waits >= 3 && !quitting)
        {
            quitting = true;
            LogLine("Everyone went about their business");
            PE::Application::Quit();
        }
    }

    int32_t frames;
    int32_t guardState;
    int32_t watchmanState;
    int32_t workerState;
    int32_t waits;
    bool held;
    bool worked;
    bool quitting;

    friend struct brenic::Describe<PeopleLog>;
};

PLIMO_DESCRIBE(PeopleLog, kMarrowtideTestsImage, "", "PeopleLog")
{
    d.Field("save", &PeopleLog::save, brenic::kFieldPublic)
        .Field("hero", &PeopleLog::hero, brenic::kFieldPublic)
        .Field("guard", &PeopleLog::guard, brenic::kFieldPublic)
        .Field("watchman", &PeopleLog::watchman, brenic::kFieldPublic)
        .Field("worker", &PeopleLog::worker, brenic::kFieldPublic)
        .Field("zone", &PeopleLog::zone, brenic::kFieldPublic)
        .Field("route", &PeopleLog::route, brenic::kFieldPublic)
        .Field("frames", &PeopleLog::frames)
        .Field("guardState", &PeopleLog::guardState)
        .Field("watchmanState", &PeopleLog::watchmanState)
        .Field("workerState", &PeopleLog::workerState)
        .Field("waits", &PeopleLog::waits)
        .Field("held", &PeopleLog::held)
        .Field("worked", &PeopleLog::worked)
        .Field("quitting", &PeopleLog::quitting);
}
