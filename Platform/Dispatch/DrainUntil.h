#pragma once

#include "Platform/Dispatch/Dispatch.h"

#include <chrono>
#include <thread>

namespace dispatch
{
// Drains the main queue until the condition holds, for at most the given time: how a test that has no
// run loop of its own waits for what the worker queues hand back. False when the time ran out.
template <class Condition>
bool DrainMainQueueUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto start = std::chrono::steady_clock::now();
    while (!condition())
    {
        if (std::chrono::steady_clock::now() - start > limit)
            return false;
        DrainMainQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace dispatch
