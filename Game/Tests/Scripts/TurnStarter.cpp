#include "Game/AI/CombatBehaviour.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"

// Starts one turn of the agent with the given action points once the scene runs: the encounter's turns
// do not start by themselves yet.
class TurnStarter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(TurnStarter, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<Marrowtide::CombatBehaviour> agent;
    int32_t points;

private:
    void Start()
    {
        agent->actionPoints = points;
        agent->Attach();
        agent->Act();
    }
};

PLIMO_DESCRIBE(TurnStarter, kMarrowtideTestsImage, "", "TurnStarter")
{
    d.Field("agent", &TurnStarter::agent, brenic::kFieldPublic)
        .Field("points", &TurnStarter::points, brenic::kFieldPublic);
}
