#include "Game/Interface/Screens/ExchangeScreen.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/Screens/ScreenTexts.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/TextLines.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Interface/UiVisualLink.h"
#include "Game/Interface/UiVisualParts.h"
#include "Game/Items/Item.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void ExchangeScreen::add_Confirmed(Ref<ScreenHandler> handler)
{
    AddHandler(Confirmed, handler);
}

void ExchangeScreen::remove_Confirmed(Ref<ScreenHandler> handler)
{
    RemoveHandler(Confirmed, handler);
}

void ExchangeScreen::Start()
{
    Ref<ExchangeScreen> self(this);
    WireClick(closeButton, self, "OnClose");
    WireClick(confirmButton, self, "OnConfirm");
}

void ExchangeScreen::Show(Ref<Item> required, int32_t have, int32_t need, Ref<Item> offered, int32_t offeredCount,
                          bool possible)
{
    requiredName->set_Text(required->shortName);
    requiredCounts->set_Text(ScreenTexts::Pair(have, need));
    UiVisualLink::SetMainTexture(requiredIcon, brenic::As<PE::Texture>(required->icon));
    offeredName->set_Text(offered->shortName);
    offeredCountLabel->set_Text(IntegerText(offeredCount));
    UiVisualLink::SetMainTexture(offeredIcon, brenic::As<PE::Texture>(offered->icon));
    messageLabel->set_Text(possible ? brenic::Strings::Empty()
                                    : ScreenTexts::Format(TextLines::Get("MissingItem"), required->shortName));
    confirmButton->set_Selected(!possible);
    NotifyOpened();
}

void ExchangeScreen::OnClose(Ref<System::Object>)
{
    NotifyClosed();
}

void ExchangeScreen::OnConfirm(Ref<System::Object>)
{
    RaiseEvent(Confirmed, Ref<UiScreen>(this));
}
} // namespace Marrowtide

using Marrowtide::ExchangeScreen;
PLIMO_DESCRIBE(ExchangeScreen, kMarrowtideImage, "", "ExchangeScreen")
{
    d.Field("Confirmed", &ExchangeScreen::Confirmed)
        .Field("closeButton", &ExchangeScreen::closeButton, brenic::kFieldPublic)
        .Field("confirmButton", &ExchangeScreen::confirmButton, brenic::kFieldPublic)
        .Field("requiredName", &ExchangeScreen::requiredName, brenic::kFieldPublic)
        .Field("requiredCounts", &ExchangeScreen::requiredCounts, brenic::kFieldPublic)
        .Field("requiredIcon", &ExchangeScreen::requiredIcon, brenic::kFieldPublic)
        .Field("offeredName", &ExchangeScreen::offeredName, brenic::kFieldPublic)
        .Field("offeredCountLabel", &ExchangeScreen::offeredCountLabel, brenic::kFieldPublic)
        .Field("offeredIcon", &ExchangeScreen::offeredIcon, brenic::kFieldPublic)
        .Field("messageLabel", &ExchangeScreen::messageLabel, brenic::kFieldPublic);
    d.Method("add_Confirmed", &ExchangeScreen::add_Confirmed);
    d.Method("remove_Confirmed", &ExchangeScreen::remove_Confirmed);
    d.Method("Show", &ExchangeScreen::Show);
    d.Method("Start", &ExchangeScreen::Start);
    d.Method("OnClose", &ExchangeScreen::OnClose);
    d.Method("OnConfirm", &ExchangeScreen::OnConfirm);
}
