#include "Game/AI/Unit.h"
#include "Game/World/EncounterManager.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/World/TurnToken.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

// The player's side of an encounter test: it ends each turn it is given on the next frame, so that the
// turn's start is logged before the next unit's.
class TurnEndingLeader : public Marrowtide::Unit
{
    PLIMO_CLASS(TurnEndingLeader, Marrowtide::Unit)
public:
    void TakeTurn(brenic::Ref<Marrowtide::TurnToken> token) override
    {
        held = token;
        Invoke(brenic::Strings::FromUtf8("FinishTurn"), 0.0f);
    }

private:
    void FinishTurn() { held->EndTurn(); }

    brenic::Ref<Marrowtide::TurnToken> held;
    friend struct brenic::Describe<TurnEndingLeader>;
};

PLIMO_DESCRIBE(TurnEndingLeader, kMarrowtideTestsImage, "", "TurnEndingLeader")
{
    d.Field("held", &TurnEndingLeader::held);
    d.Method("FinishTurn", &TurnEndingLeader::FinishTurn);
}
