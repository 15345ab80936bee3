#pragma once

#include "Game/Interface/UiElement.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// A row of state icons centred on its origin over a stretched background; marks are switched over index
// ranges, both bounds inclusive. Collapsing hides icons and background while the row stays shown.

namespace Marrowtide
{
class PanelMesh;
class UiStateIcon;

class UiIconRow : public UiElement
{
    PLIMO_CLASS(UiIconRow, UiElement)
public:
    using IconList = System::Collections::Generic::List<brenic::Ref<UiStateIcon>>;

    void Ctor();
    void SetShown(bool shown) override;
    void SetCollapsed(bool flag);
    void ShowCount(int32_t count);
    void MarkRangeA(int32_t first, int32_t last);
    void MarkRangeB(int32_t first, int32_t last);

    brenic::Ref<UiElement> background;
    brenic::Ref<PanelMesh> backgroundPanel;
    brenic::Ref<IconList> items;
    float spacing;
    float extraWidth;
    bool collapsed;

private:
    void ShowParts(bool shown);
};
} // namespace Marrowtide
