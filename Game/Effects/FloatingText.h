#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Math/Colors.h"

#include <cstdint>

// A speech line above a character: a text in a colour of its palette on a background as wide as the
// text, fading along its curve for some seconds while it keeps facing the camera.

namespace Marrowtide
{
class NineSliceMesh;
class TextLabel;

class FloatingText : public GameBehaviour
{
    PLIMO_CLASS(FloatingText, GameBehaviour)
public:
    // A colour index outside the palette raises IndexOutOfRangeException; an empty text hides the line
    // and keeps the previous timing.
    void Show(brenic::Ref<System::String> text, int32_t colorIndex, float seconds);
    // The label's and the background's.
    void SetAlpha(float alpha);

    brenic::Ref<PlimoEngine::AnimationCurve> fadeCurve;
    brenic::Ref<brenic::Array<PlimoEngine::Color>> palette;
    brenic::Ref<TextLabel> label;
    brenic::Ref<NineSliceMesh> background;
    PlimoEngine::Vector3 facingEuler;
    float duration;
    float remaining;

private:
    void Update();
    // Lets go of its curve as it goes, which its native data goes with.
    void OnDestroy();

    friend struct brenic::Describe<FloatingText>;
};
} // namespace Marrowtide
