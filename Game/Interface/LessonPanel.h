#pragma once

#include "Game/Interface/UiScreen.h"

// A lesson on the HUD: a title and a text until the player closes it; Closed tells who showed it.

namespace Marrowtide
{
class TextLabel;
class UiButton;

class LessonPanel : public UiScreen
{
    PLIMO_CLASS(LessonPanel, UiScreen)
public:
    void Show(brenic::Ref<System::String> title, brenic::Ref<System::String> text);
    void Close();

    brenic::Ref<TextLabel> titleLabel;
    brenic::Ref<TextLabel> textLabel;
    brenic::Ref<UiButton> closeButton;

private:
    void Start();
    void OnClose(brenic::Ref<System::Object> button);

    friend struct brenic::Describe<LessonPanel>;
};
} // namespace Marrowtide
