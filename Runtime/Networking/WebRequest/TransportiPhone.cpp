/*
 * Runs each hop of a request as one platform connection. Begin resets the hop's state, creates the
 * connection under m_ConnectionMutex, gathers the upload body and starts the transfer; the
 * callbacks then fill the response record, feed the download handler and leave the outcome in
 * m_Error, which Begin returns. Abort and an expired time-out both set m_Aborted and cancel the
 * connection. Nothing clears that flag, so every later Begin on the same transport returns
 * kWebErrorAborted.
 */
#include "Runtime/Networking/WebRequest/TransportiPhone.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/WebRequest/WebRequestHandlers.h"

#include <algorithm>
#include <cstring>

// Several codes may share one error, as -1201 to -1206 do; a code not listed, such as 0, gives
// kWebErrorUnknown.
WebRequestError MapPlatformError(int platformCode)
{
    switch (platformCode)
    {
    case -999: return kWebErrorAborted;
    case -1001: return kWebErrorTimeout;
    case -1003: return kWebErrorCannotResolveHost;
    case -1004: return kWebErrorCannotConnectToHost;
    case -1007: return kWebErrorRedirectLimitExceeded;
    case -1009: return kWebErrorNoInternetConnection;
    case -1010: return kWebErrorRedirectWithoutLocation;
    case -1015:
    case -1016: return kWebErrorContentDecodingFailed;
    case -1102: return kWebErrorReadError;
    case -1200: return kWebErrorSecureConnectionFailed;
    case -1201:
    case -1202:
    case -1203:
    case -1204:
    case -1205:
    case -1206: return kWebErrorCertificateError;
    case -3003: return kWebErrorWriteError;
    case -72007: return kWebErrorTimeout;
    case 122: return kWebErrorProxyAuthenticationFailed;
    case 300: return kWebErrorAuthenticationUnsupported;
    case 303: return kWebErrorMalformedHeader;
    case 305: return kWebErrorMalformedURL;
    case 306: return kWebErrorProxyConnectionFailed;
    default: return kWebErrorUnknown;
    }
}

TransportiPhone::TransportiPhone()
    : m_ErrorText(kMemString), m_PinnedHost(kMemWebRequest), m_PinnedKey(kMemWebRequest)
{
}

void TransportiPhone::AcceptPinnedKeyForHost(const char* host, const char* pin)
{
    m_PinnedHost = host != nullptr ? host : "";
    m_PinnedKey = pin != nullptr ? pin : "";
}

TransportiPhone::~TransportiPhone()
{
    // The connection has this object as its client, so it is destroyed before the members its
    // callbacks use.
    Cleanup();
}

