#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Networking/WebRequest/HeaderHelper.h"
#include "Runtime/Networking/WebRequest/TransportiPhone.h"
#include "Runtime/Networking/WebRequest/WebRequestHandlers.h"
#include "Runtime/Networking/WebRequest/WebRequestTypes.h"

#include <atomic>

// The request's count of holders, changed atomically with a full barrier.
class AtomicRefCounter
{
public:
    void Increment() { m_Count.fetch_add(1, std::memory_order_seq_cst); }
    // A new holder only while another still holds: false once the count reached 0.
    bool IncrementIfHeld()
    {
        int32_t count = m_Count.load(std::memory_order_seq_cst);
        while (count > 0)
        {
            if (m_Count.compare_exchange_weak(count, count + 1, std::memory_order_seq_cst))
                return true;
        }
        return false;
    }
    // True when this was the last holder.
    bool Decrement() { return m_Count.fetch_sub(1, std::memory_order_seq_cst) == 1; }
    int32_t Get() const { return m_Count.load(std::memory_order_seq_cst); }

private:
    std::atomic<int32_t> m_Count{1};
};

// Redirects a request follows itself, one hop at a time.
struct RedirectHelper
{
    static constexpr uint32_t kDefaultLimit = 32;
    static constexpr int32_t kMaxLimit = 128;
    uint32_t limit = kDefaultLimit;
    uint32_t hops = 0;
};

// One response record per hop, appended by the request's worker. The newest is published on its own,
// so the main thread may ask for its status while the worker appends; a record's headers are read once
// the request is done.
class ResponseHelper
{
public:
    ResponseHelper() : m_Records(kMemWebRequest) {}
    ~ResponseHelper();
    WebResponseRecord* Append();
    WebResponseRecord* Last() const { return m_Last.load(std::memory_order_acquire); }
    // The worker's, or anyone's once the request is done.
    size_t GetCount() const { return m_Records.size(); }
    const WebResponseRecord* Get(size_t index) const { return m_Records[index]; }

private:
    dynamic_array<WebResponseRecord*> m_Records;
    std::atomic<WebResponseRecord*> m_Last{nullptr};
};

// What a caller may attach to learn on the main thread that a request ended.
class WebRequestAsyncOperation
{
public:
    virtual void InvokeCompletion() = 0;
    virtual void Release() = 0;

protected:
    ~WebRequestAsyncOperation() = default;
};

// Resolves a redirect's "Location" against the URL it came from, on the main thread. False when the
// resolution failed (the resolver reports why).
typedef bool (*WebRequestRedirectResolver)(const char* url, const char* location, core::string* result);
void SetWebRequestRedirectResolver(WebRequestRedirectResolver resolver);

// Every behaviour and field of a web request. Configured on the main thread while Created; after Begin
// its steps run on the background queue: prepare, one send per hop, finish.
template <class Transport, class RefCounter, class Redirects, class Responses, class Download, class Upload,
          class Headers, class AsyncOperation>
class PlimoWebRequestProto
{
public:
    PlimoWebRequestProto();
    virtual ~PlimoWebRequestProto();
    PlimoWebRequestProto(const PlimoWebRequestProto&) = delete;
    PlimoWebRequestProto& operator=(const PlimoWebRequestProto&) = delete;

    virtual WebRequestError Begin();
    virtual void Abort();
    virtual float GetDownloadProgress() const;
    virtual uint64_t GetDownloadedBytes() const;
    virtual float GetUploadProgress() const;
    virtual uint64_t GetUploadedBytes() const;

    void AddRef() { m_RefCount.Increment(); }
    // AddRef unless the request is already on its way out (its last reference went).
    bool TryAddRef() { return m_RefCount.IncrementIfHeld(); }
    void Release();

    WebRequestError SetRequestHeader(const char* name, const char* value, bool replace)
    {
        return m_RequestHeaders.SetRequestHeader(name, value, replace);
    }
    const Headers& GetRequestHeaders() const { return m_RequestHeaders; }
    WebRequestError SetUploadHandler(Upload* handler);
    WebRequestError SetDownloadHandler(Download* handler);
    WebRequestError SetRedirectLimit(int32_t limit);
    // Opts in, while Created, to a server of this host whose self-signed certificate carries the pinned
    // key ("sha256//<base64>"); off unless asked. 31 outside Created.
    WebRequestError AcceptPinnedKeyForHost(const char* host, const char* pin);
    uint32_t GetRedirectLimit() const { return m_Redirects.limit; }

    // Callers set these only while Created.
    void SetURL(const char* url) { m_URL = url; }
    const core::string& GetURL() const { return m_URL; }
    void SetMethod(uint32_t method) { m_Method = method; }
    uint32_t GetMethod() const { return m_Method; }
    void SetCustomMethod(const char* method) { m_CustomMethod = method; }
    void SetTimeoutMs(uint64_t timeoutMs) { m_TimeoutMs = timeoutMs; }
    void SetCompletionOperation(AsyncOperation* operation) { m_Completion = operation; }

    WebRequestState GetState() const { return WebRequestState(m_State.load(std::memory_order_acquire)); }
    WebRequestError GetError() const { return m_Error.load(std::memory_order_acquire); }
    bool IsDone() const { return GetState() >= kWebRequestDone; }
    // Done, and the worker's last run of its steps is over: nothing of the request runs any more. For
    // the main thread, which schedules every run.
    bool HasStoppedRunning() const;
    int64_t GetResponseCode() const;
    // The last response's headers; null before any.
    const Headers* GetResponseHeaders() const;
    const Responses& GetResponses() const { return m_Responses; }
    const Transport& GetTransport() const { return m_Transport; }
    int32_t GetRefCount() const { return m_RefCount.Get(); }

private:
    typedef void (*Step)(PlimoWebRequestProto* request);

    void ScheduleRunner();
    static void RunSteps(void* request);
    static void PrepareStep(PlimoWebRequestProto* request);
    static void SendStep(PlimoWebRequestProto* request);
    static void RedirectMethodStep(PlimoWebRequestProto* request);
    static void FinishStep(PlimoWebRequestProto* request);
    static void CompleteStep(PlimoWebRequestProto* request);
    static void ResolveRedirectStep(void* request);
    static void CompleteOnMainThread(void* request);
    static void InvokeCompletionOnMainThread(void* operation);
    void SetError(WebRequestError error) { m_Error.store(error, std::memory_order_release); }

    RefCounter m_RefCount;
    Transport m_Transport;
    Redirects m_Redirects;
    Headers m_RequestHeaders;
    Responses m_Responses;
    Download* m_Download = nullptr;
    Upload* m_Upload = nullptr;
    core::string m_URL;
    uint32_t m_Method = kWebMethodGet;
    core::string m_CustomMethod;
    std::atomic<WebRequestError> m_Error{0};
    std::atomic<uint32_t> m_State{kWebRequestCreated};
    dynamic_array<Step> m_Steps;
    Mutex m_StepMutex;
    AsyncOperation* m_Completion = nullptr;
    JobDoneFence m_Fence;
    uint64_t m_TimeoutMs = 0;
    bool m_Option1 = true;
    bool m_Option2 = true;
    std::atomic<bool> m_BeginAccepted{false};
};

typedef PlimoWebRequestProto<TransportiPhone, AtomicRefCounter, RedirectHelper, ResponseHelper, DownloadHandler,
                             UploadHandler, HeaderHelper, WebRequestAsyncOperation>
    PlimoWebRequestProtoiPhone;
