/*
 * Describes the text label to the brenic runtime: its private text and the accessor pair.
 */
#include "Game/World/TextLabel.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::TextLabel;
PLIMO_DESCRIBE(TextLabel, kMarrowtideImage, "", "TextLabel")
{
    d.Field("text", &TextLabel::text);
    d.Method("get_Text", &TextLabel::get_Text);
    d.Method("set_Text", &TextLabel::set_Text);
}