WebRequestError TransportiPhone::Begin(const char* url, uint64_t timeoutMs, uint32_t method, const char* customMethod,
                                       bool, bool, const HeaderHelper* headers, UploadHandler* upload,
                                       DownloadHandler* download, WebResponseRecord* response)
{
    if (IsAborted())
        return kWebErrorAborted;
    // The time-out restarts with each hop. 1500 ms gives 1.5 s here for CheckTimeout, while the
    // platform is given whole seconds, 1 in this case.
    m_StartTime = WebRequestSecondsSinceStart();
    m_Timeout = double(timeoutMs) / 1000.0;

    const char* methodText;
    switch (method)
    {
    case kWebMethodGet: methodText = "GET"; break;
    case kWebMethodPost: methodText = "POST"; break;
    case kWebMethodPut: methodText = "PUT"; break;
    case kWebMethodHead: methodText = "HEAD"; break;
    case kWebMethodCustom: methodText = customMethod != nullptr ? customMethod : ""; break;
    default: methodText = "unknown"; break;
    }

    dynamic_array<WWWHeaderField> fields(kMemTempAlloc);
    if (headers != nullptr)
    {
        fields.reserve(headers->GetHeaders().size());
        for (const WebHeaderPair& pair : headers->GetHeaders())
            fields.push_back({pair.name.c_str(), pair.value.c_str()});
    }

    m_Upload = upload;
    m_Download = download;
    m_Response = response;
    m_CompleteOnFinish = timeoutMs == kNoTimeoutLimit && download != nullptr;
    // Drops the previous hop's error. All hop state is set before the connection exists, because
    // the callbacks read it on another thread.
    m_Error.store(kWebErrorOK, std::memory_order_release);

    PlimoWWWConnectionDelegate* connection;
    {
        Mutex::AutoLock lock(m_ConnectionMutex);
        if (PlimoWWWConnectionDelegate* previous = m_Connection.exchange(nullptr))
            WWWDestroyConnection(previous);
        // Looks again under the mutex: an Abort since the first check found no new connection to
        // cancel, and the reset above may have overwritten its error. An Abort after this block
        // finds the connection in m_Connection.
        if (IsAborted())
            return kWebErrorAborted;
        connection = WWWCreateConnection(this, methodText, fields.data(), fields.size(), url);
        if (!m_PinnedHost.empty())
            connection->AcceptPinnedKeyForHost(m_PinnedHost.c_str(), m_PinnedKey.c_str());
        m_Connection.store(connection, std::memory_order_release);
    }

    dynamic_array<unsigned char> body(kMemTempAlloc);
    if (upload != nullptr)
    {
        const uint32_t size = upload->GetRemaining();
        body.resize_uninitialized(size);
        uint32_t done = 0;
        // Read may return less than asked. With 100 bytes remaining and reads of 60, 30 and 0, the
        // body is cut to 90 below.
        while (done < size)
        {
            const uint32_t read = upload->Read(body.data() + done, 1, size - done);
            // The connection, not yet started, stays in m_Connection until Cleanup or the next
            // Begin destroys it.
            if (read == UploadHandler::kReadFailed)
                return kWebErrorAborted;
            if (read == 0)
                break;
            done += std::min(read, size - done);
        }
        body.resize_uninitialized(done);
    }

    const uint32_t timeoutSeconds = timeoutMs == kNoTimeoutLimit ? 0xFFFFFFFFu : uint32_t(timeoutMs / 1000);
    WWWStartConnection(connection, body.data(), uint32_t(body.size()), true, timeoutSeconds);
    return GetError();
}

WebRequestError TransportiPhone::WaitForCompletion()
{
    if (PlimoWWWConnectionDelegate* connection = GetConnection())
        WWWWaitForConnection(connection);
    // A status of 400 or more wins over whatever m_Error holds.
    if (m_Response != nullptr && m_Response->status->GetStatusCode() >= 400)
        return kWebErrorHTTPError;
    return GetError();
}

void TransportiPhone::WaitAndCancel()
{
    PlimoWWWConnectionDelegate* connection = GetConnection();
    if (connection == nullptr)
        return;
    // The mutex is not held during the wait, since Abort needs it to cancel this very connection.
    WWWWaitForConnection(connection);
    WWWCancelConnection(connection);
}

void TransportiPhone::Cleanup()
{
    // Keeps Abort from cancelling a connection while it is being destroyed. The exchange leaves
    // null behind, so a second call does nothing.
    Mutex::AutoLock lock(m_ConnectionMutex);
    if (PlimoWWWConnectionDelegate* connection = m_Connection.exchange(nullptr))
        WWWDestroyConnection(connection);
}

void TransportiPhone::Abort()
{
    Mutex::AutoLock lock(m_ConnectionMutex);
    // Flag and error are set before the cancel, so whoever it wakes reads kWebErrorAborted. With
    // no connection yet, the flag alone stops the next Begin.
    m_Aborted.store(true, std::memory_order_release);
    m_Error.store(kWebErrorAborted, std::memory_order_release);
    if (PlimoWWWConnectionDelegate* connection = GetConnection())
        WWWCancelConnection(connection);
}

int64_t TransportiPhone::GetResponseCode() const
{
    return m_Response != nullptr ? m_Response->status->GetStatusCode() : -1;
}

