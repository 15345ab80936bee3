#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// Reports from Update, once, the first frame that finds an Event.current, with that event's type.

namespace PlimoPlayerTests
{
class EventCurrentWatcher : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(EventCurrentWatcher, PlimoEngine::MonoBehaviour)
private:
    void Update();

    int32_t frames;
    bool reported;
};
} // namespace PlimoPlayerTests
