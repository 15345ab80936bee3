// CloudDeliveryScript: initialises the "Analytics" cloud service handler, configures its dispatcher to
// post lines to its serialized URL (with one retry delay when retryDelay is not negative), queues
// eventCount events and flushes them. It quits once the archive is empty and the dispatcher idle
// ("delivered"), or after the first failed post when quitOnFailure is set ("waiting").

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/Networking/CloudWebServices/CloudServiceHandler.h"
#include "Runtime/Networking/CloudWebServices/CloudWebServicesManager.h"
#include "Runtime/Networking/CloudWebServices/QueuedEvent.h"

#include <atomic>
#include <cstring>
#include <string>

namespace PlimoPlayerTests
{
class CloudDeliveryScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(CloudDeliveryScript, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        eventCount = 4;
        retryDelay = -1;
        quitOnFailure = 0;
    }

    brenic::Ref<System::String> url;
    int32_t eventCount;
    int32_t retryDelay;
    int32_t quitOnFailure;

private:
    void Start();
    void Update();
};
} // namespace PlimoPlayerTests

namespace
{
PlimoEngine::CloudWebService::CloudServiceHandler* s_CloudDeliveryHandler = nullptr;
// Set by a job scheduled after the flush: the service's worker runs its jobs in order, so by then the
// dispatcher has taken the session.
std::atomic<bool> s_CloudDeliveryFlushed{false};

void CloudDeliveryMarkFlushed(void*)
{
    s_CloudDeliveryFlushed.store(true);
}

void CloudDeliveryLog(const std::string& line)
{
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line.c_str()));
}

void CloudDeliveryQuit(const char* what)
{
    CloudDeliveryLog(std::string("CloudDeliveryScript: ") + what);
    s_CloudDeliveryHandler = nullptr;
    PlimoEngine::Application::Quit();
}
} // namespace

namespace PlimoPlayerTests
{
void CloudDeliveryScript::Start()
{
    using namespace PlimoEngine::CloudWebService;
    CloudWebServicesManager* manager = GetCloudWebServicesManager();
    CloudServiceHandler* handler =
        manager != nullptr ? manager->GetCloudServiceHandler(kCloudServiceAnalytics) : nullptr;
    if (handler == nullptr || !handler->Initialize(core::string("cloud-delivery"), 0))
    {
        CloudDeliveryQuit("no handler");
        return;
    }
    s_CloudDeliveryHandler = handler;
    DataDispatcherConfig config;
    config.format = 2;
    config.maxEventsPerRequest = 0;
    config.url2 = brenic::Strings::ToUtf8(url).c_str();
    if (retryDelay >= 0)
        config.retryDelays.push_back(uint32_t(retryDelay));
    handler->StartEventSession(core::string(R"({"sessionid":"cloud-delivery","platform":"Linux"})"), 10,
                               3600);
    handler->SetConfig(config, nullptr);
    for (int32_t i = 1; i <= eventCount; ++i)
    {
        const std::string json = "{\"type\":\"event\",\"n\":" + std::to_string(i) + "}";
        QueuedEvent* event = QueuedEvent::Create(json.data(), json.size(), 0);
        handler->QueueEvent(event);
        event->Release();
    }
    handler->FlushEvents();
    handler->GetScheduler().ScheduleJob(&CloudDeliveryMarkFlushed, nullptr);
}

void CloudDeliveryScript::Update()
{
    PlimoEngine::CloudWebService::CloudServiceHandler* handler = s_CloudDeliveryHandler;
    if (handler == nullptr)
        return;
    if (quitOnFailure != 0 && handler->GetDispatcher().GetWaitLength() != 0)
    {
        CloudDeliveryQuit("waiting");
        return;
    }
    FolderContents sessions;
    GetFolderContentsAtPath(handler->GetArchiveFolder(), sessions);
    if (s_CloudDeliveryFlushed.load() && sessions.empty() && handler->GetDispatcher().IsIdle())
        CloudDeliveryQuit("delivered");
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::CloudDeliveryScript, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "CloudDeliveryScript")
{
    d.Field("url", &PlimoPlayerTests::CloudDeliveryScript::url, brenic::kFieldPublic);
    d.Field("eventCount", &PlimoPlayerTests::CloudDeliveryScript::eventCount, brenic::kFieldPublic);
    d.Field("retryDelay", &PlimoPlayerTests::CloudDeliveryScript::retryDelay, brenic::kFieldPublic);
    d.Field("quitOnFailure", &PlimoPlayerTests::CloudDeliveryScript::quitOnFailure, brenic::kFieldPublic);
}
