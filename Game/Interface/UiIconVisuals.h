#pragma once

#include "Game/Interface/UiButtonVisual.h"
#include "Game/Interface/UiVisualParts.h"

#include <cstdint>

// Button visuals around an icon: a normal and a pressed frame with the icon and a frame set or a caption,
// and the item slot with its count and name captions.

namespace Marrowtide
{
class UiFrameSet;
class UiIconCaption;

class UiIconButtonVisual : public UiButtonVisual
{
    PLIMO_CLASS(UiIconButtonVisual, UiButtonVisual)
public:
    void SetIcon(brenic::Ref<PlimoEngine::Texture> texture);
    void SetFrame(int32_t frame);
    void SetShown(bool value) override;
    void SetPressed(bool value) override;
    void SetDisabled(bool value) override;

    brenic::Ref<UiElement> normalFrame;
    brenic::Ref<UiElement> pressedFrame;
    brenic::Ref<UiVisualLink> icon;
    brenic::Ref<UiFrameSet> frameSet;

protected:
    // The icon's companion: the frame set here, the caption in the text variant.
    virtual void ShowCompanion(bool shown);
    void ShowParts(bool normal);

    bool shown;
    bool disabled;

    friend struct brenic::Describe<UiIconButtonVisual>;
};

class UiIconTextButtonVisual : public UiIconButtonVisual
{
    PLIMO_CLASS(UiIconTextButtonVisual, UiIconButtonVisual)
public:
    void SetText(brenic::Ref<System::String> text);

    brenic::Ref<TextLabel> caption;

protected:
    void ShowCompanion(bool shown) override;
};

class UiItemSlotVisual : public UiButtonVisual
{
    PLIMO_CLASS(UiItemSlotVisual, UiButtonVisual)
public:
    void Ctor();
    void SetIcon(brenic::Ref<PlimoEngine::Texture> texture);
    void SetShown(bool value) override;
    void SetSelected(bool value) override;
    void set_HideBackground(bool value) { hideBackground = value; }
    void Setup(brenic::Ref<PlimoEngine::Texture> texture, int32_t count, brenic::Ref<System::String> name,
               bool flag);
    // An empty name hides the name caption; the flag picks frame 1 of the frame set.
    void SetContent(int32_t count, brenic::Ref<System::String> name, bool flag);
    // The item operations of the inventory and trade slots.
    void SetName(brenic::Ref<System::String> name);
    void SetCountText(brenic::Ref<System::String> text);
    // The marker shows only while the slot is marked, shown and not selected (an empty slot is).
    void SetMarked(bool value);
    void SetChosen(bool value) override;

    brenic::Ref<UiVisualLink> background;
    brenic::Ref<UiVisualLink> icon;
    brenic::Ref<UiIconCaption> countCaption;
    brenic::Ref<UiIconCaption> nameCaption;
    PlimoEngine::Color normalColor;
    PlimoEngine::Color selectedColor;
    brenic::Ref<UiFrameSet> frameSet;
    brenic::Ref<UiElement> marker;

private:
    void ShowMarker();

    bool shown;
    bool hideBackground;
    bool hasName;
    bool marked;
    bool selected;

    friend struct brenic::Describe<UiItemSlotVisual>;
};
} // namespace Marrowtide
