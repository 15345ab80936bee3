#pragma once

#include "Game/AI/NpcBehaviour.h"

// A person who answers with the scene's conversation. A trader is a talker whose conversation offers the
// trade among its options; guards, quest givers and others grow their own behaviours beside this one.

namespace Marrowtide
{
class DialogueAsset;

class TalkerBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(TalkerBehaviour, NpcBehaviour)
public:
    // Null while the scene gave it no conversation.
    brenic::Ref<PlimoEngine::Object> GetDialogue(brenic::Ref<SaveData> save) override;
    // A talker never acts in a fight: its turn ends at once, or the battle would wait on it for ever.
    void OnTurn(brenic::Ref<NpcUnit> unit_) override;

    brenic::Ref<DialogueAsset> dialogue;

private:
    // A person placed in the scene, whom no spawner hands over, is led by its own unit through this
    // behaviour.
    void Start();

    friend struct brenic::Describe<TalkerBehaviour>;
};
} // namespace Marrowtide
