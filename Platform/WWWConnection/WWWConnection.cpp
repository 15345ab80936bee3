/*
 * Runs HTTP and file downloads through curl on two shared queues and passes the results to a
 * client as callbacks. Starting a connection queues a job that performs the transfer on a queue
 * thread; curl's header, body and progress callbacks turn into client calls there, and a job not
 * cancelled or stopped at a redirect ends with a finish call. One lock guards the client pointer,
 * another the done, running and transfer-handle state that waiting and cancelling threads share.
 * Redirects are handed to the client instead of followed, and a 401 is answered once with the
 * URL's own credentials.
 */
#include "Platform/WWWConnection/WWWConnection.h"

#include "Platform/WWWConnection/WWWOperationQueue.h"

#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

const char kWWWPlainHTTPWarning[] =
    "You are using download over http. Currently Plimo adds NSAllowsArbitraryLoads to Info.plist to simplify "
    "transition, but it will be removed soon. Please consider updating to https.";

namespace
{
// Null means standard error. The sink is loaded once and then called, so a sink just replaced may
// still be running on another thread.
std::atomic<WWWSystemLogSink> s_LogSink{nullptr};
// Set once, when the queues are destroyed; running transfers read it to stop early.
std::atomic<bool> s_ShuttingDown{false};

void WriteSystemLog(const char* line)
{
    if (WWWSystemLogSink sink = s_LogSink.load(std::memory_order_acquire))
        sink(line);
    else
        std::fprintf(stderr, "%s\n", line);
}

int ActiveProcessorCount()
{
    // sysconf gives -1 when it cannot tell; falling back to 1 keeps both queue sizes above zero.
    // With 4 processors the web queue is given 20 and the file queue 4.
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int(count) : 1;
}

// curl's process-wide state and the two queues live together: at exit the queues stop their
// transfers and join their threads before curl is cleaned up.
struct WWWQueues
{
    WWWQueues()
        : initialized(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK),
          web("com.plimo.player.WebOperationQueue", 5 * ActiveProcessorCount()),
          file("com.plimo.player.FileOperationQueue", ActiveProcessorCount())
    {
    }
    ~WWWQueues()
    {
        // The flag goes up before the waits, or they would last until each transfer ended by
        // itself. Nothing wakes a transfer's poll here, so a silent one notices within about a
        // second.
        s_ShuttingDown.store(true, std::memory_order_release);
        web.WaitUntilIdle();
        file.WaitUntilIdle();
    }
    struct GlobalCleanup
    {
        ~GlobalCleanup() { curl_global_cleanup(); }
    };
    // Declared first, destroyed last: after both queues have joined their threads.
    GlobalCleanup cleanup;
    // Members are built in declaration order, so curl's global set-up runs here before either
    // queue exists.
    bool initialized;
    WWWOperationQueue web;
    WWWOperationQueue file;
};

// Built on first use and destroyed at exit. The connection constructor calls this before its first
// curl call, so curl is set up by then.
WWWQueues& Queues()
{
    static WWWQueues queues;
    return queues;
}

bool IsRedirectStatus(int status)
{
    // 304 answers a conditional request and 306 is no longer used, so neither leads to another
    // URL; 301 and 308 pass, 309 does not.
    return status >= 300 && status <= 308 && status != 304 && status != 306;
}

// Narrows the range in place: line ends go from the back, blanks and tabs from the front. Blanks
// before the line end stay, so " a \r\n" becomes "a ".
void TrimLineEnd(const char*& begin, const char*& end)
{
    while (end > begin && (end[-1] == '\r' || end[-1] == '\n'))
        --end;
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
}

// Copies the part into a string and gives curl's allocation back. A missing part and an empty one
// both return "", so callers that must tell them apart pass `present`.
std::string CurlUrlPart(CURLU* url, CURLUPart part, unsigned flags, bool* present)
{
    char* text = nullptr;
    const bool found = curl_url_get(url, part, &text, flags) == CURLUE_OK && text != nullptr;
    std::string result = found ? text : "";
    curl_free(text);
    if (present != nullptr)
        *present = found;
    return result;
}
} // namespace

