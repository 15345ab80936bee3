#pragma once

#include "Game/Interface/UiElement.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"

// A HUD panel of items under a header line, each row the item's icon and title, in a skin frame that
// grows with the rows shown. It shows until hidden, or for its seconds; given a world point, it stands
// over it as the camera moves, and only while it lies wholly inside the HUD's view. Its origin is its
// bottom centre; a parent that hides it hides it until it is shown again.

namespace Marrowtide
{
class TextLabel;

class ItemListPanel : public UiElement
{
    PLIMO_CLASS(ItemListPanel, UiElement)
public:
    using ObjectArray = brenic::Array<brenic::Ref<PlimoEngine::Object>>;

    void SetShown(bool shown) override;
    // Items or their catalogue records: an item shows its icon and title, another object its name alone.
    // Rows beyond the panel's own are left out; none shows the header alone.
    void ShowItems(brenic::Ref<ObjectArray> items);
    void ShowItemsAt(brenic::Ref<ObjectArray> items, PlimoEngine::Vector3 point);
    void HidePanel();
    // Whether the panel is up (what it shows may still wait for its parent or the view).
    bool get_Active() { return active; }
    int32_t get_RowCount() { return rowCount; }
    // The row's title, or null beyond the rows shown.
    brenic::Ref<System::String> GetRowTitle(int32_t row);
    brenic::Ref<System::String> GetHeader();

    brenic::Ref<PlimoEngine::Camera> hudCamera;
    brenic::Ref<UiElement> frame;
    brenic::Ref<TextLabel> header;
    brenic::Ref<brenic::Array<brenic::Ref<UiElement>>> icons;
    brenic::Ref<brenic::Array<brenic::Ref<TextLabel>>> titles;
    float padding;
    float headerHeight;
    float rowHeight;
    // 0: until hidden.
    float seconds;

private:
    void Update();
    void LateUpdate();
    void Show(brenic::Ref<ObjectArray> items);
    void Layout();
    // Shown by the parent, up, and (when it follows a point) inside the view.
    void Refresh();
    bool FollowPoint();

    brenic::Ref<PlimoEngine::Camera> mainCamera;
    bool active;
    bool following;
    bool inside;
    PlimoEngine::Vector3 worldPoint;
    float timer;
    int32_t rowCount;

    friend struct brenic::Describe<ItemListPanel>;
};
} // namespace Marrowtide
