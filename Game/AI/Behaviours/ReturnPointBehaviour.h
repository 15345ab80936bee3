#pragma once

#include "Game/AI/NpcBehaviour.h"
#include "Game/Player/DialogueAsset.h"

// An actor who walks to a fixed point and leaves play there, or as soon as he is made dormant; a tap
// makes him stop and face the player until the player walks away.

namespace Marrowtide
{
class ReturnPointBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(ReturnPointBehaviour, NpcBehaviour)
public:
    void Attach(brenic::Ref<NpcUnit> unit_) override;
    void Tick(float elapsed) override;
    void OnPausedChanged(bool paused) override;
    void OnDormantChanged(bool dormant) override;
    void OnSelected(brenic::Ref<Character> player_) override;
    brenic::Ref<PlimoEngine::Object> GetDialogue(brenic::Ref<SaveData>) override { return dialogue; }

    bool get_Watching() { return watching; }

    PlimoEngine::Vector3 point;
    brenic::Ref<DialogueAsset> dialogue;
    bool watching;
    PlimoEngine::Vector3 watchedPoint;

    friend struct brenic::Describe<ReturnPointBehaviour>;
};
} // namespace Marrowtide
