#pragma once

#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiCaptionedIcon.h"
#include "Game/Interface/UiElement.h"
#include "Game/Interface/UiFlashLabel.h"
#include "Game/Interface/UiFrameSet.h"
#include "Game/Interface/UiIconRow.h"
#include "Game/Interface/UiInfoPanel.h"
#include "Game/Interface/UiPooledRow.h"
#include "Game/Interface/UiScreen.h"
#include "Game/Interface/UiWorldMarker.h"
#include "Game/Interface/UnitActionPanel.h"

// The in-play hub and the HUD the input modes reach through it: the action-point row, the weapon caption,
// the flash label (the hub's notifier), the action panel, the world marker, the information panel, the
// buttons A, B, C and the statistics button, and the mode switch. Every sub-screen it opens hands the view
// back to the hub when it closes.

namespace Marrowtide
{
class FadeOverlay;
class HintPanel;
class Item;
class ItemListPanel;
class LessonPanel;

class HubScreen : public UiScreen
{
    PLIMO_CLASS(HubScreen, UiScreen)
public:
    static constexpr int32_t kButtonCount = 4;

    // Found by type on first use and again once the cached one is destroyed; null when there is none.
    static brenic::Ref<HubScreen> get_Instance();
    // Opens the hub's root and tells the navigator.
    void Open();
    // Button 0 to 3 (A, B, C, statistics); null for any other index or a missing one.
    brenic::Ref<UiButton> GetButton(int32_t index);

    void add_APressed(brenic::Ref<ScreenHandler> handler);
    void remove_APressed(brenic::Ref<ScreenHandler> handler);
    void add_BPressed(brenic::Ref<ScreenHandler> handler);
    void remove_BPressed(brenic::Ref<ScreenHandler> handler);
    void add_CPressed(brenic::Ref<ScreenHandler> handler);
    void remove_CPressed(brenic::Ref<ScreenHandler> handler);
    void add_StatsPressed(brenic::Ref<ScreenHandler> handler);
    void remove_StatsPressed(brenic::Ref<ScreenHandler> handler);

    void ShowMessage(brenic::Ref<PlimoEngine::Object> about, brenic::Ref<System::String> text);
    void ShowMessage(brenic::Ref<System::String> text);
    void SetMode(int32_t mode);
    void Deactivate();
    void Resume(bool resetFade);
    // The collection chest's panels: what was just handed in, for a while; what is still wanted, over a
    // point of the world until hidden; and the notice that nothing is wanted any more.
    void ShowHandedIn(brenic::Ref<brenic::Array<brenic::Ref<Item>>> items);
    void ShowWanted(brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::Object>>> items, PlimoEngine::Vector3 point);
    void HideWanted();
    void ShowCollectionComplete();

    brenic::Ref<ScreenHandler> APressed;
    brenic::Ref<ScreenHandler> BPressed;
    brenic::Ref<ScreenHandler> CPressed;
    brenic::Ref<ScreenHandler> StatsPressed;
    brenic::Ref<UiIconRow> actionPoints;
    brenic::Ref<TextLabel> weaponLabel;
    brenic::Ref<UiFlashLabel> flashLabel;
    brenic::Ref<UnitActionPanel> actionPanel;
    brenic::Ref<UiWorldMarker> worldMarker;
    brenic::Ref<UiInfoPanel> infoPanel;
    brenic::Ref<brenic::Array<brenic::Ref<UiButton>>> buttons;
    brenic::Ref<UiFrameSet> modeSwitch;
    brenic::Ref<brenic::Array<brenic::Ref<UiScreen>>> subScreens;
    brenic::Ref<UiFrameSet> header;
    brenic::Ref<FadeOverlay> fade;
    brenic::Ref<HintPanel> hintPanel;
    brenic::Ref<LessonPanel> lessonPanel;
    brenic::Ref<ItemListPanel> handedInPanel;
    brenic::Ref<ItemListPanel> wantedPanel;
    brenic::Ref<ItemListPanel> completeNotice;
    // Lends the status effects of the player's character their icons.
    brenic::Ref<UiPooledRow> iconPool;
    // The current weapon's picture with its ammunition text.
    brenic::Ref<UiCaptionedIcon> weaponIcon;

private:
    void Start();
    void OnButton(brenic::Ref<System::Object> button);
    void OnSubScreenClosed(brenic::Ref<UiScreen> screen);

    static brenic::Ref<HubScreen> instance;

    friend struct brenic::Describe<HubScreen>;
};
} // namespace Marrowtide
