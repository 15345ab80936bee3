/*
 * Gives web request tests two scripted handlers, one that records what arrives and one that serves
 * a fixed string and can stop short or fail, with helpers to allocate handlers, describe server
 * routes and pump the main thread. A test can set the public fields first, start its request, pump
 * until a condition holds, then read the results. Received bytes sit behind a mutex and the
 * download counters are atomic, so one thread may poll them while another delivers.
 */
#pragma once

#include "Runtime/Core/Jobs/BackgroundTaskQueue.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/Testing/LoopbackHttpServer.h"
#include "Runtime/Networking/WebRequest/WebRequestHandlers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

// A download handler that keeps what it receives and counts its calls.
class RecordingDownloadHandler : public DownloadHandler
{
public:
    uint32_t ReceiveData(const void* bytes, uint32_t length) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        data.append(static_cast<const char*>(bytes), length);
        m_ReceivedBytes.fetch_add(length);
        return length;
    }
    void ReceiveContentLength(uint64_t length) override { contentLength = length; }
    void CompleteContent() override { ++completions; }
    uint64_t GetExpectedLength() const override { return contentLength; }
    float GetProgress() const override { return contentLength != 0 ? float(GetReceivedBytes()) / float(contentLength) : 0.0f; }
    // The base start runs first and its result is ignored; startResult decides the outcome. That
    // field is neither atomic nor locked, so set it before another thread can call this.
    WebRequestError OnStart() override
    {
        DownloadHandler::OnStart();
        return startResult;
    }
    void OnAbort() override { ++aborts; }
    std::string Data()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return data;
    }

    std::mutex mutex;
    std::string data;
    std::atomic<uint64_t> contentLength{0};
    std::atomic<int> completions{0};
    std::atomic<int> aborts{0};
    WebRequestError startResult = kWebErrorOK;
};

// Hands out its bytes; with stopAfter set, the end comes after that many.
class BytesUploadHandler : public UploadHandler
{
public:
    explicit BytesUploadHandler(std::string bytes, size_t stopAfter = std::string::npos)
        : bytes(std::move(bytes)), stopAfter(stopAfter)
    {
    }
    void Rewind() override { position = 0; }
    uint32_t Read(void* destination, uint32_t size, uint32_t count) override
    {
        if (failRead)
            return kReadFailed;
        const size_t end = std::min(bytes.size(), stopAfter);
        // Clamping position to end keeps the subtraction from wrapping. With 10 bytes, stopAfter 4
        // and room for 3, successive reads return 3, 1 and then 0.
        const size_t n = std::min<size_t>(size_t(size) * count, end - std::min(position, end));
        std::memcpy(destination, bytes.data() + position, n);
        position += n;
        return uint32_t(n);
    }
    // Counts against the whole string, not stopAfter: 10 bytes cut at 4 still leave 6 here after
    // the last read.
    uint32_t GetRemaining() const override { return uint32_t(bytes.size() - position); }
    uint64_t GetBytesSent() const override { return position; }
    float GetProgress() const override { return 0.0f; }

    std::string bytes;
    size_t stopAfter;
    size_t position = 0;
    bool failRead = false;
};

template <typename T, typename... Args>
T* NewHandler(Args&&... args)
{
    return PLIMO_NEW(T, kMemWebRequest)(std::forward<Args>(args)...);
}

// Runs the main thread's queued callbacks until the condition holds; false after a generous deadline.
template <typename Condition>
bool PumpMainThreadUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        GetBackgroundTaskQueue().ExecuteMainThreadCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more pass runs callbacks that were queued while the condition was turning true.
    GetBackgroundTaskQueue().ExecuteMainThreadCallbacks();
    return true;
}

inline LoopbackRoute Route(const char* path, int status, const char* body)
{
    LoopbackRoute route;
    route.path = path;
    route.status = status;
    route.body = body;
    return route;
}
