#pragma once

#include "Game/AI/NpcBehaviour.h"
#include "Game/Player/DialogueAsset.h"

#include <cstdint>

// People who only stand and talk: one dialogue or the other by the player's standing, or by the
// character's own attitude; and one who is simply held where he is.

namespace Marrowtide
{
class ReputationTalkBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(ReputationTalkBehaviour, NpcBehaviour)
public:
    void Attach(brenic::Ref<NpcUnit> unit_) override;
    // The high dialogue only above the threshold; at it the low one.
    brenic::Ref<PlimoEngine::Object> GetDialogue(brenic::Ref<SaveData> progress) override;

    brenic::Ref<DialogueAsset> highDialogue;
    brenic::Ref<DialogueAsset> lowDialogue;
    int32_t reputationThreshold;
};

class AttitudeTalkBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(AttitudeTalkBehaviour, NpcBehaviour)
public:
    void Attach(brenic::Ref<NpcUnit> unit_) override;
    // The hostile dialogue only at attitude -1.
    brenic::Ref<PlimoEngine::Object> GetDialogue(brenic::Ref<SaveData> progress) override;
    void OnSelected(brenic::Ref<Character> player_) override;

    brenic::Ref<DialogueAsset> hostileDialogue;
    brenic::Ref<DialogueAsset> friendlyDialogue;
};

class HoldBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(HoldBehaviour, NpcBehaviour)
public:
    void Attach(brenic::Ref<NpcUnit> unit_) override;
};

// Keeps the character where it stands and stops it when its unit is paused or made dormant.
class IdleBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(IdleBehaviour, NpcBehaviour)
public:
    void OnPausedChanged(bool paused) override { StopWhen(paused); }
    void OnDormantChanged(bool dormant) override { StopWhen(dormant); }

private:
    void StopWhen(bool flag);
};
} // namespace Marrowtide
