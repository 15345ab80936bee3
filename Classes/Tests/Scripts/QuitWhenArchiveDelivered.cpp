// QuitWhenArchiveDelivered: ends a run once the analytics service has nothing left to send. After at
// least `frames` frames it waits until the archive folder is empty and the dispatcher idle, with no retry
// pending, for `settleSeconds` of real time in a row (so that the session's own grouped events, flushed
// on a timer, go out too), then quits saying "delivered". Past `limitSeconds` it quits saying
// "undelivered". A run bounded by frames alone ends before the sends in an optimised player.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/Networking/CloudWebServices/CloudServiceHandler.h"
#include "Runtime/Networking/CloudWebServices/CloudWebServicesManager.h"

namespace PlimoPlayerTests
{
class QuitWhenArchiveDelivered : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(QuitWhenArchiveDelivered, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        frames = 3;
        settleSeconds = 2.0f;
        limitSeconds = 60.0f;
        updates = 0;
        settledSince = -1.0f;
    }
    int32_t frames;
    float settleSeconds;
    float limitSeconds;

private:
    void Update();
    void Quit(const char* what);
    int32_t updates;
    float settledSince;
};

void QuitWhenArchiveDelivered::Quit(const char* what)
{
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8((core::string("QuitWhenArchiveDelivered: ") + what).c_str()));
    frames = -1;
    PlimoEngine::Application::Quit();
}

void QuitWhenArchiveDelivered::Update()
{
    using namespace PlimoEngine::CloudWebService;
    if (frames < 0 || ++updates < frames)
        return;
    const float now = PlimoEngine::Time::get_realtimeSinceStartup();
    if (now >= limitSeconds)
    {
        Quit("undelivered");
        return;
    }
    CloudWebServicesManager* manager = GetCloudWebServicesManager();
    CloudServiceHandler* handler =
        manager != nullptr ? manager->GetCloudServiceHandler(kCloudServiceAnalytics) : nullptr;
    bool settled = false;
    if (handler != nullptr && handler->IsInitialized())
    {
        FolderContents sessions;
        GetFolderContentsAtPath(handler->GetArchiveFolder(), sessions);
        DataDispatcher& dispatcher = handler->GetDispatcher();
        settled = sessions.empty() && dispatcher.IsIdle() && dispatcher.GetWaitLength() == 0;
    }
    if (!settled)
    {
        settledSince = -1.0f;
        return;
    }
    if (settledSince < 0.0f)
        settledSince = now;
    if (now - settledSince >= settleSeconds)
        Quit("delivered");
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::QuitWhenArchiveDelivered, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "QuitWhenArchiveDelivered")
{
    d.Field("frames", &PlimoPlayerTests::QuitWhenArchiveDelivered::frames, brenic::kFieldPublic);
    d.Field("settleSeconds", &PlimoPlayerTests::QuitWhenArchiveDelivered::settleSeconds, brenic::kFieldPublic);
    d.Field("limitSeconds", &PlimoPlayerTests::QuitWhenArchiveDelivered::limitSeconds, brenic::kFieldPublic);
    d.Field("updates", &PlimoPlayerTests::QuitWhenArchiveDelivered::updates);
    d.Field("settledSince", &PlimoPlayerTests::QuitWhenArchiveDelivered::settledSince);
}
