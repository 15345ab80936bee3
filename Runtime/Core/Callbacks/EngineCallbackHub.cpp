#include "Runtime/Core/Callbacks/EngineCallbackHub.h"

namespace
{
// Constant-initialised, so lists are empty before any unit's static initialiser registers into them.
constinit EngineCallbackHub s_Hub{};
} // namespace

EngineCallbackHub& EngineCallbackHub::Get()
{
    return s_Hub;
}
