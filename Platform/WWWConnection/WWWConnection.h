#pragma once

#include "Platform/EntryRegistry/CountedObject.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Stands in for the platform's URL connection and its delegate: one hop of a web request run as one
// libcurl easy handle on a thread of the web or the file operation queue. Redirects are never followed:
// a redirect response is handed to the client with "Location" made absolute, and the connection stops.

class WWWOperationQueue;

// What the connection reports to, on the queue thread that runs it. No call comes after the
// connection was cancelled or cleaned up.
class WWWConnectionClient
{
public:
    // headerText is null for responses that are not HTTP (file URLs).
    virtual void OnResponse(int status, int64_t expectedLength, const char* headerText) = 0;
    virtual void OnHTTPError(int status, const char* reasonText) = 0;
    virtual void OnReceiveData(const void* bytes, int32_t length, int32_t expectedLength) = 0;
    virtual void OnSendProgress(int64_t totalBytesWritten) = 0;
    virtual void OnFailure(int platformCode, const char* description) = 0;
    virtual void OnFinish() = 0;

protected:
    ~WWWConnectionClient() = default;
};

// The platform's error codes the connection reports (curl's own code for any other failure).
enum WWWPlatformError : int
{
    kWWWErrorCancelled = -999,
    kWWWErrorTimedOut = -1001,
    kWWWErrorCannotFindHost = -1003,
    kWWWErrorCannotConnectToHost = -1004,
    kWWWErrorNotConnectedToInternet = -1009,
    kWWWErrorCannotDecodeContentData = -1015,
    kWWWErrorNoPermissionsToReadFile = -1102,
    kWWWErrorSecureConnectionFailed = -1200,
    kWWWErrorServerCertificateUntrusted = -1202,
    kWWWErrorCannotWriteToFile = -3003,
    kWWWErrorBadURL = 305,
};
int WWWPlatformErrorFromCurl(int curlCode);
// The standard reason phrase of an HTTP status ("Not Found"); "Unknown" for codes without one.
const char* WWWReasonPhrase(int status);

struct WWWHeaderField
{
    const char* name;
    const char* value;
};

class PlimoWWWConnectionDelegate : public CountedPlatformObject
{
public:
    PlimoWWWConnectionDelegate(WWWConnectionClient* client, const char* method, const WWWHeaderField* headers,
                               size_t headerCount, const char* url);

    WWWConnectionClient* GetClient() const { return m_Client; }
    // The URL without user and password; those are kept apart for one authentication challenge.
    const std::string& GetURL() const { return m_URL; }
    const std::string& GetUser() const { return m_User; }
    const std::string& GetPassword() const { return m_Password; }
    bool IsFileURL() const { return m_IsFile; }
    // The queue the connection was started on, null before.
    WWWOperationQueue* GetQueue() const { return m_Queue; }

    // Accepts, for this host only, a server whose certificate carries the key of this pin
    // ("sha256//<base64>") in place of a chain the system trusts. The host name is still checked.
    void AcceptPinnedKeyForHost(const char* host, const char* pin);

    void Start(const void* body, uint32_t bodyLength, bool waitForCompletion, double timeoutSeconds);

    // Finish, failure, redirect stop, abort and cancel end here. The done flag is kept under the lock,
    // so a signal given before anyone waits is not lost, and every later wait returns at once.
    void SignalDone();
    void WaitForDone();
    bool IsDone();

    // Stops the transfer and finishes the connection; no client call follows. A transfer waiting on its
    // peer is woken at once.
    void Cancel();
    bool IsCancelled() const { return m_Cancelled.load(std::memory_order_acquire); }
    // Cancels and waits for a client call in progress to end and for the transfer to stop: the client
    // is not reached again, and the queue's job has let the connection go.
    void Cleanup();

private:
    ~PlimoWWWConnectionDelegate() override;
    void Destroy() override;

    static void RunOnQueue(void* connection);
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* connection);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* connection);
    static int ProgressCallback(void* connection, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                                int64_t uploaded);

    void Perform();
    // One easy handle's transfer on a multi handle of its own, which a cancel wakes.
    int RunTransfer(void* easy);
    // The queue's job ends: its reference goes under the lock that Cleanup waits on.
    void EndJob();
    void ConfigureHandle(void* easy, bool withCredentials, char* errorBuffer);
    size_t OnHeaderLine(const char* data, size_t length);
    size_t OnBody(const char* data, size_t length);
    void DeliverResponse();
    // Runs a client call unless the connection was cancelled or cleaned up.
    template <typename F>
    void CallClient(F&& call);

    WWWConnectionClient* m_Client;
    std::string m_Method;
    std::vector<std::pair<std::string, std::string>> m_RequestHeaders;
    std::string m_URL;
    std::string m_User;
    std::string m_Password;
    bool m_HasCredentials = false;
    bool m_IsFile = false;
    std::string m_PinnedHost;
    std::string m_PinnedKey;
    std::vector<unsigned char> m_Body;
    double m_TimeoutSeconds = 0.0;
    WWWOperationQueue* m_Queue = nullptr;
    void* m_Easy = nullptr;

    // The response being read, on the queue thread only.
    std::vector<std::pair<std::string, std::string>> m_ResponseFields;
    int m_Status = 0;
    int m_EstimatedLength = 0;
    bool m_ResponseDelivered = false;
    bool m_StoppedAtRedirect = false;
    bool m_AwaitingChallengeAnswer = false;
    int m_RetryCount = 0;
    int64_t m_Uploaded = 0;

    pthread_mutex_t m_ClientLock;
    pthread_mutex_t m_Lock;
    pthread_cond_t m_Condition;
    bool m_Done = false;
    // Under m_Lock: the transfer's multi handle while it runs, and whether the queue's job holds on.
    void* m_Multi = nullptr;
    bool m_JobRunning = false;
    std::atomic<bool> m_Cancelled{false};
};

// The entry points the transport uses. A new connection has one reference, the caller's.
PlimoWWWConnectionDelegate* WWWCreateConnection(WWWConnectionClient* client, const char* method,
                                                const WWWHeaderField* headers, size_t headerCount,
                                                const char* url);
// A timeout of 0 s, or of all-ones, leaves the connection without the platform's own idle limit.
void WWWStartConnection(PlimoWWWConnectionDelegate* connection, const void* body, uint32_t bodyLength,
                        bool waitForCompletion, uint32_t timeoutSeconds);
void WWWSignalConnectionDone(PlimoWWWConnectionDelegate* connection);
void WWWWaitForConnection(PlimoWWWConnectionDelegate* connection);
void WWWCancelConnection(PlimoWWWConnectionDelegate* connection);
// Cleans the connection up and drops the caller's reference.
void WWWDestroyConnection(PlimoWWWConnectionDelegate* connection);

// The two process-wide queues, made on first use.
WWWOperationQueue& GetWWWWebOperationQueue();
WWWOperationQueue& GetWWWFileOperationQueue();

// Lines the connection writes to the system log (standard error unless a sink is set).
typedef void (*WWWSystemLogSink)(const char* line);
void SetWWWSystemLogSink(WWWSystemLogSink sink);
extern const char kWWWPlainHTTPWarning[];
