/*
 * Runs a web request as a stack of steps that a background worker pops. Begin pushes prepare, send
 * and finish, and a redirect pushes another send, so each hop reuses the one transport and gets
 * its own response record. A null step ends the worker's run where work must go to the main
 * thread; the callback there schedules a new run, which carries on with what is left on the stack.
 * Steps report through the shared error, and the final state is stored once the request has ended.
 * The runs hold a reference until the stack is empty.
 */
#include "Runtime/Networking/WebRequest/WebRequestProto.h"

#include "Runtime/Core/Jobs/BackgroundTaskQueue.h"
#include "Runtime/Core/Jobs/WorkerJobQueue.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace
{
std::atomic<WebRequestRedirectResolver> s_RedirectResolver{nullptr};

// The URL as it may be logged: a user and password in it are left out.
core::string WithoutCredentials(const core::string& url)
{
    const char* text = url.c_str();
    const char* scheme = std::strstr(text, "://");
    if (scheme == nullptr)
        return url;
    const char* authority = scheme + 3;
    const size_t authorityLength = std::strcspn(authority, "/?#");
    const char* at = static_cast<const char*>(std::memchr(authority, '@', authorityLength));
    if (at == nullptr)
        return url;
    core::string shown(text, size_t(authority - text), kMemWebRequest);
    shown.append(at + 1);
    return shown;
}

// Whether the URL's scheme is http or https, in any letter case.
bool HasWebScheme(const core::string& url)
{
    const char* text = url.c_str();
    const char* colon = std::strchr(text, ':');
    const size_t length = colon != nullptr ? size_t(colon - text) : 0;
    return (length == 4 && strncasecmp(text, "http", 4) == 0) || (length == 5 && strncasecmp(text, "https", 5) == 0);
}
} // namespace

void SetWebRequestRedirectResolver(WebRequestRedirectResolver resolver)
{
    s_RedirectResolver.store(resolver, std::memory_order_release);
}

ResponseHelper::~ResponseHelper()
{
    for (WebResponseRecord* record : m_Records)
    {
        PLIMO_DELETE(record->status, kMemWebRequest);
        PLIMO_DELETE(record, kMemWebRequest);
    }
}

WebResponseRecord* ResponseHelper::Append()
{
    WebResponseRecord* record = PLIMO_NEW(WebResponseRecord, kMemWebRequest);
    record->status = PLIMO_NEW(StatusHelper, kMemWebRequest);
    m_Records.push_back(record);
    // Published only after the status is attached and the record stored, so a reader that gets the
    // record through Last() finds its status pointer set.
    m_Last.store(record, std::memory_order_release);
    return record;
}

#define PROTO_TEMPLATE                                                                                            \
    template <class Transport, class RefCounter, class Redirects, class Responses, class Download, class Upload, \
              class Headers, class AsyncOperation>
#define PROTO PlimoWebRequestProto<Transport, RefCounter, Redirects, Responses, Download, Upload, Headers, AsyncOperation>

PROTO_TEMPLATE
PROTO::PlimoWebRequestProto() : m_URL(kMemWebRequest), m_CustomMethod(kMemWebRequest), m_Steps(kMemWebRequest)
{
}

PROTO_TEMPLATE
PROTO::~PlimoWebRequestProto()
{
    if (m_Download != nullptr)
        m_Download->Release();
    if (m_Upload != nullptr)
        m_Upload->Release();
    if (m_Completion != nullptr)
        m_Completion->Release();
}

// The last holder aborts the transport, runs the virtual destructor in place and frees the memory
// by label, so a request must have been allocated under kMemWebRequest and not with plain new.
// While steps are pending, the runner's reference keeps this from happening.
PROTO_TEMPLATE
void PROTO::Release()
{
    if (!m_RefCount.Decrement())
        return;
    Abort();
    this->~PlimoWebRequestProto();
    FreeWithLabel(this, kMemWebRequest);
}

PROTO_TEMPLATE
WebRequestError PROTO::SetUploadHandler(Upload* handler)
{
    // The state stays Created until the first send starts, so m_BeginAccepted is what closes the
    // gap between Begin and that moment, when the worker may already be using the handler.
    if (GetState() != kWebRequestCreated || m_BeginAccepted.load())
        return kWebErrorCannotModify;
    // Without this return, setting the same handler again could release its last reference before
    // AddRef takes a new one.
    if (handler == m_Upload)
        return kWebErrorOK;
    if (m_Upload != nullptr)
        m_Upload->Release();
    m_Upload = handler;
    if (handler != nullptr)
        handler->AddRef();
    return kWebErrorOK;
}

