#pragma once

#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiElement.h"
#include "Game/Interface/UiFlashLabel.h"
#include "Game/Interface/UiFrameSet.h"
#include "Game/Interface/UiIconRow.h"
#include "Game/Interface/UiInfoPanel.h"
#include "Game/Interface/UiWorldMarker.h"
#include "Game/Interface/UnitActionPanel.h"

// The game's HUD as the input modes reach it: the action-point row, the weapon caption, the flash label,
// the action panel, the world marker, the information panel, the three main buttons and the mode switch.

namespace Marrowtide
{
class HubScreen : public UiElement
{
    PLIMO_CLASS(HubScreen, UiElement)
public:
    // Found by type on first use and again once the cached one is destroyed; null when there is none.
    static brenic::Ref<HubScreen> get_Instance();
    void Open() { SetShown(true); }
    // Button 0, 1 or 2 (A, B, C); null for any other index or a missing one.
    brenic::Ref<UiButton> GetButton(int32_t index);

    brenic::Ref<UiIconRow> actionPoints;
    brenic::Ref<TextLabel> weaponLabel;
    brenic::Ref<UiFlashLabel> flashLabel;
    brenic::Ref<UnitActionPanel> actionPanel;
    brenic::Ref<UiWorldMarker> worldMarker;
    brenic::Ref<UiInfoPanel> infoPanel;
    brenic::Ref<brenic::Array<brenic::Ref<UiButton>>> buttons;
    brenic::Ref<UiFrameSet> modeSwitch;

private:
    static brenic::Ref<HubScreen> instance;

    friend struct brenic::Describe<HubScreen>;
};
} // namespace Marrowtide
