#pragma once

#include "Game/Interface/UiElement.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"

#include <cstdint>

// A unit's panel: two counts and a status line that hides itself for an empty text.

namespace Marrowtide
{
class TextLabel;
class UiCaptionedIcon;

class UnitPanel : public UiElement
{
    PLIMO_CLASS(UnitPanel, UiElement)
public:
    void SetFirstCount(int32_t count);
    void SetSecondCount(int32_t count);
    void SetStatus(brenic::Ref<System::String> text);
    // The icon first, then the text as above.
    void SetStatus(brenic::Ref<PlimoEngine::Texture> icon, brenic::Ref<System::String> text);

    brenic::Ref<TextLabel> firstCount;
    brenic::Ref<TextLabel> secondCount;
    brenic::Ref<UiCaptionedIcon> statusLine;
};
} // namespace Marrowtide
