#pragma once

#include "Game/Interface/ActionPage.h"
#include "Game/Interface/UiTouchPanel.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"

// The panel over a tapped enemy: the page whose button count matches the enemy's hit zones, each button
// showing that zone's chance. The HUD decides whether the panel is shown; a page filled while it was
// hidden appears once it is shown with a target set.

namespace Marrowtide
{
class CameraRig;
class Combatant;

class UnitActionPanel : public UiTouchPanel
{
    PLIMO_CLASS(UnitActionPanel, UiTouchPanel)
public:
    using ZoneHandler = System::Action<brenic::Ref<UnitActionPanel>, int32_t>;
    using PageList = System::Collections::Generic::List<brenic::Ref<ActionPage>>;
    static const char* const kNotLabelVisualWarning;

    void add_ZoneChosen(brenic::Ref<ZoneHandler> handler);
    void remove_ZoneChosen(brenic::Ref<ZoneHandler> handler);
    brenic::Ref<Combatant> get_Target();
    void set_Target(brenic::Ref<Combatant> value);
    bool IsShown() override { return UiElement::IsShown(); }
    void SetShown(bool shown) override;
    void Open(brenic::Ref<Combatant> newTarget, float chance);
    void Close();
    void OnCameraMoved(brenic::Ref<CameraRig> rig, PlimoEngine::Vector3 position);
    void OnPageButtonChosen(brenic::Ref<System::Object> sender, int32_t index);
    void PlaceAt(PlimoEngine::Vector3 point);

    brenic::Ref<ZoneHandler> ZoneChosen;
    brenic::Ref<PlimoEngine::Camera> mainCamera;
    brenic::Ref<PlimoEngine::Camera> hudCamera;
    brenic::Ref<UiElement> linkedElement;
    brenic::Ref<PageList> pages;
    brenic::Ref<Combatant> target;
    brenic::Ref<ActionPage> currentPage;
    // The buttons of currentPage in use: fewer than it has when no page fits the target's zones.
    int32_t zoneCount;
    bool warnedVisual;

private:
    void Start();
    brenic::Ref<ActionPage> PageFor(int32_t zones);
};
} // namespace Marrowtide
