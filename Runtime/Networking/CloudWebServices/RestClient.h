#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Networking/WebRequest/HeaderHelper.h"
#include "Runtime/Networking/WebRequest/WebRequestHandlers.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class PlimoWebRequest;

namespace PlimoEngine
{
namespace CloudWebService
{
class RestDownloader;

// The cloud services' headers: names unique ignoring ASCII case.
typedef HeaderHelper WebRequestRestHeaderMap;

// The little HTTP the cloud services need: one URL, a borrowed body, a listener for the answer.
class IRestClient
{
public:
    virtual void SetUrl(const core::string& url) = 0;
    virtual void SetBody(const void* body, size_t size) = 0;
    virtual void Cleanup() = 0;
    virtual void Get() = 0;
    virtual void Post() = 0;
    virtual bool IsDone() const = 0;
    virtual void Abort() = 0;
    virtual bool NeedsPoll() const = 0;
    virtual void Poll() = 0;
    virtual int32_t GetResponseCode() = 0;
    virtual void SetListener(RestDownloader* listener) = 0;
    virtual void SetRequestHeader(const char* name, const char* value) = 0;
    virtual const core::string* GetRequestHeader(const char* name) const = 0;
    virtual const core::string* GetResponseHeader(const char* name) = 0;
    virtual ~IRestClient() = default;
};

template <class HeaderMap>
class RestClient : public IRestClient
{
public:
    RestClient() : m_Url(kMemWebRequest) {}

    void SetUrl(const core::string& url) override { m_Url = url; }
    // The bytes are borrowed until the next Get or Post, which copies them into its request.
    void SetBody(const void* body, size_t size) override
    {
        m_Body = body;
        m_BodySize = size;
    }
    bool NeedsPoll() const override { return false; }
    void Poll() override {}
    void SetListener(RestDownloader* listener) override { m_Listener = listener; }
    void SetRequestHeader(const char* name, const char* value) override
    {
        m_RequestHeaders.SetHeader(name, value, true);
    }
    const core::string* GetRequestHeader(const char* name) const override
    {
        return m_RequestHeaders.FindHeader(name);
    }
    const core::string* GetResponseHeader(const char* name) override
    {
        return GetResponseHeaders().FindHeader(name);
    }

    const HeaderMap& GetRequestHeaders() const { return m_RequestHeaders; }
    virtual const HeaderMap& GetResponseHeaders() { return m_ResponseHeaders; }
    const core::string& GetUrl() const { return m_Url; }

protected:
    core::string m_Url;
    const void* m_Body = nullptr;
    size_t m_BodySize = 0;
    RestDownloader* m_Listener = nullptr;
    HeaderMap m_RequestHeaders;
    HeaderMap m_ResponseHeaders;
};

// Hands out its own copy of the body: the request may still read it on the transport thread after the
// client and whoever lent the body are gone (a handler freed with a post in flight).
class WebRequestUploadHandler : public UploadHandler
{
public:
    WebRequestUploadHandler(const void* body, uint64_t size);
    WebRequestUploadHandler(const WebRequestUploadHandler&) = delete;
    WebRequestUploadHandler& operator=(const WebRequestUploadHandler&) = delete;

    void Rewind() override { m_Position = 0; }
    uint32_t Read(void* destination, uint32_t size, uint32_t count) override;
    uint32_t GetRemaining() const override { return m_Position < m_Size ? uint32_t(m_Size - m_Position) : 0; }
    uint64_t GetBytesSent() const override { return m_Position; }
    float GetProgress() const override
    {
        return m_Size == 0 ? 1.0f : float(double(m_Position) / double(m_Size));
    }
    const void* GetData() const { return m_Body; }

protected:
    ~WebRequestUploadHandler() override;

private:
    uint8_t* m_Body = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
};

// Passes a request's answer on to a RestDownloader until the client lets go of it. Only the body of a
// 2xx answer is passed on: an error page must not replace a good file.
class WebRequestDownloadHandler : public DownloadHandler
{
public:
    WebRequestDownloadHandler(RestDownloader* target, const PlimoWebRequest* request)
        : m_Target(target), m_Request(request)
    {
    }

    uint32_t ReceiveData(const void* bytes, uint32_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override;
    void OnAbort() override;
    uint64_t GetExpectedLength() const override { return m_ContentLength.load(std::memory_order_relaxed); }
    float GetProgress() const override;

    // The client is done with the target; nothing reaches it any more.
    void Detach();
    bool IsDetached() const { return m_Detached.load(std::memory_order_acquire); }

private:
    bool IsSuccessAnswer() const;

    RestDownloader* m_Target;
    const PlimoWebRequest* m_Request;
    std::atomic<uint64_t> m_ContentLength{0};
    std::atomic<bool> m_Detached{false};
    // Held while the target is called, so that Detach waits for a call under way.
    Mutex m_TargetMutex;
};

// The REST client over the engine's web request: each Get or Post starts from a fresh request.
class WebRequestRestClient : public RestClient<WebRequestRestHeaderMap>
{
public:
    WebRequestRestClient();
    ~WebRequestRestClient() override;
    WebRequestRestClient(const WebRequestRestClient&) = delete;
    WebRequestRestClient& operator=(const WebRequestRestClient&) = delete;

    void SetRequestHeader(const char* name, const char* value) override;
    void Cleanup() override;
    // When no request can be made, the listener hears of the failure at once.
    void Get() override;
    void Post() override;
    bool IsDone() const override;
    void Abort() override;
    int32_t GetResponseCode() override;
    // The last response's status as it stands, kept nowhere: for the transport's own completion call,
    // while the owner may read the code on its thread.
    int32_t PeekResponseCode();
    const WebRequestRestHeaderMap& GetResponseHeaders() override;
    void Send();

    bool HasRequest() const { return m_Request != nullptr; }
    PlimoWebRequest* GetRequest() const { return m_Request; }
    const core::string& GetContentType() const { return m_ContentType; }

private:
    bool Prepare();
    void Start(uint32_t method);

    PlimoWebRequest* m_Request = nullptr;
    WebRequestUploadHandler* m_Upload = nullptr;
    WebRequestDownloadHandler* m_Download = nullptr;
    int32_t m_ResponseCode = 0;
    core::string m_ContentType;
};
} // namespace CloudWebService
} // namespace PlimoEngine
