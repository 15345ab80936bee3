#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Tests/Scripts/LoggedCombatBehaviour.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"

// Starts one turn of the agent with the given action points once the scene runs, against the scene's
// player character: it stands in for the encounter, giving the agent's character a unit and making the
// agent its behaviour.
class TurnStarter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(TurnStarter, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<LoggedCombatBehaviour> agent;
    int32_t points;

private:
    void Start()
    {
        brenic::Ref<PlimoEngine::GameObject> owner = agent->get_gameObject();
        brenic::Ref<Marrowtide::NpcUnit> unit = owner->AddComponent<Marrowtide::NpcUnit>();
        unit->character = owner->GetComponent<Marrowtide::NpcCharacter>();
        agent->Face(PlimoEngine::Object::FindObjectOfType<Marrowtide::PlayerCharacter>());
        unit->SetBehaviour(agent);
        agent->actionPoints = points;
        agent->Act();
    }
};

PLIMO_DESCRIBE(TurnStarter, kMarrowtideTestsImage, "", "TurnStarter")
{
    d.Field("agent", &TurnStarter::agent, brenic::kFieldPublic)
        .Field("points", &TurnStarter::points, brenic::kFieldPublic);
}
