/*
 * Keeps one text and presents it on whichever outputs exist, a label, a speech line or both.
 * SetText updates the stored text and the label at once, while the speech line speaks when Show is
 * called.
 */
#include "Game/Interface/SpeechPanel.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Effects/FloatingText.h"
#include "Game/Interface/TextLabel.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void SpeechPanel::SetText(Ref<System::String> text_)
{
    text = text_;
    if (Exists(label))
        label->set_Text(text);
}

void SpeechPanel::Show(Ref<Character> listener_)
{
    listener = listener_;
    // Needed again here because text is public and can be assigned without SetText.
    if (Exists(label))
        label->set_Text(text);
    // A null text starts no speech line, though the panel is still activated.
    if (Exists(line) && text)
        line->Show(text, 0, lineSeconds);
    get_gameObject()->SetActive(true);
}
} // namespace Marrowtide

using Marrowtide::SpeechPanel;
PLIMO_DESCRIBE(SpeechPanel, kMarrowtideImage, "", "SpeechPanel")
{
    d.Field("label", &SpeechPanel::label, brenic::kFieldPublic)
        .Field("text", &SpeechPanel::text, brenic::kFieldPublic)
        .Field("line", &SpeechPanel::line, brenic::kFieldPublic)
        .Field("lineSeconds", &SpeechPanel::lineSeconds, brenic::kFieldPublic)
        .Field("listener", &SpeechPanel::listener);
    d.Method("SetText", &SpeechPanel::SetText);
    d.Method("Show", &SpeechPanel::Show);
}
