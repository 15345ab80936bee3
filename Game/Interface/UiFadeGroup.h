#pragma once

#include "Game/Interface/UiElement.h"

// Parts that fade in while the group is shown and out while it is hidden, one step a frame; a part is
// hidden exactly when the alpha reaches 0.

namespace Marrowtide
{
class TextLabel;
class UiVisualLink;

class UiFadeGroup : public UiElement
{
    PLIMO_CLASS(UiFadeGroup, UiElement)
public:
    void Ctor();
    void SetAlpha(float a);

    brenic::Ref<brenic::Array<brenic::Ref<UiVisualLink>>> faders;
    brenic::Ref<brenic::Array<brenic::Ref<TextLabel>>> labels;
    float fadeTime;
    float fadeSpeed;
    float alpha;

private:
    void Start();
    void Update();
};
} // namespace Marrowtide
