#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/Effects/QuadSprite.h"
#include "Game/Interface/CountDisplay.h"
#include "Game/Interface/TextBubble.h"
#include "Managed/PlimoEngine/Core/GameObject.h"

// The frame around the unit or object under the finger: four tinted corners, its name in front, its
// numbers (or an alert sign) behind, following the target until it is gone or removed.

namespace Marrowtide
{
class TargetBracket : public GameBehaviour
{
    PLIMO_CLASS(TargetBracket, GameBehaviour)
public:
    void Ctor();

    // The numbers: a alone when b is below 1, else both.
    void ShowHostile(brenic::Ref<GameBehaviour> shown, brenic::Ref<System::String> label, int32_t a, int32_t b,
                     PlimoEngine::Vector3 shownOffset, PlimoEngine::Vector2 size, PlimoEngine::Color color);
    // No numbers; the alert sign when flagged.
    void ShowNeutral(brenic::Ref<GameBehaviour> shown, brenic::Ref<System::String> label, bool flag,
                     PlimoEngine::Vector3 shownOffset, PlimoEngine::Vector2 size, PlimoEngine::Color color);
    void Hide();
    // Width and depth in the bracket's own axes, never below minSize.
    void Layout(float width, float depth);
    void SetColor(PlimoEngine::Color color);
    brenic::Ref<GameBehaviour> get_Target() { return target; }

    brenic::Ref<QuadSprite> cornerFrontLeft;
    brenic::Ref<QuadSprite> cornerFrontRight;
    brenic::Ref<QuadSprite> cornerBackRight;
    brenic::Ref<QuadSprite> cornerBackLeft;
    brenic::Ref<CountDisplay> valueDisplay;
    brenic::Ref<TextBubble> nameTag;
    brenic::Ref<PlimoEngine::GameObject> alertIcon;
    float minSize;
    float backInset;
    float frontGap;

private:
    void LateUpdate();
    void Frame(brenic::Ref<GameBehaviour> shown, brenic::Ref<System::String> label, PlimoEngine::Vector3 shownOffset,
               PlimoEngine::Vector2 size, PlimoEngine::Color color);
    void Open();
    // A combatant that has died; other objects never are.
    static bool IsRemoved(brenic::Ref<GameBehaviour> shown);

    brenic::Ref<GameBehaviour> target;
    PlimoEngine::Vector3 offset;

    friend struct brenic::Describe<TargetBracket>;
};
} // namespace Marrowtide
