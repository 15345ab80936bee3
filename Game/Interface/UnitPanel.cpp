/*
 * Hands a unit's two counts and its status to the panel's child elements, turning the counts into
 * text on the way. The children are used without a null check, so each field must be assigned
 * before its setter is called.
 */
#include "Game/Interface/UnitPanel.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiCaptionedIcon.h"
#include "Game/Interface/UiVisualParts.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UnitPanel::SetFirstCount(int32_t count)
{
    firstCount->set_Text(IntegerText(count));
}

void UnitPanel::SetSecondCount(int32_t count)
{
    secondCount->set_Text(IntegerText(count));
}

void UnitPanel::SetStatus(Ref<System::String> text)
{
    // Passes on a text alone, with no icon argument; the other overload sends both.
    statusLine->SetCaption(text);
}

void UnitPanel::SetStatus(Ref<PE::Texture> icon, Ref<System::String> text)
{
    statusLine->SetContent(icon, text);
}
} // namespace Marrowtide

using Marrowtide::UnitPanel;
PLIMO_DESCRIBE(UnitPanel, kMarrowtideImage, "", "UnitPanel")
{
    d.Field("firstCount", &UnitPanel::firstCount, brenic::kFieldPublic)
        .Field("secondCount", &UnitPanel::secondCount, brenic::kFieldPublic)
        .Field("statusLine", &UnitPanel::statusLine, brenic::kFieldPublic);
    d.Method("SetFirstCount", &UnitPanel::SetFirstCount);
    d.Method("SetSecondCount", &UnitPanel::SetSecondCount);
    // SetStatus is overloaded, so the cast names the version to register: the one that takes only
    // a text.
    d.Method("SetStatus", static_cast<void (UnitPanel::*)(Ref<System::String>)>(&UnitPanel::SetStatus));
}
