#pragma once

#include "Game/Characters/ColorMarker.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

// Shows whether an actor is friendly or hostile by one of two colours on its marker, and can hold its game
// object at a fixed world rotation while the character under it turns.

namespace Marrowtide
{
class StatusIndicator : public GameBehaviour
{
    PLIMO_CLASS(StatusIndicator, GameBehaviour)
public:
    using ColorHandler = System::Action<brenic::Ref<StatusIndicator>, PlimoEngine::Color>;

    void add_ColorChanged(brenic::Ref<ColorHandler> handler);
    void remove_ColorChanged(brenic::Ref<ColorHandler> handler);
    void SetColor(PlimoEngine::Color value);
    void ShowNormal() { SetColor(normalColor); }
    void ShowAlert() { SetColor(alertColor); }
    // The setter only stores: the marker shows what SetColor gives it.
    PlimoEngine::Color get_color() { return color; }
    void set_color(PlimoEngine::Color value) { color = value; }

private:
    void Start();
    void LateUpdate();

    brenic::Ref<ColorHandler> ColorChanged;

public:
    brenic::Ref<ColorMarker> target;
    bool applyOnStart;
    PlimoEngine::Color normalColor;
    PlimoEngine::Color alertColor;
    bool fixRotationOnStart;
    bool keepRotation;
    PlimoEngine::Vector3 fixedEuler;

private:
    PlimoEngine::Quaternion fixedRotation;
    PlimoEngine::Color color;

    friend struct brenic::Describe<StatusIndicator>;
};
} // namespace Marrowtide
