/*
 * Shows one element of an array and hides the rest. A change of the set's own visibility and a
 * change of frame both end in ShowFrames, which sets every frame again.
 */
#include "Game/Interface/UiFrameSet.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
// An index outside the array matches no entry, so all the frames are hidden.
void UiFrameSet::ShowFrames(bool shown)
{
    if (!frames)
        return;
    for (int32_t i = 0; i < frames->GetLength(); ++i)
        if (Ref<UiElement> frame = (*frames)[i]; PE::Object::op_Implicit(frame))
            frame->SetShown(shown && i == currentFrame);
}

void UiFrameSet::SetShown(bool shown)
{
    UiElement::SetShown(shown);
    ShowFrames(shown);
}

void UiFrameSet::SetFrame(int32_t frame)
{
    currentFrame = frame;
    // On a hidden set the index is only remembered; the next SetShown(true) brings that frame up.
    ShowFrames(IsShown());
}
} // namespace Marrowtide

using Marrowtide::UiFrameSet;
PLIMO_DESCRIBE(UiFrameSet, kMarrowtideImage, "", "UiFrameSet")
{
    d.Field("frames", &UiFrameSet::frames, brenic::kFieldPublic)
        .Field("currentFrame", &UiFrameSet::currentFrame, brenic::kFieldPublic);
    d.Method("SetFrame", &UiFrameSet::SetFrame);
}
