#pragma once

#include "Game/Interface/UiElement.h"

#include <cstdint>

// Shows one of its frames, the current one, while it is shown itself.

namespace Marrowtide
{
class UiFrameSet : public UiElement
{
    PLIMO_CLASS(UiFrameSet, UiElement)
public:
    void SetShown(bool shown) override;
    void SetFrame(int32_t frame);

    brenic::Ref<brenic::Array<brenic::Ref<UiElement>>> frames;
    int32_t currentFrame;

private:
    void ShowFrames(bool shown);
};
} // namespace Marrowtide
