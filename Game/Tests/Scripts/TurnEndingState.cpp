#include "Game/AI/CreatureBehaviour.h"
#include "Game/AI/StateUnit.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

// A creature's state for encounter tests: it writes when its unit falls dormant or wakes, and ends each
// battle turn a tenth of a second after it began.
class TurnEndingState : public Marrowtide::CreatureBehaviour
{
    PLIMO_CLASS(TurnEndingState, Marrowtide::CreatureBehaviour)
public:
    void OnTurn(brenic::Ref<Marrowtide::StateUnit>) override
    {
        Invoke(brenic::Strings::FromUtf8("FinishTurn"), 0.1f);
    }
    void OnDormantChanged(bool dormant) override
    {
        LogLine(std::string("Dormant ") + brenic::Strings::ToUtf8(unit->get_name()).c_str() + " " +
                (dormant ? "true" : "false"));
    }

private:
    void FinishTurn() { unit->EndTurn(); }

    friend struct brenic::Describe<TurnEndingState>;
};

PLIMO_DESCRIBE(TurnEndingState, kMarrowtideTestsImage, "", "TurnEndingState")
{
    d.Method("FinishTurn", &TurnEndingState::FinishTurn);
}
