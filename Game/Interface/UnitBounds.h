#pragma once

#include "Game/Core/GameBehaviour.h"

// The box of a selectable unit or object: so far where its centre lies, the point above which its texts
// rise; the bracket's sizes join it with the order feedback.

namespace Marrowtide
{
class UnitBounds : public GameBehaviour
{
    PLIMO_CLASS(UnitBounds, GameBehaviour)
public:
    PlimoEngine::Vector3 get_CenterOffset() { return centerOffset; }
    PlimoEngine::Vector3 get_Center();

    PlimoEngine::Vector3 centerOffset;
};
} // namespace Marrowtide
