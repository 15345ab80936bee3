#include "Managed/PlimoEngine/iOS/Notifications.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::iOS::LocalNotification, kPlimoEngineImage, "PlimoEngine.iOS", "LocalNotification")
{
    d.Field("notificationWrapper", &PlimoEngine::iOS::LocalNotification::notificationWrapper);
}

PLIMO_DESCRIBE(PlimoEngine::iOS::RemoteNotification, kPlimoEngineImage, "PlimoEngine.iOS",
               "RemoteNotification")
{
    d.Field("notificationWrapper", &PlimoEngine::iOS::RemoteNotification::notificationWrapper);
}

PLIMO_DESCRIBE(PlimoEngine::iOS::Device, kPlimoEngineImage, "PlimoEngine.iOS", "Device")
{
}

PLIMO_DESCRIBE(PlimoEngine::iOS::OnDemandResourcesRequest, kPlimoEngineImage, "PlimoEngine.iOS",
               "OnDemandResourcesRequest")
{
}

PLIMO_DESCRIBE(PlimoEngine::TouchScreenKeyboard, kPlimoEngineImage, "PlimoEngine", "TouchScreenKeyboard")
{
    d.Field("m_Ptr", &PlimoEngine::TouchScreenKeyboard::m_Ptr);
}