PROTO_TEMPLATE
WebRequestError PROTO::SetDownloadHandler(Download* handler)
{
    if (GetState() != kWebRequestCreated || m_BeginAccepted.load())
        return kWebErrorCannotModify;
    if (handler == m_Download)
        return kWebErrorOK;
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = handler;
    if (handler != nullptr)
        handler->AddRef();
    return kWebErrorOK;
}

// A negative limit is stored as the largest uint32_t, which in practice never stops a request.
// Above 128 is refused, and so is a limit below the hops already taken: with 3 hops behind it, 2
// fails and 3 is accepted.
PROTO_TEMPLATE
WebRequestError PROTO::SetRedirectLimit(int32_t limit)
{
    if (limit > Redirects::kMaxLimit || (limit >= 0 && uint32_t(limit) < m_Redirects.hops))
        return kWebErrorInvalidRedirectLimit;
    m_Redirects.limit = limit < 0 ? ~uint32_t(0) : uint32_t(limit);
    return kWebErrorOK;
}

PROTO_TEMPLATE
WebRequestError PROTO::AcceptPinnedKeyForHost(const char* host, const char* pin)
{
    if (GetState() != kWebRequestCreated || m_BeginAccepted.load())
        return kWebErrorCannotModify;
    m_Transport.AcceptPinnedKeyForHost(host, pin);
    return kWebErrorOK;
}

PROTO_TEMPLATE
WebRequestError PROTO::Begin()
{
    if (GetState() != kWebRequestCreated || m_BeginAccepted.exchange(true))
        return kWebErrorAlreadySent;
    // The stack is popped from the back, so these run as prepare, send, finish, and finish stays
    // at the bottom under whatever redirects add.
    m_Steps.push_back(&FinishStep);
    m_Steps.push_back(&SendStep);
    m_Steps.push_back(&PrepareStep);
    AddRef();
    ScheduleRunner();
    return kWebErrorOK;
}

PROTO_TEMPLATE
void PROTO::Abort()
{
    m_Transport.Abort();
}

PROTO_TEMPLATE
float PROTO::GetDownloadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_Download != nullptr ? m_Download->GetProgress() : 0.0f;
}

PROTO_TEMPLATE
uint64_t PROTO::GetDownloadedBytes() const
{
    return m_Download != nullptr ? m_Download->GetReceivedBytes() : 0;
}

PROTO_TEMPLATE
float PROTO::GetUploadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_Upload != nullptr ? m_Upload->GetProgress() : 0.0f;
}

PROTO_TEMPLATE
uint64_t PROTO::GetUploadedBytes() const
{
    return m_Upload != nullptr ? m_Upload->GetBytesSent() : 0;
}

// CompleteStep stores the done state while its run still has to unlock the mutex and drop its
// reference, so the state alone is not enough; the fence covers the rest of that run.
PROTO_TEMPLATE
bool PROTO::HasStoppedRunning() const
{
    return IsDone() && (m_Fence.IsEmpty() || WorkerJobQueue::IsComplete(m_Fence));
}

// 0 before the first send, -1 once a send failed with no response code from the transport.
PROTO_TEMPLATE
int64_t PROTO::GetResponseCode() const
{
    const WebResponseRecord* last = m_Responses.Last();
    return last != nullptr ? last->status->GetStatusCode() : 0;
}

PROTO_TEMPLATE
const Headers* PROTO::GetResponseHeaders() const
{
    const WebResponseRecord* last = m_Responses.Last();
    return last != nullptr ? &last->headers : nullptr;
}

PROTO_TEMPLATE
void PROTO::ScheduleRunner()
{
    m_Fence = GetBackgroundTaskQueue().ScheduleJob(&RunSteps, this);
}

PROTO_TEMPLATE
void PROTO::RunSteps(void* data)
{
    PlimoWebRequestProto* request = static_cast<PlimoWebRequestProto*>(data);
    // The main-thread callback may schedule the next run before this one has popped its null step;
    // the mutex holds that run back until then, so the two never pop from the stack together.
    request->m_StepMutex.Lock();
    while (!request->m_Steps.empty())
    {
        const Step step = request->m_Steps.back();
        request->m_Steps.pop_back();
        if (step == nullptr)
        {
            // A main-thread step schedules the runner again; the steps keep their reference.
            request->m_StepMutex.Unlock();
            return;
        }
        step(request);
    }
    request->m_StepMutex.Unlock();
    request->Release();
}

