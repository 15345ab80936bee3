#pragma once

#include "Runtime/Core/Jobs/BackgroundTaskQueue.h"
#include "Runtime/Networking/CloudWebServices/CloudJobScheduler.h"
#include "Runtime/Networking/CloudWebServices/DataDispatcher.h"
#include "Runtime/Networking/CloudWebServices/Tests/CloudArchiveTestSupport.h"
#include "Runtime/Networking/Testing/LoopbackHttpServer.h"
#include "Runtime/Networking/WebRequest/PlimoWebRequestManager.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace cloudtest
{
// Jobs wait until the test runs them, on the test's thread.
class ManualScheduler : public PlimoEngine::CloudWebService::ICloudJobScheduler
{
public:
    bool Start() override { return true; }
    bool Stop() override { return true; }
    bool ScheduleJob(JobFunc function, void* userData) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Jobs.emplace_back(function, userData);
        return true;
    }
    // Runs jobs, also those they schedule, until none is left; the count run.
    int RunAll()
    {
        int ran = 0;
        for (;;)
        {
            std::pair<JobFunc, void*> job;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                if (m_Jobs.empty())
                    return ran;
                job = m_Jobs.front();
                m_Jobs.pop_front();
            }
            job.first(job.second);
            ++ran;
        }
    }
    size_t Pending()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Jobs.size();
    }

private:
    std::mutex m_Lock;
    std::deque<std::pair<JobFunc, void*>> m_Jobs;
};

class ManualClock : public PlimoEngine::CloudWebService::IDispatcherClock
{
public:
    uint32_t SecondsSinceStart() override { return seconds.load(); }
    uint64_t Now() override { return now.load(); }
    void Advance(uint32_t by) { seconds += by; }

    std::atomic<uint32_t> seconds{1000};
    std::atomic<uint64_t> now{1700000000};
};

// The web requests' queue and the process's request manager, for a suite that posts.
inline void SetUpWebRequests()
{
    CreateBackgroundTaskQueue();
    PlimoWebRequestManager::CreateSingleton();
    PlimoWebRequestManager::Get()->Initialize();
}

inline void TearDownWebRequests()
{
    PlimoWebRequestManager::Get()->Shutdown();
    // The queue's workers finish first: a request released on one of them still unregisters itself from
    // the manager.
    DestroyBackgroundTaskQueue();
    PlimoWebRequestManager::DestroySingleton();
}

// Runs main-thread callbacks and the step until the condition holds; false after a generous deadline.
template <typename Condition, typename Step>
bool DriveUntil(Condition condition, Step step)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        GetBackgroundTaskQueue().ExecuteMainThreadCallbacks();
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

template <typename Condition>
bool WaitUntil(Condition condition)
{
    return DriveUntil(condition, [] {});
}

// A listening socket that answers only when the test says what, so a test sees a request in flight.
class HeldServer
{
public:
    HeldServer()
    {
        m_Listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        listen(m_Listen, 4);
    }
    ~HeldServer()
    {
        if (m_Connection >= 0)
            close(m_Connection);
        close(m_Listen);
    }
    std::string URL(const char* path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }
    // A connection waits to be taken.
    bool HasCaller() const
    {
        pollfd listening{m_Listen, POLLIN, 0};
        return poll(&listening, 1, 0) == 1;
    }
    // Takes the connection and reads the request's head.
    bool Accept()
    {
        if (m_Connection >= 0)
            close(m_Connection);
        // Bounded: a client that never comes fails the test instead of hanging it.
        pollfd listening{m_Listen, POLLIN, 0};
        m_Connection = poll(&listening, 1, 10000) == 1 ? accept(m_Listen, nullptr, nullptr) : -1;
        std::string head;
        char byte;
        while (m_Connection >= 0 && head.find("\r\n\r\n") == std::string::npos &&
               recv(m_Connection, &byte, 1, 0) == 1)
            head += byte;
        return m_Connection >= 0;
    }
    // Up to length bytes of what follows the head, each wait bounded by a few seconds.
    std::string Receive(size_t length)
    {
        timeval wait{5, 0};
        setsockopt(m_Connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        std::string bytes;
        char chunk[65536];
        while (bytes.size() < length)
        {
            const size_t wanted = std::min(sizeof(chunk), length - bytes.size());
            const ssize_t got = recv(m_Connection, chunk, wanted, 0);
            if (got <= 0)
                break;
            bytes.append(chunk, size_t(got));
        }
        return bytes;
    }
    void Send(const std::string& bytes)
    {
        (void)!send(m_Connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void Close()
    {
        close(m_Connection);
        m_Connection = -1;
    }

private:
    int m_Listen = -1;
    int m_Connection = -1;
    uint16_t m_Port = 0;
};
} // namespace cloudtest
