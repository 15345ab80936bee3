#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"

#include <cstdint>

// Number readouts of unit panels and brackets: a pair of counts, one rounded value, a percentage whose
// follower keeps to the label's left edge, and a readout that shows another element.

namespace Marrowtide
{
class TextLabel;
class UiElement;

class ValuePairReadout : public GameBehaviour
{
    PLIMO_CLASS(ValuePairReadout, GameBehaviour)
public:
    void SetValues(int32_t a, int32_t b);

    brenic::Ref<TextLabel> firstLabel;
    brenic::Ref<TextLabel> secondLabel;
};

class ValueReadout : public GameBehaviour
{
    PLIMO_CLASS(ValueReadout, GameBehaviour)
public:
    // Rounded half to even.
    void SetValue(float x);

    brenic::Ref<TextLabel> label;
};

class ForwardReadout : public GameBehaviour
{
    PLIMO_CLASS(ForwardReadout, GameBehaviour)
public:
    void Show();

    brenic::Ref<UiElement> target;
};

class PercentReadout : public GameBehaviour
{
    PLIMO_CLASS(PercentReadout, GameBehaviour)
public:
    // The follower stands the label's measured width to the left, plus its offset.
    void SetFraction(float x);

    brenic::Ref<TextLabel> label;
    brenic::Ref<PlimoEngine::Transform> follower;
    PlimoEngine::Vector3 followerOffset;
};
} // namespace Marrowtide
