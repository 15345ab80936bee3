/*
 * Answers with one fixed dialogue, passes every turn, and at Start lets the character's own unit
 * take control if nobody else has it.
 */
#include "Game/AI/Behaviours/TalkerBehaviour.h"

#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Player/DialogueAsset.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<PE::Object> TalkerBehaviour::GetDialogue(Ref<SaveData>)
{
    return Exists(dialogue) ? Ref<PE::Object>(dialogue) : nullptr;
}

void TalkerBehaviour::OnTurn(Ref<NpcUnit> unit_)
{
    unit_->EndTurn();
}

void TalkerBehaviour::Start()
{
    Ref<NpcUnit> own = GetComponent<NpcUnit>();
    // A character that already has a controller is left to it; taking over here would replace that
    // controller.
    if (!Exists(own) || !Exists(own->character) || own->character->get_Controller())
        return;
    // The unit becomes the controller before its behaviour is switched, so the switch happens on a
    // character it already leads.
    own->character->SetController(Ref<System::Object>(own));
    own->SwitchBehaviour(1);
}
} // namespace Marrowtide

using Marrowtide::TalkerBehaviour;
PLIMO_DESCRIBE(TalkerBehaviour, kMarrowtideImage, "", "TalkerBehaviour")
{
    d.Field("dialogue", &TalkerBehaviour::dialogue, brenic::kFieldPublic);
    d.Method("Start", &TalkerBehaviour::Start);
    d.Method("OnTurn", &TalkerBehaviour::OnTurn);
}
