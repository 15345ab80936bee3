#pragma once

#include "Game/Interface/UiElement.h"
#include "Managed/PlimoEngine/Math/Colors.h"

// A HUD element that shows a string through the bitmap text of its own object.

namespace Marrowtide
{
class BitmapText;

class TextLabel : public UiElement
{
    PLIMO_CLASS(TextLabel, UiElement)
public:
    // Raises NullReferenceException when the object has no bitmap text.
    brenic::Ref<BitmapText> get_MeshText();
    brenic::Ref<System::String> get_Text();
    void set_Text(brenic::Ref<System::String> value);
    float get_Alpha();
    void set_Alpha(float value);
    PlimoEngine::Color get_Color();
    void set_Color(PlimoEngine::Color value);

private:
    brenic::Ref<BitmapText> meshText;

    friend struct brenic::Describe<TextLabel>;
};
} // namespace Marrowtide
