#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/Effects/QuadSprite.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"

#include <cstdint>

// A status marker above a character that shows one sprite of its icon for a while, fading over its
// curve, held at a fixed world rotation, and then hides.

namespace Marrowtide
{
class IconFlash : public GameBehaviour
{
    PLIMO_CLASS(IconFlash, GameBehaviour)
public:
    void Show(int32_t index);
    void Hide();
    void SetAlpha(float value);
    bool get_Shown() { return shown; }
    int32_t get_SpriteIndex() { return spriteIndex; }
    float get_Alpha() { return alpha; }
    float get_Remaining() { return remaining; }

    PlimoEngine::Vector3 euler;
    brenic::Ref<QuadSprite> icon;
    brenic::Ref<PlimoEngine::AnimationCurve> alphaCurve;
    float duration;

private:
    void Start();
    void Update();
    // Along the curve by the share of the time gone; fully opaque without a curve.
    float AlphaAt(float t);
    void Face();

    PlimoEngine::Quaternion facing;
    float remaining;
    int32_t spriteIndex;
    float alpha;
    bool shown;

    friend struct brenic::Describe<IconFlash>;
};
} // namespace Marrowtide