// The one table from curl's results to the platform's codes.
int WWWPlatformErrorFromCurl(int curlCode)
{
    // A result without a case passes through as curl's own number, so a caller can receive either
    // a platform code or a curl code.
    switch (curlCode)
    {
    // Reached when the progress callback returns nonzero and when RunTransfer leaves its loop at
    // shutdown, so a client still attached then hears of a cancellation.
    case CURLE_ABORTED_BY_CALLBACK:
        return kWWWErrorCancelled;
    case CURLE_OPERATION_TIMEDOUT:
        return kWWWErrorTimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
        return kWWWErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return kWWWErrorCannotConnectToHost;
    case CURLE_INTERFACE_FAILED:
        return kWWWErrorNotConnectedToInternet;
    case CURLE_BAD_CONTENT_ENCODING:
        return kWWWErrorCannotDecodeContentData;
    case CURLE_FILE_COULDNT_READ_FILE:
    case CURLE_READ_ERROR:
        return kWWWErrorNoPermissionsToReadFile;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return kWWWErrorSecureConnectionFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return kWWWErrorServerCertificateUntrusted;
    // curl also gives this when a header or body callback returns 0. Perform sorts out the
    // deliberate stops (cancel, challenge, redirect) before it consults this table.
    case CURLE_WRITE_ERROR:
        return kWWWErrorCannotWriteToFile;
    case CURLE_URL_MALFORMAT:
        return kWWWErrorBadURL;
    default:
        return curlCode;
    }
}

