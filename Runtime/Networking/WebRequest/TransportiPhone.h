#pragma once

#include "Platform/WWWConnection/WWWConnection.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Networking/WebRequest/HeaderHelper.h"
#include "Runtime/Networking/WebRequest/WebRequestTypes.h"

#include <atomic>
#include <cstdint>

class DownloadHandler;
class UploadHandler;
class StatusHelper;

// One response of a request: its status and headers.
struct WebResponseRecord
{
    StatusHelper* status;
    HeaderHelper headers;
};

// The platform's error code of a failed connection as a web-request error.
WebRequestError MapPlatformError(int platformCode);

// The platform transport a web request embeds: each hop of the request runs as one platform connection,
// whose callbacks feed the response record and the download handler and read the upload handler.
// Begin, the waits and Cleanup run on the request's worker thread; Abort on the main thread; the
// callbacks on the connection's queue thread.
class TransportiPhone : public WWWConnectionClient
{
public:
    static constexpr uint64_t kNoTimeoutLimit = ~uint64_t(0);

    TransportiPhone();
    ~TransportiPhone();
    TransportiPhone(const TransportiPhone&) = delete;
    TransportiPhone& operator=(const TransportiPhone&) = delete;

    // Blocks until the hop's connection has ended or a redirect response has arrived. The two options
    // are accepted and ignored.
    WebRequestError Begin(const char* url, uint64_t timeoutMs, uint32_t method, const char* customMethod,
                          bool option1, bool option2, const HeaderHelper* headers, UploadHandler* upload,
                          DownloadHandler* download, WebResponseRecord* response);
    WebRequestError WaitForCompletion();
    void WaitAndCancel();
    // Every later hop to this host accepts a server whose certificate carries the pinned key
    // ("sha256//<base64>") in place of a chain the system trusts; other hosts are checked as always.
    void AcceptPinnedKeyForHost(const char* host, const char* pin);
    void Cleanup();
    void Abort();

    WebRequestError GetError() const { return m_Error.load(std::memory_order_acquire); }
    int64_t GetResponseCode() const;
    bool IsAborted() const { return m_Aborted.load(std::memory_order_acquire); }
    // The platform's or the HTTP reason text of the last failure. Read once the hop has ended.
    const core::string& GetErrorText() const { return m_ErrorText; }
    // With the all-ones time-out the content is completed when the connection finishes, and only then.
    bool HasCompletedContent() const { return m_ContentCompleted.load(std::memory_order_acquire); }
    PlimoWWWConnectionDelegate* GetConnection() const { return m_Connection.load(std::memory_order_acquire); }

    // Connection callbacks.
    void OnResponse(int status, int64_t expectedLength, const char* headerText) override;
    void OnHTTPError(int status, const char* reasonText) override;
    void OnReceiveData(const void* bytes, int32_t length, int32_t expectedLength) override;
    void OnSendProgress(int64_t totalBytesWritten) override;
    void OnFailure(int platformCode, const char* description) override;
    void OnFinish() override;

private:
    // True when the request's own time-out has passed: the connection is then cancelled.
    bool CheckTimeout();

    UploadHandler* m_Upload = nullptr;
    DownloadHandler* m_Download = nullptr;
    WebResponseRecord* m_Response = nullptr;
    core::string m_ErrorText;
    core::string m_PinnedHost;
    core::string m_PinnedKey;
    std::atomic<PlimoWWWConnectionDelegate*> m_Connection{nullptr};
    // Abort and the hop's creation of its connection exclude each other.
    Mutex m_ConnectionMutex;
    std::atomic<bool> m_Aborted{false};
    bool m_CompleteOnFinish = false;
    std::atomic<bool> m_ContentCompleted{false};
    std::atomic<WebRequestError> m_Error{0};
    double m_StartTime = 0.0;
    double m_Timeout = 0.0;
};

// Seconds a download still needs at the rate it has had since it started: (total - received) bytes at
// received / elapsed bytes a second, the elapsed time at least 0.1 s.
double EstimateRemainingDownloadTime(int32_t received, int32_t total, double startTime, double now);
