#pragma once

#include "Game/Interface/UiPanel.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

// The inventory's details of the chosen item: its title under a header that switches between the
// statistics form and the item form, the statistics or the description, the weight and extra lines and
// the action buttons, stacked downwards from the header with the background sized to them.

namespace Marrowtide
{
class InfoLine;
class NineSliceMesh;
class StatsWidget;
class TextLabel;
class TextPanel;
class UiButton;
class UiFrameSet;

class ItemDetailsPanel : public UiPanel
{
    PLIMO_CLASS(ItemDetailsPanel, UiPanel)
public:
    static constexpr int32_t kStatsForm = 1;
    static constexpr int32_t kItemForm = 2;

    void ShowStats(brenic::Ref<System::String> title, brenic::Ref<System::String> statsText, int32_t number,
                   brenic::Ref<System::String> bonusText, float weight);
    void ShowItem(brenic::Ref<System::String> title, brenic::Ref<System::String> description,
                  brenic::Ref<System::String> bonusText, float weight);
    void Clear();
    void SetVisible(bool value);
    bool get_Empty() { return empty; }

    brenic::Ref<UiElement> anchor;
    PlimoEngine::Vector3 restPosition;
    bool empty;
    bool visible;
    brenic::Ref<TextLabel> titleLabel;
    brenic::Ref<UiFrameSet> header;
    brenic::Ref<StatsWidget> stats;
    brenic::Ref<TextPanel> description;
    brenic::Ref<InfoLine> weightLine;
    brenic::Ref<InfoLine> extraLine;
    brenic::Ref<brenic::Array<brenic::Ref<UiButton>>> buttons;
    brenic::Ref<NineSliceMesh> background;
    brenic::Ref<UiElement> backgroundAnchor;
    float spacing;
    float margin;
    float anchorOffsetX;
    float anchorOffsetY;

private:
    void Begin(brenic::Ref<System::String> title, int32_t form);
    // Lays out the lines and the buttons from the given height under the header down.
    void Finish(float firstBlockHeight, brenic::Ref<System::String> bonusText, float weight);
    void ApplyVisible();
    void OnDrawGizmos();

    friend struct brenic::Describe<ItemDetailsPanel>;
};
} // namespace Marrowtide
