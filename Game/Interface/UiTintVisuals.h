#pragma once

#include "Game/Interface/UiButtonVisual.h"
#include "Game/Interface/UiVisualParts.h"

#include <cstdint>

// Button visuals that show their parts and give them the state colour: normal, selected (yellow) or
// disabled (clear). The blink visual also pulses some parts towards the selected colour while the button
// is highlighted.

namespace Marrowtide
{
class BitmapText;
class PanelMesh;

class UiTintButtonVisual : public UiButtonVisual
{
    PLIMO_CLASS(UiTintButtonVisual, UiButtonVisual)
public:
    void Ctor();
    void SetShown(bool value) override;
    void SetSelected(bool value) override;
    // Hides the parts or gives them the disabled colour; the selected colour is not restored.
    void SetDisabled(bool value) override;

    brenic::Ref<UiElementArray> parts;
    brenic::Ref<UiLinkArray> tintParts;
    brenic::Ref<UiLabelArray> labels;
    PlimoEngine::Color normalColor;
    PlimoEngine::Color selectedColor;
    PlimoEngine::Color disabledColor;
    bool hideWhenDisabled;

protected:
    void Tint(PlimoEngine::Color color);

    bool shown;
    bool disabled;

    friend struct brenic::Describe<UiTintButtonVisual>;
};

class UiBlinkButtonVisual : public UiTintButtonVisual
{
    PLIMO_CLASS(UiBlinkButtonVisual, UiTintButtonVisual)
public:
    void SetSelected(bool value) override;
    void SetHighlighted(bool value) override;

    brenic::Ref<UiLinkArray> blinkParts;
    // Seconds per half pulse.
    float blinkPeriod;
    float blinkTime;

private:
    void Update();

    bool highlighted;
    bool selected;

    friend struct brenic::Describe<UiBlinkButtonVisual>;
};

class UiLabelButtonVisual : public UiButtonVisual
{
    PLIMO_CLASS(UiLabelButtonVisual, UiButtonVisual)
public:
    void Ctor();
    void SetText(brenic::Ref<System::String> text);
    // The fraction as a whole percentage, rounded to even.
    void SetPercent(float fraction);
    void SetSelected(bool value) override;
    void SetShown(bool value) override;
    void SetDisabled(bool value) override;

    brenic::Ref<TextLabel> primaryLabel;
    brenic::Ref<TextLabel> secondaryLabel;
    brenic::Ref<UiVisualLink> tintA;
    brenic::Ref<UiVisualLink> tintB;
    PlimoEngine::Color normalColor;
    PlimoEngine::Color selectedColor;

private:
    void ShowParts();

    bool shown;
    bool disabled;

    friend struct brenic::Describe<UiLabelButtonVisual>;
};

class UiCaptionButtonVisual : public UiButtonVisual
{
    PLIMO_CLASS(UiCaptionButtonVisual, UiButtonVisual)
public:
    void Ctor();
    // The frame widens to the caption's width plus a margin on each side.
    void SetText(brenic::Ref<System::String> text);
    void SetSelected(bool value) override;
    void SetShown(bool value) override;
    void SetDisabled(bool value) override;

    brenic::Ref<UiVisualLink> background;
    brenic::Ref<TextLabel> caption;
    brenic::Ref<PanelMesh> frame;
    brenic::Ref<BitmapText> captionText;
    float margin;
    PlimoEngine::Color normalColor;
    PlimoEngine::Color selectedColor;

private:
    void ShowParts();

    bool shown;
    bool disabled;

    friend struct brenic::Describe<UiCaptionButtonVisual>;
};

class UiListEntryVisual : public UiButtonVisual
{
    PLIMO_CLASS(UiListEntryVisual, UiButtonVisual)
public:
    void Ctor();
    void SetTitle(brenic::Ref<System::String> text);
    void SetSubtitle(brenic::Ref<System::String> text);
    void SetIcon(brenic::Ref<PlimoEngine::Texture> texture);
    void SetMarked(bool value);
    void SetShown(bool value) override;
    void SetDisabled(bool value) override;
    void SetPressed(bool value) override { SetSelected(value); }
    void SetSelected(bool value) override;

    brenic::Ref<TextLabel> title;
    brenic::Ref<TextLabel> subtitle;
    brenic::Ref<UiVisualLink> icon;
    brenic::Ref<UiElement> marker;
    brenic::Ref<UiVisualLink> extra;
    PlimoEngine::Color normalColor;
    PlimoEngine::Color selectedColor;

private:
    void ShowParts();

    bool shown;
    bool disabled;
    bool marked;

    friend struct brenic::Describe<UiListEntryVisual>;
};
} // namespace Marrowtide
