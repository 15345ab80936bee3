#pragma once

#include "Game/Core/GameBehaviour.h"

// A line of interface text. So far the text it was given; its text rendering joins it with the interface.

namespace Marrowtide
{
class TextLabel : public GameBehaviour
{
    PLIMO_CLASS(TextLabel, GameBehaviour)
public:
    brenic::Ref<System::String> get_Text() { return text; }
    void set_Text(brenic::Ref<System::String> value) { text = value; }

private:
    brenic::Ref<System::String> text;

    friend struct brenic::Describe<TextLabel>;
};
} // namespace Marrowtide
