// WebRequestScript: starts a GET on its serialized URL through a script-backed download handler, and
// once the request is done logs the bytes its handler received and the response code, then quits.
// With a pinned key the request accepts that key's self-signed server on 127.0.0.1; with a positive
// quitInFlightMs it quits that long after its request went in flight, without waiting for the answer.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Networking/DownloadHandler.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Handles.h"
#include "Runtime/Networking/WebRequest/PlimoWebRequest.h"
#include "Runtime/Networking/WebRequest/PlimoWebRequestManager.h"
#include "Runtime/Networking/WebRequest/ScriptDownloadHandler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace PlimoPlayerTests
{
// Keeps the first bytes it is handed.
class WebRequestScriptHandler : public PlimoEngine::Networking::DownloadHandler
{
    PLIMO_CLASS(WebRequestScriptHandler, PlimoEngine::Networking::DownloadHandler)
public:
    void Ctor()
    {
        bytes = brenic::NewArrayOf<uint8_t>(4096);
        count = 0;
        completions = 0;
    }
    bool ReceiveData(brenic::Ref<brenic::Array<uint8_t>> data, int32_t dataLength) override
    {
        const int32_t n = std::min(dataLength, bytes->GetLength() - count);
        std::memcpy(bytes->Data() + count, data->Data(), size_t(n));
        count += n;
        return true;
    }
    void CompleteContent() override { ++completions; }

    brenic::Ref<brenic::Array<uint8_t>> bytes;
    int32_t count;
    int32_t completions;
};

class WebRequestScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(WebRequestScript, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<System::String> url;
    brenic::Ref<System::String> pinnedKey;
    int32_t quitInFlightMs;

private:
    void Start();
    void Update();

    brenic::Ref<WebRequestScriptHandler> m_Handler;
};
} // namespace PlimoPlayerTests

namespace
{
// The script's one request, for the life of the run.
PlimoWebRequest* s_Request = nullptr;
std::chrono::steady_clock::time_point s_InFlightSince;
bool s_InFlight = false;

void Log(const std::string& line)
{
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line.c_str()));
}
} // namespace

namespace PlimoPlayerTests
{
void WebRequestScript::Start()
{
    m_Handler = brenic::New<WebRequestScriptHandler>();
    ScriptDownloadHandler* handler = ScriptDownloadHandler::Create(brenic::NewStrongHandle(m_Handler.GetObject()));
    s_Request = PlimoWebRequestManager::Get()->CreateRequest();
    if (handler == nullptr || s_Request == nullptr)
    {
        Log("WebRequestScript: no request");
        PlimoEngine::Application::Quit();
        return;
    }
    s_Request->SetURL(brenic::Strings::ToUtf8(url).c_str());
    if (!brenic::Strings::IsNullOrEmpty(pinnedKey))
        s_Request->AcceptPinnedKeyForHost("127.0.0.1", brenic::Strings::ToUtf8(pinnedKey).c_str());
    s_Request->SetDownloadHandler(handler);
    handler->Release();
    if (s_Request->Begin() != kWebErrorOK)
        Log("WebRequestScript: not begun");
}

void WebRequestScript::Update()
{
    if (s_Request == nullptr)
        return;
    if (quitInFlightMs > 0 && s_Request->GetState() == kWebRequestInProgress)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!s_InFlight)
        {
            s_InFlight = true;
            s_InFlightSince = now;
        }
        if (now - s_InFlightSince < std::chrono::milliseconds(quitInFlightMs))
            return;
        // The request's steps keep it until they end; the engine's quit has to let them.
        Log("WebRequestScript: quitting with the request in flight");
        s_Request->Release();
        s_Request = nullptr;
        PlimoEngine::Application::Quit();
        return;
    }
    if (!s_Request->IsDone())
        return;
    char line[128];
    std::snprintf(line, sizeof line, "\" code %lld error %u completions %d",
                  static_cast<long long>(s_Request->GetResponseCode()), s_Request->GetError(),
                  int(m_Handler->completions));
    Log("WebRequestScript: received \"" +
        std::string(reinterpret_cast<const char*>(m_Handler->bytes->Data()), size_t(m_Handler->count)) + line);
    s_Request->Release();
    s_Request = nullptr;
    PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

using PlimoPlayerTests::WebRequestScript;
using PlimoPlayerTests::WebRequestScriptHandler;

PLIMO_DESCRIBE(WebRequestScriptHandler, kPlimoPlayerTestsImage, "PlimoPlayerTests", "WebRequestScriptHandler")
{
    d.Field("bytes", &WebRequestScriptHandler::bytes, brenic::kFieldPrivate);
    d.Field("count", &WebRequestScriptHandler::count, brenic::kFieldPrivate);
    d.Field("completions", &WebRequestScriptHandler::completions, brenic::kFieldPrivate);
}

PLIMO_DESCRIBE(WebRequestScript, kPlimoPlayerTestsImage, "PlimoPlayerTests", "WebRequestScript")
{
    d.Field("url", &WebRequestScript::url, brenic::kFieldPublic);
    d.Field("pinnedKey", &WebRequestScript::pinnedKey, brenic::kFieldPublic);
    d.Field("quitInFlightMs", &WebRequestScript::quitInFlightMs, brenic::kFieldPublic);
    d.Field("m_Handler", &WebRequestScript::m_Handler, brenic::kFieldPrivate);
}
