#include "Game/Interface/HubScreen.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiFlashLabel.h"
#include "Game/Interface/UiFrameSet.h"
#include "Game/Interface/UiIconRow.h"
#include "Game/Interface/UiInfoPanel.h"
#include "Game/Interface/UiWorldMarker.h"
#include "Game/Interface/UnitActionPanel.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<HubScreen> HubScreen::instance;

Ref<HubScreen> HubScreen::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<HubScreen>();
    return instance;
}

Ref<UiButton> HubScreen::GetButton(int32_t index)
{
    if (!buttons || index < 0 || index >= buttons->GetLength())
        return nullptr;
    return (*buttons)[index];
}
} // namespace Marrowtide

using Marrowtide::HubScreen;
PLIMO_DESCRIBE(HubScreen, kMarrowtideImage, "", "HubScreen")
{
    d.Field("actionPoints", &HubScreen::actionPoints, brenic::kFieldPublic)
        .Field("weaponLabel", &HubScreen::weaponLabel, brenic::kFieldPublic)
        .Field("flashLabel", &HubScreen::flashLabel, brenic::kFieldPublic)
        .Field("actionPanel", &HubScreen::actionPanel, brenic::kFieldPublic)
        .Field("worldMarker", &HubScreen::worldMarker, brenic::kFieldPublic)
        .Field("infoPanel", &HubScreen::infoPanel, brenic::kFieldPublic)
        .Field("buttons", &HubScreen::buttons, brenic::kFieldPublic)
        .Field("modeSwitch", &HubScreen::modeSwitch, brenic::kFieldPublic);
    d.StaticField("instance", &HubScreen::instance);
}