PROTO_TEMPLATE
void PROTO::PrepareStep(PlimoWebRequestProto* request)
{
    if (request->m_Upload != nullptr)
    {
        request->m_Upload->Rewind();
        if (request->m_RequestHeaders.FindHeader("Content-Type") == nullptr)
        {
            const core::string& type = request->m_Upload->GetContentType();
            request->SetRequestHeader("Content-Type", type.empty() ? "application/octet-stream" : type.c_str(),
                                      true);
        }
    }
    request->m_RequestHeaders.SetHeader("X-Plimo-Version", kWebRequestEngineVersion, true);
    if (request->m_Download != nullptr)
    {
        const WebRequestError started = request->m_Download->OnStart();
        if (started != kWebErrorOK)
        {
            request->SetError(started);
            return;
        }
    }
    // Brings in an abort made before the send, which so far is known only to the transport;
    // SendStep then sees the error and sends nothing.
    request->SetError(request->m_Transport.GetError());
}

PROTO_TEMPLATE
void PROTO::SendStep(PlimoWebRequestProto* request)
{
    const WebResponseRecord* last = request->m_Responses.Last();
    if (request->GetError() != kWebErrorOK || (last != nullptr && last->status->IsFinal()))
        return;
    if (request->m_Upload != nullptr)
        request->m_Upload->Rewind();
    // Only a 307 sends the body again on a redirect hop.
    const bool sendBody = last == nullptr || !last->status->IsRedirect() || last->status->GetStatusCode() == 307;
    WebResponseRecord* record = request->m_Responses.Append();
    request->m_State.store(kWebRequestInProgress, std::memory_order_release);

    const WebRequestError result = request->m_Transport.Begin(
        request->m_URL.c_str(), request->m_TimeoutMs, request->m_Method, request->m_CustomMethod.c_str(),
        request->m_Option1, request->m_Option2, &request->m_RequestHeaders, sendBody ? request->m_Upload : nullptr,
        request->m_Download, record);
    if (IsWebRequestFailure(result))
    {
        request->SetError(result);
        const int64_t code = request->m_Transport.GetResponseCode();
        record->status->SetStatusCode(code != 0 ? code : -1);
        return;
    }
    record->status->SetStatusCode(request->m_Transport.GetResponseCode());
    if (!record->status->IsRedirect())
    {
        const WebRequestError completed = request->m_Transport.WaitForCompletion();
        // A status of 400 or more takes the place of the transport's own result, so a 404 ends as
        // kWebErrorHTTPError even if the transfer went well.
        request->SetError(record->status->GetStatusCode() >= 400 ? kWebErrorHTTPError : completed);
        return;
    }
    // Counted before the test, so a limit of 0 fails on the first redirect (0 < 1) and a limit of
    // 2 follows two and fails on the third (2 < 3).
    request->m_Redirects.hops += 1;
    if (request->m_Redirects.limit < request->m_Redirects.hops)
    {
        request->SetError(kWebErrorRedirectLimitExceeded);
        return;
    }
    if (record->headers.FindHeader("Location") == nullptr)
    {
        request->SetError(kWebErrorRedirectWithoutLocation);
        return;
    }
    // Pushed in reverse: the null step ends this run, and after the main thread has resolved the
    // URL the next run does the method step and then the send.
    request->m_Steps.push_back(&SendStep);
    request->m_Steps.push_back(&RedirectMethodStep);
    request->m_Steps.push_back(nullptr);
    GetBackgroundTaskQueue().QueueMainThreadCallback(&ResolveRedirectStep, request);
    request->SetError(kWebErrorOK);
}

PROTO_TEMPLATE
void PROTO::ResolveRedirectStep(void* data)
{
    PlimoWebRequestProto* request = static_cast<PlimoWebRequestProto*>(data);
    // An aborted (or timed-out) request resolves nothing and runs on to its finish: the engine may be
    // quitting.
    if (request->m_Transport.IsAborted())
    {
        request->SetError(request->m_Transport.GetError());
        request->ScheduleRunner();
        return;
    }
    const WebResponseRecord* last = request->m_Responses.Last();
    const core::string* location = last->headers.FindHeader("Location");
    const bool fromWeb = HasWebScheme(request->m_URL);
    bool resolved = true;
    // With no resolver a relative Location such as "/next" is stored as it is; it has no web
    // scheme, so a request from an http URL ends with kWebErrorRedirectWithoutLocation.
    if (WebRequestRedirectResolver resolver = s_RedirectResolver.load(std::memory_order_acquire))
    {
        core::string target(kMemWebRequest);
        resolved = resolver(request->m_URL.c_str(), location->c_str(), &target);
        if (resolved)
            request->m_URL = target;
        else
            request->m_URL.clear();
    }
    else
        request->m_URL = *location;
    // A server's answer leads only to another web address: a local file or another scheme, which anyone
    // on a plain connection's path could name, is not followed, and nothing of it reaches the handler.
    if (fromWeb && resolved && !HasWebScheme(request->m_URL))
        request->SetError(kWebErrorRedirectWithoutLocation);
    request->ScheduleRunner();
}

