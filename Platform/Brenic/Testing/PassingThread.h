#pragma once

#include "Platform/Brenic/Threads.h"

#include <thread>

// Runs work on a thread attached to the runtime that leaves it and ends before this returns. The
// collector scans dead stack below the live frames as conservatively as live stack, so references
// made on the calling thread may stay reachable by chance; a finished thread's stack is not scanned.
// Tests that need an object to become unreachable make and use it here.
template <typename Work>
void RunOnPassingThread(Work&& work)
{
    std::thread passing(
        [&work]
        {
            brenic::AttachCurrentThread();
            work();
            brenic::DetachCurrentThread();
        });
    passing.join();
}
