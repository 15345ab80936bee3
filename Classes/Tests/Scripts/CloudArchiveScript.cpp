// CloudArchiveScript: starts a cloud job scheduler and an event producer on the archive folder under the
// persistent data path, queues three events (the second to be saved at once), stops the producer with a
// flush and the scheduler, logs the archive folder and quits.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/FileSystem/LocalFileSystem.h"
#include "Runtime/Networking/CloudWebServices/CloudJobScheduler.h"
#include "Runtime/Networking/CloudWebServices/DataProducer.h"
#include "Runtime/Networking/CloudWebServices/QueuedEvent.h"

#include <cstring>
#include <string>

namespace PlimoPlayerTests
{
class CloudArchiveScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(CloudArchiveScript, PlimoEngine::MonoBehaviour)

private:
    void Start();
};
} // namespace PlimoPlayerTests

namespace
{
void CloudArchiveLog(const std::string& line)
{
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line.c_str()));
}

bool CloudArchiveQueue(PlimoEngine::CloudWebService::DataProducer& producer, const char* json, uint32_t flags)
{
    using PlimoEngine::CloudWebService::QueuedEvent;
    QueuedEvent* event = QueuedEvent::Create(json, std::strlen(json), flags);
    const bool queued = producer.QueueEvent(event);
    event->Release();
    return queued;
}
} // namespace

namespace PlimoPlayerTests
{
void CloudArchiveScript::Start()
{
    using namespace PlimoEngine::CloudWebService;
    const core::string persistent = GetPersistentDataPath();
    if (persistent.empty())
    {
        CloudArchiveLog("CloudArchiveScript: no persistent data path");
        PlimoEngine::Application::Quit();
        return;
    }
    core::string archive(persistent);
    archive.append("/Plimo/test/Analytics/ArchivedEvents");
    CreateDirectoryRecursive(archive);

    CloudJobScheduler scheduler;
    DataProducer producer;
    bool ok = scheduler.Start() && producer.Init(archive, &scheduler) &&
              producer.Start(core::string(R"({"sessionid":"cloud-archive","platform":"Linux"})"), 10, 3600);
    ok = ok && CloudArchiveQueue(producer, R"({"type":"first","ts":1})", 0);
    ok = ok && CloudArchiveQueue(producer, R"({"type":"second","ts":2})", QueuedEvent::kSaveAtOnce);
    ok = ok && CloudArchiveQueue(producer, R"({"type":"third","ts":3})", 0);
    // The flush job runs before the worker is joined.
    ok = producer.Stop(true) && ok;
    scheduler.Stop();
    producer.Close();
    producer.Shutdown();
    CloudArchiveLog(std::string("CloudArchiveScript: ") + (ok ? "archived in " : "failed in ") + archive.c_str());
    PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::CloudArchiveScript, kPlimoPlayerTestsImage, "PlimoPlayerTests", "CloudArchiveScript")
{
}
