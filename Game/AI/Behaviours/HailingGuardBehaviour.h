#pragma once

#include "Game/AI/NpcBehaviour.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/World/GizmoMarker.h"

#include <cstdint>

// A guard at a post in the activity pose who, while the scene's saved slot value is 1, opens a
// conversation whenever the player comes within reach, until the player has once selected him. Near the
// quiet point the player is left alone; the guard never starts a fight.

namespace PlimoEngine
{
class Transform;
}

namespace Marrowtide
{
class HailingGuardBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(HailingGuardBehaviour, NpcBehaviour)
public:
    enum : int32_t
    {
        kStart = 0,
        kWalking = 1,
        kAtPost = 2,
        kWatching = 3,
    };
    // No hail while the player is this near the quiet point.
    static constexpr float kQuietRadius = 0.5f;
    static constexpr int32_t kHailingSlotValue = 1;

    void Attach(brenic::Ref<NpcUnit> unit_) override;
    void Detach(brenic::Ref<NpcUnit> unit_) override;
    brenic::Ref<PlimoEngine::Object> GetDialogue(brenic::Ref<SaveData>) override { return dialogue; }
    void OnSelected(brenic::Ref<Character> player_) override;
    void OnPausedChanged(bool paused) override;
    void OnDormantChanged(bool dormant) override;
    void OnDialogueOpened(brenic::Ref<Character> player_) override;
    void Tick(float elapsed) override;

    brenic::Ref<DialogueAsset> dialogue;
    brenic::Ref<GizmoMarker> post;
    brenic::Ref<PlimoEngine::Transform> quietPoint;
    int32_t state;
    PlimoEngine::Vector3 watchedPoint;
    int32_t previousState;
    bool hailing;
    bool approached;

private:
    void TakePost();
    void LeavePose();
    void Watch(PlimoEngine::Vector3 point);
    void Greet();
    bool AtPost();

    friend struct brenic::Describe<HailingGuardBehaviour>;
};
} // namespace Marrowtide
