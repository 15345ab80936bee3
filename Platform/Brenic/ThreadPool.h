#pragma once

namespace System
{
class Object;
}

// Worker threads for the class library's asynchronous calls. Each worker attaches to the runtime once,
// before it runs any managed code, and stays for the life of the process.

namespace brenic
{
typedef void (*PooledWork)(System::Object* item);

// Calls that wait on each other's completion each hold a worker; the bound only stops a flood of calls
// from making a thread each.
inline constexpr int kThreadPoolSize = 16;

// Runs work(item) on a worker, in the order queued; a new worker starts when none is free, up to a
// fixed number, after which work waits for one. The item stays alive behind a strong handle until the
// worker holds it on its own stack.
void QueueOnThreadPool(PooledWork work, System::Object* item);
} // namespace brenic
