#pragma once

#include "Game/Interface/UiScreen.h"

#include <cstdint>

// A fixed exchange: what must be handed over with how many the party has and needs, what it gives in
// return, and a confirm button that works only when the exchange is possible.

namespace Marrowtide
{
class Item;
class TextLabel;
class UiButton;
class UiVisualLink;

class ExchangeScreen : public UiScreen
{
    PLIMO_CLASS(ExchangeScreen, UiScreen)
public:
    void add_Confirmed(brenic::Ref<ScreenHandler> handler);
    void remove_Confirmed(brenic::Ref<ScreenHandler> handler);

    void Show(brenic::Ref<Item> required, int32_t have, int32_t need, brenic::Ref<Item> offered,
              int32_t offeredCount, bool possible);

    brenic::Ref<ScreenHandler> Confirmed;
    brenic::Ref<UiButton> closeButton;
    brenic::Ref<UiButton> confirmButton;
    brenic::Ref<TextLabel> requiredName;
    brenic::Ref<TextLabel> requiredCounts;
    brenic::Ref<UiVisualLink> requiredIcon;
    brenic::Ref<TextLabel> offeredName;
    brenic::Ref<TextLabel> offeredCountLabel;
    brenic::Ref<UiVisualLink> offeredIcon;
    brenic::Ref<TextLabel> messageLabel;

private:
    void Start();
    void OnClose(brenic::Ref<System::Object> button);
    void OnConfirm(brenic::Ref<System::Object> button);

    friend struct brenic::Describe<ExchangeScreen>;
};
} // namespace Marrowtide
