#include "Game/Interface/Screens/InfoLine.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiVisualParts.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void InfoLine::SetShown(bool shown)
{
    UiElement::SetShown(shown);
    ShowPart(label, shown && !empty);
    ShowPart(icon, shown && !empty);
}

void InfoLine::SetEmpty(bool value)
{
    empty = value;
    ShowPart(label, false);
    ShowPart(icon, false);
}

void InfoLine::SetText(Ref<System::String> text)
{
    label->set_Text(text);
}

void InfoLine::SetText(Ref<System::String> text, PE::Color color)
{
    label->set_Color(color);
    label->set_Text(text);
}

void InfoLine::OnDrawGizmos()
{
    if (!IsShown())
        return;
    PE::Gizmos::set_color(PE::Color::get_blue());
    PE::Gizmos::DrawWireCube(GetPosition(), PE::Vector3::New(width, height, 0.0f));
}
} // namespace Marrowtide

using Marrowtide::InfoLine;
PLIMO_DESCRIBE(InfoLine, kMarrowtideImage, "", "InfoLine")
{
    d.Field("label", &InfoLine::label, brenic::kFieldPublic)
        .Field("icon", &InfoLine::icon, brenic::kFieldPublic)
        .Field("empty", &InfoLine::empty, brenic::kFieldPublic)
        .Field("width", &InfoLine::width, brenic::kFieldPublic)
        .Field("height", &InfoLine::height, brenic::kFieldPublic);
    d.Method("SetEmpty", &InfoLine::SetEmpty);
    d.Method("OnDrawGizmos", &InfoLine::OnDrawGizmos);
}