// Status text is rebuilt from the number alone, so the server's own phrase does not matter. The
// results are literals and stay valid after the call.
const char* WWWReasonPhrase(int status)
{
    switch (status)
    {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 422: return "Unprocessable Content";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

PlimoWWWConnectionDelegate::PlimoWWWConnectionDelegate(WWWConnectionClient* client, const char* method,
                                                       const WWWHeaderField* headers, size_t headerCount,
                                                       const char* url)
    : m_Client(client), m_Method(method != nullptr ? method : "GET")
{
    // The client lock is held while the client is called, so it is recursive: a client call may
    // take it again on the same thread. m_Lock is a plain mutex and must not be held across a
    // client call.
    pthread_mutexattr_t recursive;
    pthread_mutexattr_init(&recursive);
    pthread_mutexattr_settype(&recursive, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_ClientLock, &recursive);
    pthread_mutexattr_destroy(&recursive);
    pthread_mutex_init(&m_Lock, nullptr);
    pthread_cond_init(&m_Condition, nullptr);

    for (size_t i = 0; i < headerCount; ++i)
        m_RequestHeaders.emplace_back(headers[i].name, headers[i].value);

    Queues();
    m_URL = url != nullptr ? url : "";
    CURLU* parsed = curl_url();
    // The flag lets schemes curl cannot transfer parse too; those fail later, in the transfer. If
    // parsing fails, the URL stays as given and curl reports the error through OnFailure.
    if (parsed != nullptr && curl_url_set(parsed, CURLUPART_URL, m_URL.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
    {
        const std::string scheme = CurlUrlPart(parsed, CURLUPART_SCHEME, 0, nullptr);
        m_IsFile = strcasecmp(scheme.c_str(), "file") == 0;
        bool hasUser = false;
        std::string user = CurlUrlPart(parsed, CURLUPART_USER, CURLU_URLDECODE, &hasUser);
        // Credentials leave the URL here and are held back until the server answers 401. With
        // "u%40x:p@host/a" the user becomes "u@x", the password "p", and the URL keeps only host
        // and path.
        if (hasUser)
        {
            m_User = std::move(user);
            m_Password = CurlUrlPart(parsed, CURLUPART_PASSWORD, CURLU_URLDECODE, nullptr);
            m_HasCredentials = true;
            curl_url_set(parsed, CURLUPART_USER, nullptr, 0);
            curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
            m_URL = CurlUrlPart(parsed, CURLUPART_URL, 0, nullptr);
        }
        if (strcasecmp(scheme.c_str(), "http") == 0)
            WriteSystemLog(kWWWPlainHTTPWarning);
    }
    curl_url_cleanup(parsed);
}

PlimoWWWConnectionDelegate::~PlimoWWWConnectionDelegate()
{
    pthread_cond_destroy(&m_Condition);
    pthread_mutex_destroy(&m_Lock);
    pthread_mutex_destroy(&m_ClientLock);
}

void PlimoWWWConnectionDelegate::Destroy()
{
    // The object must come from `new`, as WWWCreateConnection makes it, and nothing may touch it
    // after this.
    delete this;
}

void PlimoWWWConnectionDelegate::AcceptPinnedKeyForHost(const char* host, const char* pin)
{
    // Call before Start: the queue thread reads both strings without a lock. A null host becomes
    // empty, which leaves pinning off.
    m_PinnedHost = host != nullptr ? host : "";
    m_PinnedKey = pin != nullptr ? pin : "";
}

// Everything the job reads is stored before AddJob, since the queue thread reads these fields
// without a lock. The body is copied, so the caller's buffer need only last for this call.
void PlimoWWWConnectionDelegate::Start(const void* body, uint32_t bodyLength, bool waitForCompletion,
                                       double timeoutSeconds)
{
    if (body != nullptr && bodyLength != 0)
        m_Body.assign(static_cast<const unsigned char*>(body), static_cast<const unsigned char*>(body) + bodyLength);
    m_TimeoutSeconds = timeoutSeconds;
    m_Queue = m_IsFile ? &Queues().file : &Queues().web;
    // The queued job holds a reference of its own until it has run.
    Retain();
    pthread_mutex_lock(&m_Lock);
    // Set before the job is queued; otherwise Cleanup could find it false and return while the job
    // is still to run.
    m_JobRunning = true;
    pthread_mutex_unlock(&m_Lock);
    m_Queue->AddJob(&RunOnQueue, this);
    if (waitForCompletion)
        WaitForDone();
}

void PlimoWWWConnectionDelegate::SignalDone()
{
    pthread_mutex_lock(&m_Lock);
    // Done means that waiters may go on, not that the job is over: a redirect or a cancel sets it
    // while the job still runs. Cleanup waits for m_JobRunning instead.
    m_Done = true;
    pthread_cond_broadcast(&m_Condition);
    pthread_mutex_unlock(&m_Lock);
}

void PlimoWWWConnectionDelegate::WaitForDone()
{
    pthread_mutex_lock(&m_Lock);
    // The loop guards against spurious wake-ups and against broadcasts meant for Cleanup, which
    // waits on the same condition.
    while (!m_Done)
        pthread_cond_wait(&m_Condition, &m_Lock);
    pthread_mutex_unlock(&m_Lock);
}

bool PlimoWWWConnectionDelegate::IsDone()
{
    pthread_mutex_lock(&m_Lock);
    const bool done = m_Done;
    pthread_mutex_unlock(&m_Lock);
    return done;
}

void PlimoWWWConnectionDelegate::Cancel()
{
    // The flag is set before the wake-up, so the woken loop sees it. If the transfer has not yet
    // published its handle, its first check of the flag catches the cancel. Holding m_Lock keeps
    // the handle alive during the wake-up, because RunTransfer clears m_Multi under that lock
    // before freeing it.
    m_Cancelled.store(true, std::memory_order_release);
    pthread_mutex_lock(&m_Lock);
    m_Done = true;
    pthread_cond_broadcast(&m_Condition);
    // A transfer waiting on a silent peer would only notice at its next poll.
    if (m_Multi != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(m_Multi));
    pthread_mutex_unlock(&m_Lock);
}

void PlimoWWWConnectionDelegate::Cleanup()
{
    // Cancelling comes first so that the transfer is already stopping. Taking the client lock then
    // waits out a client call in progress, and later ones find no client.
    Cancel();
    pthread_mutex_lock(&m_ClientLock);
    m_Client = nullptr;
    pthread_mutex_unlock(&m_ClientLock);
    // Nothing of the connection outlives its owner's cleanup: the engine may go right after it.
    pthread_mutex_lock(&m_Lock);
    // A job still in the queue counts as running: it must get its turn, skip its transfer and end.
    // Calling this from inside a client call would wait for the very job that is making the call.
    while (m_JobRunning)
        pthread_cond_wait(&m_Condition, &m_Lock);
    pthread_mutex_unlock(&m_Lock);
}

void PlimoWWWConnectionDelegate::EndJob()
{
    pthread_mutex_lock(&m_Lock);
    m_JobRunning = false;
    pthread_cond_broadcast(&m_Condition);
    // An owner waiting in Cleanup still holds its reference, so this is the last only when nobody does.
    const bool last = DropReference();
    // The job's reference is dropped under the lock, so it is gone before a waiting Cleanup can
    // return. After the unlock another thread may free the object, hence the saved `last` and no
    // further use of members unless it is true.
    pthread_mutex_unlock(&m_Lock);
    if (last)
        Destroy();
}

template <typename F>
void PlimoWWWConnectionDelegate::CallClient(F&& call)
{
    // The client and the cancel flag are tested under the lock that is held through the call, so
    // Cleanup cannot take the client away halfway.
    pthread_mutex_lock(&m_ClientLock);
    if (m_Client != nullptr && !IsCancelled())
        call(*m_Client);
    pthread_mutex_unlock(&m_ClientLock);
}

void PlimoWWWConnectionDelegate::RunOnQueue(void* connection)
{
    PlimoWWWConnectionDelegate* self = static_cast<PlimoWWWConnectionDelegate*>(connection);
    // A job cancelled while queued skips the transfer but must still signal and end, or Cleanup
    // would wait forever. EndJob comes last because it may delete the object.
    if (!self->IsCancelled())
        self->Perform();
    self->SignalDone();
    self->EndJob();
}

void PlimoWWWConnectionDelegate::ConfigureHandle(void* handle, bool withCredentials, char* errorBuffer)
{
    CURL* easy = static_cast<CURL*>(handle);
    curl_easy_setopt(easy, CURLOPT_URL, m_URL.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Redirects stop at this hop; DeliverResponse passes the target on.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Transfers run on several threads, where curl's use of signals for time-outs would be
    // unsuitable.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // curl keeps the pointer, so the buffer must outlive the handle; it lives in Perform's frame.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!m_PinnedHost.empty())
    {
        // The pin applies only when this URL's host matches the pinned one, ignoring case; for
        // other hosts the settings above stand.
        CURLU* parsed = curl_url();
        bool found = false;
        std::string host;
        if (curl_url_set(parsed, CURLUPART_URL, m_URL.c_str(), 0) == CURLUE_OK)
            host = CurlUrlPart(parsed, CURLUPART_HOST, 0, &found);
        curl_url_cleanup(parsed);
        if (found && strcasecmp(host.c_str(), m_PinnedHost.c_str()) == 0)
        {
            // The pin stands in for the chain of trust for this one host; the name is still checked.
            curl_easy_setopt(easy, CURLOPT_PINNEDPUBLICKEY, m_PinnedKey.c_str());
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
        }
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // curl calls the progress callback only with this set to 0, and both upload reports and early
    // aborts depend on it.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    const bool hasBody = !m_Body.empty();
    if (hasBody)
    {
        // The explicit size lets the body hold zero bytes. curl does not copy these bytes, so
        // m_Body must not change until the transfer ends. POSTFIELDS makes the request a POST; for
        // a PUT with a body, CUSTOMREQUEST then changes just the verb.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_Body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_Body.data());
        if (m_Method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_Method.c_str());
    }
    else if (m_Method == "GET")
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    else if (m_Method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (m_Method == "POST")
    {
        // An explicit empty body; without one curl would try to read the data for the POST through
        // its read callback.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(0));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    }
    else
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_Method.c_str());

    // The platform's time-out is an idle limit: a transfer that moves nothing for that long ends.
    if (m_TimeoutSeconds > 0.0 && m_TimeoutSeconds < 4294967295.0)
    {
        // Whole seconds, at least one: 0.4 gives 1 and 30.9 gives 30. Zero, and the largest
        // uint32_t value, set no limit here. The same number bounds connecting and the time spent
        // below one byte a second.
        const long seconds = m_TimeoutSeconds < 1.0 ? 1L : long(m_TimeoutSeconds);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, seconds);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
    }

    if (withCredentials)
    {
        curl_easy_setopt(easy, CURLOPT_USERNAME, m_User.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, m_Password.c_str());
        // The fields are still those of the 401 that led here, as they are cleared at the next
        // status line. An offer of "Basic realm=..." selects Basic, which curl can send with the
        // first request; otherwise the choice is left to curl.
        long scheme = CURLAUTH_ANY;
        for (const auto& field : m_ResponseFields)
        {
            if (strcasecmp(field.first.c_str(), "WWW-Authenticate") == 0 &&
                strncasecmp(field.second.c_str(), "Basic", 5) == 0)
                scheme = CURLAUTH_BASIC;
        }
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, scheme);
    }
}

void PlimoWWWConnectionDelegate::Perform()
{
    char errorBuffer[CURL_ERROR_SIZE];
    struct curl_slist* headers = nullptr;
    for (const auto& header : m_RequestHeaders)
    {
        // curl's form for a header sent with an empty value.
        const std::string line = header.second.empty() ? header.first + ";" : header.first + ": " + header.second;
        headers = curl_slist_append(headers, line.c_str());
    }
    // The body goes at once, without waiting for a 100 answer.
    headers = curl_slist_append(headers, "Expect:");

    // Stays as the result if no easy handle can be made, so the client still gets a failure.
    CURLcode result = CURLE_FAILED_INIT;
    bool withCredentials = false;
    for (;;)
    {
        // Each attempt uses a fresh handle. The loop runs at most twice, because OnHeaderLine asks
        // for a second attempt only while m_RetryCount is 0.
        CURL* easy = curl_easy_init();
        if (easy == nullptr)
            break;
        errorBuffer[0] = '\0';
        ConfigureHandle(easy, withCredentials, errorBuffer);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        m_Easy = easy;
        result = CURLcode(RunTransfer(easy));
        m_Easy = nullptr;
        curl_easy_cleanup(easy);
        if (!m_AwaitingChallengeAnswer || IsCancelled())
            break;
        // One answer to the server's challenge, with the URL's user and password.
        m_AwaitingChallengeAnswer = false;
        withCredentials = true;
    }
    // curl does not copy the list, so it is freed only after the last handle using it is gone.
    curl_slist_free_all(headers);

    // Both cases end without OnFinish. At a redirect the header callback stopped curl on purpose,
    // so its write error must not reach the client as a failure.
    if (IsCancelled() || m_StoppedAtRedirect)
        return;
    if (result == CURLE_OK)
    {
        // A transfer may succeed without a header end or a body byte having brought the response;
        // the client still gets OnResponse before OnFinish.
        if (!m_ResponseDelivered)
            DeliverResponse();
    }
    else
    {
        // curl may leave the buffer empty, and then its general text for the code is used. The
        // buffer is local, so the description is good only during the call.
        const char* description = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result);
        const int code = WWWPlatformErrorFromCurl(result);
        CallClient([&](WWWConnectionClient& client) { client.OnFailure(code, description); });
    }
    CallClient([](WWWConnectionClient& client) { client.OnFinish(); });
}

// Drives one easy handle through a multi handle, whose poll Cancel can interrupt from another
// thread. Returns curl's result for the transfer; Perform still owns the easy handle afterwards.
int PlimoWWWConnectionDelegate::RunTransfer(void* handle)
{
    CURL* easy = static_cast<CURL*>(handle);
    CURLM* multi = curl_multi_init();
    if (multi == nullptr || curl_multi_add_handle(multi, easy) != CURLM_OK)
    {
        curl_multi_cleanup(multi);
        return CURLE_OUT_OF_MEMORY;
    }
    pthread_mutex_lock(&m_Lock);
    m_Multi = multi;
    pthread_mutex_unlock(&m_Lock);

    // The result when the loop ends by cancel or shutdown, before curl has reported one.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (;;)
    {
        if (IsCancelled() || s_ShuttingDown.load(std::memory_order_acquire))
            break;
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
        {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        int left = 0;
        bool finished = false;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
        {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            {
                // The message belongs to curl and does not outlive the handle's removal, so the
                // result is copied out now.
                result = message->data.result;
                finished = true;
            }
        }
        if (finished || running == 0)
            break;
        // A cancel wakes the wait at once.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    // The handle is withdrawn under the lock before it is freed, so Cancel cannot wake a dead one.
    // The easy handle is then detached before the multi handle goes.
    pthread_mutex_lock(&m_Lock);
    m_Multi = nullptr;
    pthread_mutex_unlock(&m_Lock);
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    return result;
}

size_t PlimoWWWConnectionDelegate::HeaderCallback(char* data, size_t size, size_t count, void* connection)
{
    return static_cast<PlimoWWWConnectionDelegate*>(connection)->OnHeaderLine(data, size * count);
}

size_t PlimoWWWConnectionDelegate::WriteCallback(char* data, size_t size, size_t count, void* connection)
{
    return static_cast<PlimoWWWConnectionDelegate*>(connection)->OnBody(data, size * count);
}

int PlimoWWWConnectionDelegate::ProgressCallback(void* connection, int64_t, int64_t, int64_t, int64_t uploaded)
{
    PlimoWWWConnectionDelegate* self = static_cast<PlimoWWWConnectionDelegate*>(connection);
    // A nonzero return makes curl abort the transfer.
    if (self->IsCancelled() || s_ShuttingDown.load(std::memory_order_acquire))
        return 1;
    // Reports only rise, even across the retry after a challenge, where curl counts from zero
    // again: after 500 bytes, a second attempt at 200 stays silent and one at 600 is reported.
    if (uploaded > self->m_Uploaded)
    {
        self->m_Uploaded = uploaded;
        self->CallClient([uploaded](WWWConnectionClient& client) { client.OnSendProgress(uploaded); });
    }
    return 0;
}

// Called by curl once for each header line. Returning anything but the full length stops the
// transfer, which is how cancel, challenge and redirect end it here.
size_t PlimoWWWConnectionDelegate::OnHeaderLine(const char* data, size_t length)
{
    if (IsCancelled())
        return 0;
    const char* begin = data;
    const char* end = data + length;
    TrimLineEnd(begin, end);
    if (length >= 5 && std::strncmp(data, "HTTP/", 5) == 0)
    {
        // A new response (an interim one, or the answer after a challenge) starts afresh.
        m_ResponseFields.clear();
        return length;
    }
    if (begin != end)
    {
        // The first colon splits the line, so a value may hold colons itself: "Location: /a:b\r\n"
        // gives "Location" and "/a:b". A line without a colon is passed over.
        const char* colon = static_cast<const char*>(std::memchr(begin, ':', size_t(end - begin)));
        if (colon != nullptr)
        {
            const char* value = colon + 1;
            const char* valueEnd = end;
            TrimLineEnd(value, valueEnd);
            m_ResponseFields.emplace_back(std::string(begin, colon), std::string(value, valueEnd));
        }
        return length;
    }

    // The blank line: the response's headers are complete.
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(m_Easy), CURLINFO_RESPONSE_CODE, &status);
    m_Status = int(status);
    // Interim answers such as 100 are not delivered; the final response's status line clears their
    // fields.
    if (m_Status >= 100 && m_Status < 200)
        return length;
    // The first 401 is kept from the client: returning 0 ends this attempt, and Perform starts
    // again with credentials. A second 401, or an empty user or password, is delivered like any
    // other response.
    if (m_Status == 401 && m_HasCredentials && m_RetryCount == 0 && !m_User.empty() && !m_Password.empty())
    {
        ++m_RetryCount;
        m_AwaitingChallengeAnswer = true;
        return 0;
    }
    if (m_Status == 401 && m_HasCredentials)
        ++m_RetryCount;
    DeliverResponse();
    // Waiters are released before the job ends, so the redirect can be acted on at once, and
    // returning 0 skips the redirect's body.
    if (m_StoppedAtRedirect)
    {
        SignalDone();
        return 0;
    }
    return length;
}

void PlimoWWWConnectionDelegate::DeliverResponse()
{
    // Set first, so that OnBody and Perform do not deliver the response again.
    m_ResponseDelivered = true;
    CURL* easy = static_cast<CURL*>(m_Easy);
    curl_off_t contentLength = -1;
    if (easy != nullptr)
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
    if (m_IsFile)
    {
        // A file has no HTTP status: it is reported as 200 with no header text.
        m_Status = 200;
        m_EstimatedLength = contentLength > 0 && contentLength <= INT32_MAX ? int(contentLength) : 0;
        CallClient([this](WWWConnectionClient& client) { client.OnResponse(200, m_EstimatedLength, nullptr); });
        return;
    }

    // The absolute URL a redirect leads to, resolved by curl's URL parser against this hop's URL.
    std::string redirectURL;
    bool redirect = false;
    if (IsRedirectStatus(m_Status))
    {
        for (const auto& field : m_ResponseFields)
        {
            // An empty value names no place; the engine sees it as it came.
            if (strcasecmp(field.first.c_str(), "Location") != 0 || field.second.empty())
                continue;
            // Setting a relative URL on a handle that already holds one resolves it: "../c"
            // against path "/a/b/d" gives "/a/c". If this fails, `redirect` stays false and the
            // answer is delivered as an ordinary one, body included.
            CURLU* resolved = curl_url();
            if (resolved != nullptr && curl_url_set(resolved, CURLUPART_URL, m_URL.c_str(), 0) == CURLUE_OK &&
                curl_url_set(resolved, CURLUPART_URL, field.second.c_str(), 0) == CURLUE_OK)
                redirectURL = CurlUrlPart(resolved, CURLUPART_URL, 0, &redirect);
            curl_url_cleanup(resolved);
            break;
        }
    }

    std::string text;
    text.reserve(1024);
    char line[64];
    // The text always says HTTP/1.1, whatever version was spoken. A 404 might give "Status:
    // HTTP/1.1 404 Not Found\n" followed by one "name: value\n" line for each field.
    std::snprintf(line, sizeof(line), "Status: HTTP/1.1 %d ", m_Status);
    text += line;
    text += WWWReasonPhrase(m_Status);
    text += '\n';
    for (const auto& field : m_ResponseFields)
    {
        text += field.first;
        text += ": ";
        // The engine resolves redirects itself: it gets the absolute URL curl resolved.
        text += redirect && strcasecmp(field.first.c_str(), "Location") == 0 ? redirectURL : field.second;
        text += '\n';
    }
    // Zero stands for no estimate: the length is unknown, does not fit in 32 bits (3000000000,
    // say), or belongs to a 3xx answer.
    m_EstimatedLength = contentLength > 0 && contentLength <= INT32_MAX && (m_Status < 300 || m_Status > 399)
                            ? int(contentLength)
                            : 0;
    const int status = m_Status;
    // The error comes before the response, and the transfer goes on, so the error page's body
    // still reaches the client.
    if (status >= 400)
        CallClient([status](WWWConnectionClient& client) { client.OnHTTPError(status, WWWReasonPhrase(status)); });
    // The text is local to this method; the client must copy whatever it keeps.
    CallClient([&](WWWConnectionClient& client) { client.OnResponse(status, m_EstimatedLength, text.c_str()); });
    m_StoppedAtRedirect = redirect;
}

size_t PlimoWWWConnectionDelegate::OnBody(const char* data, size_t length)
{
    if (IsCancelled())
        return 0;
    // Covers a body that arrives with no header end seen before it, so OnResponse precedes the
    // first data.
    if (!m_ResponseDelivered)
        DeliverResponse();
    const int32_t expected = m_EstimatedLength;
    CallClient([&](WWWConnectionClient& client) { client.OnReceiveData(data, int32_t(length), expected); });
    // Checked again because the connection may have been cancelled during the client call; 0 then
    // stops curl.
    return IsCancelled() ? 0 : length;
}

PlimoWWWConnectionDelegate* WWWCreateConnection(WWWConnectionClient* client, const char* method,
                                                const WWWHeaderField* headers, size_t headerCount, const char* url)
{
    return new PlimoWWWConnectionDelegate(client, method, headers, headerCount, url);
}

void WWWStartConnection(PlimoWWWConnectionDelegate* connection, const void* body, uint32_t bodyLength,
                        bool waitForCompletion, uint32_t timeoutSeconds)
{
    connection->Start(body, bodyLength, waitForCompletion, double(timeoutSeconds));
}

void WWWSignalConnectionDone(PlimoWWWConnectionDelegate* connection)
{
    // Wakes waiters only; the transfer itself goes on.
    connection->SignalDone();
}

void WWWWaitForConnection(PlimoWWWConnectionDelegate* connection)
{
    connection->WaitForDone();
}

void WWWCancelConnection(PlimoWWWConnectionDelegate* connection)
{
    connection->Cancel();
}

void WWWDestroyConnection(PlimoWWWConnectionDelegate* connection)
{
    // Cleanup must come before the release: it waits until the job is over and makes no more
    // client calls. The caller must not use the pointer afterwards, nor call this from a client
    // callback.
    connection->Cleanup();
    ReleaseCountedObject(connection);
}

WWWOperationQueue& GetWWWWebOperationQueue()
{
    return Queues().web;
}

WWWOperationQueue& GetWWWFileOperationQueue()
{
    return Queues().file;
}

void SetWWWSystemLogSink(WWWSystemLogSink sink)
{
    // Release pairs with the acquire in WriteSystemLog, so whatever the sink relies on must be set
    // up before this call. Null brings back standard error.
    s_LogSink.store(sink, std::memory_order_release);
}
