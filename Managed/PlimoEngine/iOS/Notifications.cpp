#include "Managed/PlimoEngine/iOS/Notifications.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::iOS::LocalNotification, kPlimoEngineImage, "PlimoEngine.iOS", "LocalNotification")
{
}

PLIMO_DESCRIBE(PlimoEngine::iOS::RemoteNotification, kPlimoEngineImage, "PlimoEngine.iOS",
               "RemoteNotification")
{
}

PLIMO_DESCRIBE(PlimoEngine::iOS::OnDemandResourcesRequest, kPlimoEngineImage, "PlimoEngine.iOS",
               "OnDemandResourcesRequest")
{
}
