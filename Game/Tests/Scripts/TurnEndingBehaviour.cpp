#include "Game/AI/NpcBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/World/EncounterManager.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

// A person's behaviour for encounter tests: hostile or not as the scene says; it ends each battle turn a
// tenth of a second after it began, as the game paces its turns.
class TurnEndingBehaviour : public Marrowtide::NpcBehaviour
{
    PLIMO_CLASS(TurnEndingBehaviour, Marrowtide::NpcBehaviour)
public:
    void OnTurn(brenic::Ref<Marrowtide::NpcUnit>) override
    {
        Invoke(brenic::Strings::FromUtf8("FinishTurn"), 0.1f);
    }
    bool IsHostile() override { return hostile; }

    bool hostile;

private:
    void FinishTurn() { unit->EndTurn(); }

    friend struct brenic::Describe<TurnEndingBehaviour>;
};

PLIMO_DESCRIBE(TurnEndingBehaviour, kMarrowtideTestsImage, "", "TurnEndingBehaviour")
{
    d.Field("hostile", &TurnEndingBehaviour::hostile, brenic::kFieldPublic);
    d.Method("FinishTurn", &TurnEndingBehaviour::FinishTurn);
}
