#pragma once

#include "Game/Characters/Character.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// A line a talking character says, shown to the one listening: on a label, or on the speaker's speech line.

namespace Marrowtide
{
class FloatingText;
class TextLabel;

class SpeechPanel : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(SpeechPanel, PlimoEngine::MonoBehaviour)
public:
    void SetText(brenic::Ref<System::String> text_);
    // Shows the panel with its text and remembers who it is shown to.
    void Show(brenic::Ref<Character> listener_);
    brenic::Ref<Character> get_Listener() { return listener; }

    brenic::Ref<TextLabel> label;
    // A speaker in the world says the text on his speech line instead, for lineSeconds.
    brenic::Ref<FloatingText> line;
    float lineSeconds;
    // What the panel says; Show puts a text assigned here on the label too.
    brenic::Ref<System::String> text;

private:
    brenic::Ref<Character> listener;

    friend struct brenic::Describe<SpeechPanel>;
};
} // namespace Marrowtide
