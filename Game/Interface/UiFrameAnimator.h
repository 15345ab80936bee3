#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include <cstdint>

// Flips a frame set on while it is shown. The timer advances a fixed step per update, not the frame time,
// so a frame lasts a whole number of updates.

namespace Marrowtide
{
class UiFrameSet;

class UiFrameAnimator : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(UiFrameAnimator, PlimoEngine::MonoBehaviour)
public:
    void Ctor();

    brenic::Ref<UiFrameSet> frameSet;
    float frameTime;
    int32_t frameCount;
    float timer;
    int32_t counter;
    float step;

private:
    void Update();
};
} // namespace Marrowtide
