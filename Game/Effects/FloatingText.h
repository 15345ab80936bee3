#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Math/Colors.h"

#include <cstdint>

// A speech line above a character: a text in a colour of its palette, shown for some seconds. So far the
// text, its colour and its timing; the label and background join it with the text popups.

namespace Marrowtide
{
class FloatingText : public GameBehaviour
{
    PLIMO_CLASS(FloatingText, GameBehaviour)
public:
    // A colour index outside the palette raises IndexOutOfRangeException; an empty text hides the line
    // and keeps the previous timing.
    void Show(brenic::Ref<System::String> text, int32_t colorIndex, float seconds);
    brenic::Ref<System::String> get_Text() { return text; }
    PlimoEngine::Color get_Color() { return color; }

    brenic::Ref<brenic::Array<PlimoEngine::Color>> palette;
    float duration;

private:
    void Update();

    float remaining;
    brenic::Ref<System::String> text;
    PlimoEngine::Color color;

    friend struct brenic::Describe<FloatingText>;
};
} // namespace Marrowtide
