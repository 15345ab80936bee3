#pragma once

#include "Game/Core/GameBehaviour.h"

// Readies every activity zone of the scene when the scene starts.

namespace Marrowtide
{
class ActivityZoneIndex : public GameBehaviour
{
    PLIMO_CLASS(ActivityZoneIndex, GameBehaviour)
private:
    void Start();
};
} // namespace Marrowtide
