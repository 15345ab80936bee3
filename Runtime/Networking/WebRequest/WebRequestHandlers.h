#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Networking/WebRequest/WebRequestTypes.h"

#include <atomic>
#include <cstdint>

// Seconds on a monotonic clock since its first reading: the time-outs and download rates of requests.
double WebRequestSecondsSinceStart();

// Where a response body goes. Shared by the request and the code that made it; the last Release
// destroys. The transport calls ReceiveContentLength and ReceiveData on the connection's thread.
class DownloadHandler
{
public:
    DownloadHandler();
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();

    // Returns the bytes consumed.
    virtual uint32_t ReceiveData(const void* bytes, uint32_t length) = 0;
    virtual void ReceiveContentLength(uint64_t length) = 0;
    virtual void* GetCompletionContext() { return this; }
    virtual void CompleteContent() = 0;
    virtual bool NeedsMainThreadCompletion(void* context);
    virtual uint64_t GetExpectedLength() const = 0;
    virtual float GetProgress() const = 0;
    // 1 ends the request as done without any transfer.
    virtual WebRequestError OnStart();
    virtual void OnAbort() {}
    virtual bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    virtual WebRequestError GetCompletionError() const { return kWebErrorOK; }
    virtual bool IsBusy() const { return false; }
    // Seconds still needed at the rate so far.
    virtual double EstimateRemainingTime() const;

    uint64_t GetReceivedBytes() const { return m_ReceivedBytes.load(std::memory_order_relaxed); }
    bool HasReceivedHeaders() const { return m_HeadersReceived.load(std::memory_order_acquire); }
    void SetHeadersReceived() { m_HeadersReceived.store(true, std::memory_order_release); }
    const core::string& GetContentType() const { return m_ContentType; }
    void SetContentType(const core::string& type) { m_ContentType = type; }
    uintptr_t GetManagedHandle() const { return m_ManagedHandle; }

protected:
    virtual ~DownloadHandler();

    uintptr_t m_ManagedHandle = 0;
    std::atomic<bool> m_HeadersReceived{false};
    std::atomic<bool> m_Done{false};
    std::atomic<int32_t> m_RefCount{1};
    std::atomic<uint64_t> m_ReceivedBytes{0};
    double m_StartTime = 0.0;
    core::string m_ContentType;
};

// Where a request body comes from.
class UploadHandler
{
public:
    enum : uint32_t
    {
        kReadFailed = 0xFFFFFFFFu
    };

    UploadHandler();
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();

    // The next read starts at the first byte.
    virtual void Rewind() = 0;
    // Bytes copied, 0 at the end, kReadFailed on failure.
    virtual uint32_t Read(void* destination, uint32_t size, uint32_t count) = 0;
    virtual uint32_t GetRemaining() const = 0;
    virtual uint64_t GetBytesSent() const = 0;
    virtual float GetProgress() const = 0;
    // The bytes the connection has sent so far.
    virtual void OnSendProgress(uint64_t) {}

    const core::string& GetContentType() const { return m_ContentType; }
    void SetContentType(const char* type) { m_ContentType = type; }

protected:
    virtual ~UploadHandler();

    std::atomic<int32_t> m_RefCount{1};
    uintptr_t m_ManagedHandle = 0;
    core::string m_ContentType;
};

// The status of one response: 0 until it arrives (neither error nor redirect, and final).
class StatusHelper
{
public:
    virtual ~StatusHelper() = default;
    virtual int64_t GetStatusCode() const { return m_Status.load(std::memory_order_acquire); }
    virtual void SetStatusCode(int64_t code) { m_Status.store(code, std::memory_order_release); }
    virtual bool IsError() const { return GetStatusCode() >= 400; }
    virtual bool IsFinal() const
    {
        const int64_t status = GetStatusCode();
        return !IsRedirectStatus(status) && status != 100 && status != 101;
    }
    virtual bool IsRedirect() const { return IsRedirectStatus(GetStatusCode()); }

    static bool IsRedirectStatus(int64_t status)
    {
        return status >= 300 && status <= 308 && status != 304 && status != 306;
    }

private:
    std::atomic<int64_t> m_Status{0};
};
