/*
 * Advances a timer on each update and, once it passes frameTime, hands the next index to the frame
 * set, wrapping at frameCount. While the set is hidden both timer and counter stand still, so the
 * cycle resumes where it stopped.
 */
#include "Game/Interface/UiFrameAnimator.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiFrameSet.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
// With these defaults a frame lasts 8 updates: 7 steps of 1/30 make about 0.233, and the eighth
// passes 0.25.
void UiFrameAnimator::Ctor()
{
    frameTime = 0.25f;
    frameCount = 4;
    step = 1.0f / 30.0f;
}

void UiFrameAnimator::Update()
{
    // A count of 0 or below from scene data has no frame to cycle through.
    if (frameCount <= 0 || !PE::Object::op_Implicit(frameSet) || !frameSet->IsShown())
        return;
    timer += step;
    if (timer > frameTime)
    {
        timer = 0.0f;
        const int32_t c = counter;
        counter = c + 1;
        // The counter keeps rising and only the index wraps: with 4 frames, counter 5 selects
        // frame 1.
        frameSet->SetFrame(c % frameCount);
    }
}
} // namespace Marrowtide

using Marrowtide::UiFrameAnimator;
PLIMO_DESCRIBE(UiFrameAnimator, kMarrowtideImage, "", "UiFrameAnimator")
{
    d.Field("frameSet", &UiFrameAnimator::frameSet, brenic::kFieldPublic)
        .Field("frameTime", &UiFrameAnimator::frameTime, brenic::kFieldPublic)
        .Field("frameCount", &UiFrameAnimator::frameCount, brenic::kFieldPublic)
        .Field("timer", &UiFrameAnimator::timer)
        .Field("counter", &UiFrameAnimator::counter)
        .Field("step", &UiFrameAnimator::step, brenic::kFieldPublic);
}
