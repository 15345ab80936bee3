/*
 * Switches between a single and a paired readout and hands the values to the one left active.
 */
#include "Game/Interface/CountDisplay.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void CountDisplay::Show(int32_t value, int32_t second)
{
    if (second >= 1)
    {
        // The other view is switched off first, so the two are not active together. Show(7, 3)
        // fills the pair; Show(7, 0) gives the single view 7.0.
        singleView->set_Active(false);
        pairView->set_Active(true);
        pairView->SetValues(value, second);
        return;
    }
    pairView->set_Active(false);
    singleView->set_Active(true);
    singleView->SetValue(static_cast<float>(value));
}
} // namespace Marrowtide

using Marrowtide::CountDisplay;
PLIMO_DESCRIBE(CountDisplay, kMarrowtideImage, "", "CountDisplay")
{
    d.Field("singleView", &CountDisplay::singleView, brenic::kFieldPublic)
        .Field("pairView", &CountDisplay::pairView, brenic::kFieldPublic);
    d.Method("Show", &CountDisplay::Show);
}
