#pragma once

#include "Game/Interface/UiScreen.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// A question with its options: the message background grows with the text, and the option buttons, each
// as wide as its caption, stack upwards right-aligned at the option origin inside a frame sized to them.
// A button with no option is disabled and, while the screen is open, hidden too: it would stand empty
// where the last layout left it.

namespace Marrowtide
{
class BitmapText;
class NineSliceMesh;
class PanelMesh;
class TextLabel;
class UiButton;

class ChoiceScreen : public UiScreen
{
    PLIMO_CLASS(ChoiceScreen, UiScreen)
public:
    using OptionHandler = System::Action<brenic::Ref<ChoiceScreen>, int32_t>;
    using StringList = System::Collections::Generic::List<brenic::Ref<System::String>>;

    void add_OptionChosen(brenic::Ref<OptionHandler> handler);
    void remove_OptionChosen(brenic::Ref<OptionHandler> handler);
    void Show(brenic::Ref<System::String> title, brenic::Ref<System::String> message, brenic::Ref<StringList> options);

    brenic::Ref<OptionHandler> OptionChosen;
    brenic::Ref<TextLabel> titleLabel;
    brenic::Ref<TextLabel> messageLabel;
    brenic::Ref<UiElement> messageAnchor;
    brenic::Ref<NineSliceMesh> messageBackground;
    brenic::Ref<BitmapText> messageText;
    brenic::Ref<NineSliceMesh> frame;
    brenic::Ref<UiElement> frameAnchor;
    // Buttons whose visuals are caption visuals.
    brenic::Ref<brenic::Array<brenic::Ref<UiButton>>> optionButtons;
    // Optional: the options' corner is taken from its size.
    brenic::Ref<PanelMesh> optionAnchor;
    PlimoEngine::Vector3 optionOffset;
    int32_t optionCount;

    void OnOpened() override;

private:
    void Start();
    void ShowOptionButtons();
    void OnOption(brenic::Ref<System::Object> button);
    void OnDrawGizmos();

    friend struct brenic::Describe<ChoiceScreen>;
};
} // namespace Marrowtide