PROTO_TEMPLATE
void PROTO::RedirectMethodStep(PlimoWebRequestProto* request)
{
    // The resolution ended the request (a refused hop, an abort): it runs on to its finish.
    if (IsWebRequestFailure(request->GetError()))
        return;
    const int64_t status = request->m_Responses.Last()->status->GetStatusCode();
    // 302 and 303 turn the method into GET, while a 307 keeps the method and, in SendStep, the
    // body.
    if (status == 302 || status == 303)
    {
        request->m_Method = kWebMethodGet;
        if (request->m_Download == nullptr)
            LogReport(kLogModeWarning, 0, "Redirect to %s expects a GET, but DownloadHandler is not set",
                      WithoutCredentials(request->m_URL).c_str());
    }
    // The redirect response must be finished before SendStep starts the same transport again; a
    // failure here makes that step return without sending.
    request->SetError(request->m_Transport.WaitForCompletion());
}

PROTO_TEMPLATE
void PROTO::FinishStep(PlimoWebRequestProto* request)
{
    if (!IsWebRequestFailure(request->GetError()))
        request->m_Transport.WaitAndCancel();
    request->m_Transport.Cleanup();
    if (Download* download = request->m_Download)
    {
        // Polls every 10 ms, so that neither OnAbort nor CompleteContent is called from here while
        // the handler reports itself busy.
        while (download->IsBusy())
            usleep(10000);
        if (IsWebRequestFailure(request->GetError()))
            download->OnAbort();
        else if (!request->m_Transport.HasCompletedContent())
        {
            void* context = download->GetCompletionContext();
            if (download->NeedsMainThreadCompletion(context))
            {
                // The null step on top ends this run; CompleteOnMainThread finishes the content
                // and schedules the run that pops CompleteStep. Returning here keeps CompleteStep
                // from running twice.
                request->m_Steps.push_back(&CompleteStep);
                request->m_Steps.push_back(nullptr);
                GetBackgroundTaskQueue().QueueMainThreadCallback(&CompleteOnMainThread, request);
                return;
            }
            download->CompleteContent();
        }
    }
    CompleteStep(request);
}

PROTO_TEMPLATE
void PROTO::CompleteOnMainThread(void* data)
{
    PlimoWebRequestProto* request = static_cast<PlimoWebRequestProto*>(data);
    request->m_Download->CompleteContent();
    request->ScheduleRunner();
}

PROTO_TEMPLATE
void PROTO::CompleteStep(PlimoWebRequestProto* request)
{
    // A handler's own failure counts; its silence keeps a done-without-transfer result.
    if (request->m_Download != nullptr && !IsWebRequestFailure(request->GetError()))
    {
        const WebRequestError completion = request->m_Download->GetCompletionError();
        if (completion != kWebErrorOK)
            request->SetError(completion);
    }
    const WebRequestError error = request->GetError();
    const uint32_t state = error <= kWebErrorDoneWithoutTransfer ? kWebRequestDone
                           : error == kWebErrorHTTPError         ? kWebRequestHTTPError
                                                                 : kWebRequestFailed;
    if (AsyncOperation* operation = request->m_Completion)
    {
        // The reference now belongs to the queued callback, so the destructor must not release it
        // again; the callback gets the operation alone and does not need the request to be alive.
        request->m_Completion = nullptr;
        GetBackgroundTaskQueue().QueueMainThreadCallback(&InvokeCompletionOnMainThread, operation);
    }
    // Stored with release as the last write, so a thread that reads the done state through
    // GetState also sees the final error and the response records.
    request->m_State.store(state, std::memory_order_release);
}

PROTO_TEMPLATE
void PROTO::InvokeCompletionOnMainThread(void* data)
{
    AsyncOperation* operation = static_cast<AsyncOperation*>(data);
    operation->InvokeCompletion();
    operation->Release();
}

template class PlimoWebRequestProto<TransportiPhone, AtomicRefCounter, RedirectHelper, ResponseHelper,
                                    DownloadHandler, UploadHandler, HeaderHelper, WebRequestAsyncOperation>;
