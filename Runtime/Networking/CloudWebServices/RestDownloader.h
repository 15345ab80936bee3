#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/Networking/CloudWebServices/RestClient.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace PlimoEngine
{
namespace CloudWebService
{
class RestDownloader;

class IRestDownloaderListener
{
public:
    // Where the request reports its end (a transport thread).
    virtual void OnDownloadDone(RestDownloader& downloader) = 0;
    virtual ~IRestDownloaderListener() = default;
};

// Receives a request's answer; this one drops the body and only records the outcome.
class RestDownloader
{
public:
    explicit RestDownloader(IRestDownloaderListener* listener = nullptr) : m_Listener(listener) {}
    virtual ~RestDownloader() = default;
    RestDownloader(const RestDownloader&) = delete;
    RestDownloader& operator=(const RestDownloader&) = delete;

    // Returns the bytes consumed.
    virtual size_t OnReceiveData(const void* bytes, size_t length);
    virtual void OnReceiveContentLength(uint64_t) {}
    virtual void OnComplete();
    virtual void OnFailed();
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    bool IsFailed() const { return m_Failed.load(std::memory_order_acquire); }
    void Reset() { m_Done.store(false, std::memory_order_release); }
    virtual bool Prepare(const core::string&) { return false; }

    void SetListener(IRestDownloaderListener* listener) { m_Listener = listener; }

protected:
    void Finish(bool failed);

    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Failed{false};
    IRestDownloaderListener* m_Listener;
};

// Streams a 2xx answer's body into a side file ("<file>.download") that replaces the file only when the
// answer is whole (complete, of the announced length, a success), so an answer without body, a cut or a
// failed one leaves the file of the last whole download as it was; a body that is not whole fails.
class RestFileDownloader : public RestDownloader
{
public:
    static constexpr const char* kSideFileSuffix = ".download";

    explicit RestFileDownloader(IRestDownloaderListener* listener = nullptr)
        : RestDownloader(listener), m_Path(kMemCloudService), m_SidePath(kMemCloudService)
    {
    }
    ~RestFileDownloader() override;

    // Creates the parent folders and an empty file where none is; false for a folder in the way.
    bool Prepare(const core::string& path) override;
    size_t OnReceiveData(const void* bytes, size_t length) override;
    void OnReceiveContentLength(uint64_t length) override { m_ContentLength = length; }
    void OnComplete() override;
    void OnFailed() override;

    const core::string& GetPath() const { return m_Path; }
    uint64_t GetBytesWritten() const { return m_BytesWritten; }
    bool HasOpenFailed() const { return m_OpenFailed; }

protected:
    // Whether the answer's status is one of success; a client that knows it answers.
    virtual bool IsSuccessAnswer() { return true; }

private:
    void CloseFile();
    // Closes the side file and moves it over the target when the body is whole, else removes it; false
    // when a body came that is not whole.
    bool CommitSideFile();

    bool m_Prepared = false;
    bool m_FileOpened = false;
    bool m_OpenFailed = false;
    bool m_WriteFailed = false;
    core::string m_Path;
    core::string m_SidePath;
    FileAccessor m_File;
    uint64_t m_BytesWritten = 0;
    uint64_t m_ContentLength = 0;
};

// A file download with its own client, polled by its owner, with the ETag revalidation check.
template <class Client, class HeaderMap>
class WebFileDownloader : public RestFileDownloader
{
public:
    WebFileDownloader() : m_ETag(kMemCloudService), m_NoETag(kMemCloudService), m_FileName(kMemCloudService)
    {
        m_Client.SetListener(this);
    }

    bool Prepare(const core::string& path) override
    {
        m_FileName = path;
        return RestFileDownloader::Prepare(path);
    }
    // The owner prepares the full path but keeps the name its caller asked for.
    bool PrepareNamed(const core::string& name, const core::string& path)
    {
        m_FileName = name;
        return RestFileDownloader::Prepare(path);
    }

    // After the download is done: the answer's ETag, changed unless it equals the If-None-Match sent.
    void CheckETag()
    {
        m_Changed = true;
        const core::string* etag = m_Client.GetResponseHeader("ETag");
        if (etag == nullptr)
            return;
        m_ETag = *etag;
        const core::string* sent = m_Client.GetRequestHeader("If-None-Match");
        if (sent == nullptr)
            return;
        m_Changed = *sent != m_ETag;
    }

    Client& GetClient() { return m_Client; }
    const core::string& GetETag() const { return m_ETag; }
    // The ETag that goes with the file: none for a download that failed, whose file was not replaced.
    const core::string& GetWholeFileETag() const { return IsFailed() ? m_NoETag : m_ETag; }
    bool IsChanged() const { return m_Changed; }
    const core::string& GetFileName() const { return m_FileName; }

protected:
    bool IsSuccessAnswer() override
    {
        const int32_t code = m_Client.PeekResponseCode();
        return code >= 200 && code < 300;
    }

private:
    Client m_Client;
    core::string m_ETag;
    core::string m_NoETag;
    bool m_Changed = false;
    core::string m_FileName;
};

typedef WebFileDownloader<WebRequestRestClient, WebRequestRestHeaderMap> WebRestFileDownloader;
} // namespace CloudWebService
} // namespace PlimoEngine