void TransportiPhone::OnResponse(int status, int64_t expectedLength, const char* headerText)
{
    if (m_Response != nullptr)
    {
        m_Response->status->SetStatusCode(status);
        // Parsed before SetHeadersReceived, so the record is filled by the time the handler
        // reports its headers.
        if (headerText != nullptr)
            m_Response->headers.ParseHeaders(headerText, std::strlen(headerText));
        if (m_Download != nullptr)
        {
            m_Download->SetHeadersReceived();
            if (const core::string* type = m_Response->headers.FindHeader("Content-Type"))
                m_Download->SetContentType(*type);
        }
    }
    if (expectedLength != 0 && m_Download != nullptr)
        m_Download->ReceiveContentLength(uint64_t(expectedLength));
}

void TransportiPhone::OnHTTPError(int status, const char* reasonText)
{
    if (m_Response != nullptr)
        m_Response->status->SetStatusCode(status);
    m_ErrorText = reasonText != nullptr ? reasonText : "";
    m_Error.store(kWebErrorHTTPError, std::memory_order_release);
}

// Runs only from the data and send-progress callbacks, so a connection that moves no bytes is not
// checked here. A time-out of 0 turns the check off. With a start at 10.0 s and a limit of 1.5 s,
// a callback at 11.4 s goes on and one at 11.5 s cancels.
bool TransportiPhone::CheckTimeout()
{
    if (m_Timeout <= 0.0 || WebRequestSecondsSinceStart() - m_StartTime < m_Timeout)
        return false;
    // The error first: the cancel wakes the hop's Begin, which reads it.
    m_Aborted.store(true, std::memory_order_release);
    m_ErrorText = "The connection timed out.";
    m_Error.store(kWebErrorTimeout, std::memory_order_release);
    if (PlimoWWWConnectionDelegate* connection = GetConnection())
        WWWCancelConnection(connection);
    return true;
}

void TransportiPhone::OnReceiveData(const void* bytes, int32_t length, int32_t expectedLength)
{
    if (IsAborted() || CheckTimeout())
        return;
    // The body of a redirect is dropped, so that it does not mix with the body of the final hop.
    if (StatusHelper::IsRedirectStatus(GetResponseCode()))
        return;
    if (m_Download != nullptr)
    {
        // The inner cast prevents sign extension: -1294967296 is passed on as 3000000000.
        m_Download->ReceiveContentLength(uint64_t(uint32_t(expectedLength)));
        m_Download->ReceiveData(bytes, uint32_t(length));
    }
}

void TransportiPhone::OnSendProgress(int64_t totalBytesWritten)
{
    if (CheckTimeout())
        return;
    if (m_Upload != nullptr)
        m_Upload->OnSendProgress(uint64_t(totalBytesWritten));
}

void TransportiPhone::OnFailure(int platformCode, const char* description)
{
    if (description != nullptr)
        m_ErrorText = description;
    m_Error.store(MapPlatformError(platformCode), std::memory_order_release);
}

void TransportiPhone::OnFinish()
{
    // Once: the request's finish step completes the content in every other case.
    if (m_CompleteOnFinish)
    {
        m_CompleteOnFinish = false;
        m_Download->CompleteContent();
        m_ContentCompleted.store(true, std::memory_order_release);
    }
    // Later callbacks test for null, so none reaches the handler once the hop has finished.
    m_Download = nullptr;
}

// With 250 of 1000 bytes received in 2 s, the rate is 125 bytes a second and the 750 left need 6
// s. With nothing received the rate is 0, and the division gives infinity while bytes remain.
double EstimateRemainingDownloadTime(int32_t received, int32_t total, double startTime, double now)
{
    // In 64 bits: a total far below a negative count would overflow 32.
    const int64_t remaining = std::max<int64_t>(int64_t(total) - int64_t(received), 0);
    const double elapsed = std::max(now - startTime, 0.1);
    const double rate = double(received) / elapsed;
    return double(remaining) / rate;
}
