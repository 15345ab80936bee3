#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/Interface/ValueReadouts.h"

#include <cstdint>

// One number, or a value and a second value, by switching between two readouts.

namespace Marrowtide
{
class CountDisplay : public GameBehaviour
{
    PLIMO_CLASS(CountDisplay, GameBehaviour)
public:
    // A second value below 1 shows the value alone.
    void Show(int32_t value, int32_t second);

    brenic::Ref<ValueReadout> singleView;
    brenic::Ref<ValuePairReadout> pairView;
};
} // namespace Marrowtide
