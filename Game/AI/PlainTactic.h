#pragma once

#include "Game/AI/CommandBrain.h"

// Runs only what others queued; otherwise the turn ends at once.

namespace Marrowtide
{
class PlainTactic : public CommandBrain
{
    PLIMO_CLASS(PlainTactic, CommandBrain)
};
} // namespace Marrowtide
