#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <sys/socket.h>

// One round-trip measurement, shared by whoever queued it and the ping thread: time, done and the
// address text are read and written under the mutex.
class PingRequest
{
public:
    static PingRequest* Create(const char* address);
    void Retain() { m_References.fetch_add(1, std::memory_order_acq_rel); }
    // The last release frees the request.
    void Release();

    // Milliseconds, -1 until measured or when no answer came.
    int32_t GetTime();
    bool IsDone();
    core::string GetIP();
    void Finish(int32_t time);
    void Start();

    PingRequest() = default;

private:
    int32_t m_Time = -1;
    bool m_Done = false;
    core::string m_IP{kMemNetwork};
    std::atomic<int32_t> m_References{1};
    Mutex m_Mutex;
};

// Opens the socket a ping goes out through, for the address's family, and may change where it goes
// (tests send to a UDP peer of theirs). The default opens a datagram ICMP socket; -1 when refused.
typedef int (*PingSocketOpener)(int family, sockaddr_storage& address, socklen_t& length);
// Null restores the default.
void SetPingSocketOpener(PingSocketOpener opener);

// Measures one request on the calling thread; every exit sets done, with time -1 on failure.
void RunPing(PingRequest& request);

// The pings waiting for the ping thread, run one at a time.
class PingQueue
{
public:
    PingQueue() = default;
    ~PingQueue();
    PingQueue(const PingQueue&) = delete;
    PingQueue& operator=(const PingQueue&) = delete;

    // The queue holds a reference of its own.
    void Add(PingRequest* request);
    // Starts the thread on the next request when it is idle; the manager calls this every frame.
    void Update();
    bool IsIdle() const { return m_Current == nullptr; }
    // Waits for the request the thread is on (at most its receive time-out); the waiting ones stay.
    void Stop();
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    static void* Entry(void* self);
    void FinishCurrent();

    Thread m_Thread;
    PingRequest* m_Current = nullptr;
    std::atomic<bool> m_CurrentDone{false};
    dynamic_array<PingRequest*> m_Pending{kMemNetwork};
};
