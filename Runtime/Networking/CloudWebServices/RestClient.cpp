/*
 * Carries one HTTP call from a client to a listener and, for file downloads, onto disk. Get and
 * Post drop the previous request, build a fresh one with an upload handler that owns a copy of the
 * body and a download handler that forwards to the listener, then begin it. The answer comes back
 * through the download handler, which calls the listener under a mutex until the client detaches
 * it. The file downloader gathers the body beside its target and swaps it in at completion, so its
 * Prepare must succeed before data arrives.
 */
#include "Runtime/Networking/CloudWebServices/RestClient.h"

#include <cstdio>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/Networking/CloudWebServices/RestDownloader.h"
#include "Runtime/Networking/WebRequest/PlimoWebRequest.h"
#include "Runtime/Networking/WebRequest/PlimoWebRequestManager.h"

#include <cstring>

namespace PlimoEngine
{
namespace CloudWebService
{
WebRequestUploadHandler::WebRequestUploadHandler(const void* body, uint64_t size)
{
    // An empty body leaves m_Body null and m_Size 0, which Read reports as a failure rather than
    // as an end of data.
    if (body == nullptr || size == 0)
        return;
    // A body too large to copy fails the read, and so the post, instead of the process.
    m_Body = static_cast<uint8_t*>(
        AllocateWithLabel(size_t(size), 16, kMemWebRequest, kAllocateOptionMayFail));
    if (m_Body == nullptr)
        return;
    std::memcpy(m_Body, body, size_t(size));
    m_Size = size;
}

WebRequestUploadHandler::~WebRequestUploadHandler()
{
    if (m_Body != nullptr)
        FreeWithLabel(m_Body, kMemWebRequest);
}

// Copies the next piece and moves m_Position on. With 10 bytes held and 4 wanted per call, the
// calls return 4, 4, 2 and then 0, which marks the end.
uint32_t WebRequestUploadHandler::Read(void* destination, uint32_t size, uint32_t count)
{
    if (m_Body == nullptr || m_Size == 0)
        return kReadFailed;
    if (m_Position >= m_Size)
        return 0;
    // Widened before multiplying, so that a large size times count does not wrap in 32 bits.
    const uint64_t wanted = uint64_t(size) * count;
    const uint64_t remaining = m_Size - m_Position;
    const uint64_t copied = wanted < remaining ? wanted : remaining;
    std::memcpy(destination, m_Body + m_Position, size_t(copied));
    m_Position += copied;
    return uint32_t(copied);
}

bool WebRequestDownloadHandler::IsSuccessAnswer() const
{
    // The last response decides, so an earlier one in the same request does not count. Until one
    // is recorded the answer is no success.
    const WebResponseRecord* last = m_Request != nullptr ? m_Request->GetResponses().Last() : nullptr;
    if (last == nullptr)
        return false;
    const int64_t status = last->status->GetStatusCode();
    return status >= 200 && status <= 299;
}

uint32_t WebRequestDownloadHandler::ReceiveData(const void* bytes, uint32_t length)
{
    Mutex::AutoLock lock(m_TargetMutex);
    if (IsDetached())
        return 0;
    m_ReceivedBytes.fetch_add(length, std::memory_order_relaxed);
    // The body of an unsuccessful answer is reported as consumed though the target never sees it,
    // so the transfer can run on to its end.
    if (!IsSuccessAnswer())
        return length;
    return uint32_t(m_Target->OnReceiveData(bytes, length));
}

void WebRequestDownloadHandler::ReceiveContentLength(uint64_t length)
{
    Mutex::AutoLock lock(m_TargetMutex);
    if (IsDetached())
        return;
    m_ContentLength.store(length, std::memory_order_relaxed);
    m_Target->OnReceiveContentLength(length);
}

void WebRequestDownloadHandler::CompleteContent()
{
    Mutex::AutoLock lock(m_TargetMutex);
    if (IsDetached())
        return;
    // Set before the target is called, so a listener that asks for progress from its callback
    // already gets 1.
    m_Done.store(true, std::memory_order_release);
    m_Target->OnComplete();
}

void WebRequestDownloadHandler::OnAbort()
{
    Mutex::AutoLock lock(m_TargetMutex);
    if (IsDetached())
        return;
    m_Target->OnFailed();
}

// Takes the same mutex as the callbacks: once this returns, no call into the target is running and
// later ones stop at their IsDetached check. The target may then be destroyed.
void WebRequestDownloadHandler::Detach()
{
    Mutex::AutoLock lock(m_TargetMutex);
    m_Detached.store(true, std::memory_order_release);
}

float WebRequestDownloadHandler::GetProgress() const
{
    if (IsDetached())
        return 0.0f;
    if (IsDone())
        return 1.0f;
    // With a length of 200 and 50 bytes received this gives 0.25. An unknown length is 0 and falls
    // through to the fixed middle value, which also avoids dividing by zero.
    const uint64_t length = GetExpectedLength();
    if (length != 0)
        return float(double(GetReceivedBytes()) / double(length));
    return 0.5f;
}

WebRequestRestClient::WebRequestRestClient() : m_ContentType(kMemWebRequest)
{
}

WebRequestRestClient::~WebRequestRestClient()
{
    Cleanup();
}

void WebRequestRestClient::SetRequestHeader(const char* name, const char* value)
{
    // Only the exact spelling sets the body's type; the header itself goes in either way.
    if (std::strcmp(name, "Content-Type") == 0)
        m_ContentType = value;
    m_RequestHeaders.SetHeader(name, value, true);
}

void WebRequestRestClient::Cleanup()
{
    // Detaching first waits for a report under way, which may still read this client's request.
    if (m_Download != nullptr)
    {
        // The request holds its own reference to the handler and may outlive this client, so
        // releasing alone would not stop reports to the listener.
        m_Download->Detach();
        m_Download->Release();
    }
    m_Download = nullptr;
    if (m_Request != nullptr)
        m_Request->Release();
    m_Request = nullptr;
    if (m_Upload != nullptr)
        m_Upload->Release();
    m_Upload = nullptr;
}

// Builds the request and its handlers, leaving it ready to begin. On false no request is held, and
// Start reports the failure to the listener.
bool WebRequestRestClient::Prepare()
{
    Cleanup();
    m_ResponseCode = 0;
    PlimoWebRequestManager* manager = PlimoWebRequestManager::Get();
    m_Request = manager != nullptr ? manager->CreateRequest() : nullptr;
    if (m_Request == nullptr)
        return false;
    if (m_Request->GetState() == kWebRequestCreated)
        m_Request->SetURL(m_Url.c_str());
    if (m_Body != nullptr && m_BodySize != 0)
    {
        // The borrowed bytes are copied here. m_Body itself is kept, so a later Get or Post reads
        // the same pointer again: it must still be valid then, or be replaced through SetBody.
        m_Upload = PLIMO_NEW(WebRequestUploadHandler, kMemWebRequest)(m_Body, m_BodySize);
        // The type is read at this point, so a Content-Type header has to be set before Get or
        // Post.
        m_Upload->SetContentType(m_ContentType.c_str());
    }
    if (m_Listener != nullptr)
        m_Download = PLIMO_NEW(WebRequestDownloadHandler, kMemWebRequest)(m_Listener, m_Request);
    // The request takes its own reference of each.
    m_Request->SetUploadHandler(m_Upload);
    m_Request->SetDownloadHandler(m_Download);
    return true;
}

void WebRequestRestClient::Start(uint32_t method)
{
    if (!Prepare())
    {
        // Nothing will ever complete this call: say so now, so that retries and queues move on.
        if (m_Listener != nullptr)
            m_Listener->OnFailed();
        return;
    }
    if (m_Request->GetState() == kWebRequestCreated)
    {
        m_Request->SetCustomMethod("");
        m_Request->SetMethod(method);
    }
    Send();
}

void WebRequestRestClient::Get()
{
    Start(kWebMethodGet);
}

void WebRequestRestClient::Post()
{
    Start(kWebMethodPost);
}

void WebRequestRestClient::Send()
{
    if (m_Request == nullptr)
        return;
    if (m_Request->GetState() == kWebRequestCreated)
    {
        // A header the request's rules refuse is left out.
        for (const WebHeaderPair& header : m_RequestHeaders.GetHeaders())
            m_Request->SetRequestHeader(header.name.c_str(), header.value.c_str(), true);
    }
    m_Request->Begin();
}

bool WebRequestRestClient::IsDone() const
{
    if (m_Request == nullptr)
        return false;
    const WebRequestState state = m_Request->GetState();
    // Failures count as done too, so an owner polling for the end stops on either outcome.
    return state == kWebRequestDone || state == kWebRequestFailed || state == kWebRequestHTTPError;
}

void WebRequestRestClient::Abort()
{
    // A request begun but not yet sending is aborted too, so that it does not go out after its owner.
    if (m_Request != nullptr && !IsDone())
        m_Request->Abort();
    Cleanup();
}

int32_t WebRequestRestClient::GetResponseCode()
{
    // Zero means not known yet and is looked up again. A code once read stays available after
    // Cleanup, until the next Prepare resets it.
    if (m_ResponseCode != 0 || m_Request == nullptr)
        return m_ResponseCode;
    m_ResponseCode = PeekResponseCode();
    return m_ResponseCode;
}

int32_t WebRequestRestClient::PeekResponseCode()
{
    if (m_Request == nullptr)
        return 0;
    const WebResponseRecord* last = m_Request->GetResponses().Last();
    return last != nullptr ? int32_t(last->status->GetStatusCode()) : 0;
}

const WebRequestRestHeaderMap& WebRequestRestClient::GetResponseHeaders()
{
    // IsDone is false without a request, so m_Request is not null in the tests after it.
    if (IsDone() && m_ResponseHeaders.GetHeaders().empty() && m_Request->GetResponses().GetCount() != 0)
    {
        const WebHeaderList& first = m_Request->GetResponses().Get(0)->headers.GetHeaders();
        for (const WebHeaderPair& header : first)
            m_ResponseHeaders.SetHeader(header.name.c_str(), header.value.c_str(), true);
    }
    return m_ResponseHeaders;
}

size_t RestDownloader::OnReceiveData(const void*, size_t length)
{
    return length;
}

void RestDownloader::Finish(bool failed)
{
    // The outcome is stored before the done flag, so a thread that sees IsDone also sees the
    // matching IsFailed. The listener comes last and finds both set.
    m_Failed.store(failed, std::memory_order_release);
    m_Done.store(true, std::memory_order_release);
    if (m_Listener != nullptr)
        m_Listener->OnDownloadDone(*this);
}

void RestDownloader::OnComplete()
{
    Finish(false);
}

void RestDownloader::OnFailed()
{
    Finish(true);
}

RestFileDownloader::~RestFileDownloader()
{
    // An answer dropped while it arrived (a shutdown) leaves no part of itself behind.
    const bool arriving = m_FileOpened;
    CloseFile();
    if (arriving)
        DeleteFileOrDirectoryIfExists(m_SidePath, false);
}

void RestFileDownloader::CloseFile()
{
    if (m_FileOpened)
        m_File.Close();
    m_FileOpened = false;
}

bool RestFileDownloader::Prepare(const core::string& path)
{
    CloseFile();
    m_OpenFailed = false;
    m_WriteFailed = false;
    m_BytesWritten = 0;
    m_ContentLength = 0;
    m_Path = path;
    m_SidePath = path;
    m_SidePath += kSideFileSuffix;
    const size_t slash = path.rfind('/');
    // For "a/b/c.json" the last slash is at 3 and "a/b" is created. A bare name, or a file
    // directly under the root, has no parent to make.
    if (slash != core::string::npos && slash != 0 &&
        !CreateDirectoryRecursive(core::string(path.c_str(), slash)))
        return false;
    if (IsDirectoryCreated(path))
        return false;
    if (!FileExists(path) && !CreateFileIfMissing(path))
        return false;
    // A side file left by an interrupted run is no part of this answer.
    DeleteFileOrDirectoryIfExists(m_SidePath, false);
    m_Prepared = true;
    return true;
}

size_t RestFileDownloader::OnReceiveData(const void* bytes, size_t length)
{
    if (m_OpenFailed || !m_Prepared)
        return 0;
    if (!m_FileOpened)
    {
        // The body goes to a side file: the target keeps the last whole download until this one is whole.
        if (IsDirectoryCreated(m_Path) || !m_File.OpenPath(m_SidePath.c_str(), kFileModeWrite))
        {
            // Kept for the rest of the answer: later pieces are refused at once, and
            // CommitSideFile reports the failure although no side file was opened.
            m_OpenFailed = true;
            return 0;
        }
        SetFileAttributes(m_SidePath, kFileAttributeExcludeFromBackup, kFileAttributeExcludeFromBackup);
        m_FileOpened = true;
    }
    uint64_t written = 0;
    // A short write is remembered, since an answer that announced no length would otherwise pass
    // the size check.
    if (!m_File.Write(length, bytes, &written) || written != length)
        m_WriteFailed = true;
    m_BytesWritten += written;
    return size_t(written);
}

bool RestFileDownloader::CommitSideFile()
{
    const bool opened = m_FileOpened;
    CloseFile();
    // No body arrived, as with a 304: the target stays as it is and the download counts as a
    // success unless opening the side file failed.
    if (!opened)
        return !m_OpenFailed;
    // Whole: every byte written, as many as the answer announced, and an answer of success.
    const bool whole = !m_OpenFailed && !m_WriteFailed &&
                       (m_ContentLength == 0 || m_BytesWritten == m_ContentLength) && IsSuccessAnswer();
    // The side file is closed by now and lies in the target's own folder, so the rename stays
    // within one directory. A rename that fails ends like an incomplete body, with the side file
    // removed.
    if (whole && std::rename(m_SidePath.c_str(), m_Path.c_str()) == 0)
    {
        SetFileAttributes(m_Path, kFileAttributeExcludeFromBackup, kFileAttributeExcludeFromBackup);
        return true;
    }
    DeleteFileOrDirectoryIfExists(m_SidePath, false);
    return false;
}

void RestFileDownloader::OnComplete()
{
    if (m_Prepared && !CommitSideFile())
    {
        // Calls the base directly, because CommitSideFile has already closed and removed the side
        // file.
        RestDownloader::OnFailed();
        return;
    }
    RestDownloader::OnComplete();
}

void RestFileDownloader::OnFailed()
{
    if (m_Prepared)
    {
        CloseFile();
        DeleteFileOrDirectoryIfExists(m_SidePath, false);
    }
    RestDownloader::OnFailed();
}
} // namespace CloudWebService
} // namespace PlimoEngine
