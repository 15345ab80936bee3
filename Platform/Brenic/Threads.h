#pragma once

namespace System
{
class Object;
}

// Threads that run managed code are known to the collector, which scans their stacks and stops them
// while it marks.

namespace brenic
{
struct ThreadRecord
{
    // The exception a raise is carrying up the stack: the collector sees it while C++ unwinds.
    System::Object* inFlightException;
    bool mainThread;
};

// The runtime's one application domain.
struct DomainRecord
{
    const char* name;
};
DomainRecord* GetDomain();

// The calling thread's record, or null when it is not attached.
ThreadRecord* GetCurrentThread();
// Attaches the calling thread (again: returns its record).
ThreadRecord* AttachCurrentThread();
// Initialize attaches the thread that starts the runtime as the main thread.
void InitializeMainThread();
// Detaches a thread attached with AttachCurrentThread, from that thread; the main thread stays.
void DetachCurrentThread();
} // namespace brenic
