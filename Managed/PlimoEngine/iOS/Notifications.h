#pragma once

#include "Managed/PlimoEngine/SceneManagement/AsyncOperations.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Local and remote notifications and on-demand resources.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine::iOS
{
class LocalNotification : public System::Object
{
    PLIMO_CLASS(LocalNotification, System::Object)
};

class RemoteNotification : public System::Object
{
    PLIMO_CLASS(RemoteNotification, System::Object)
};

class OnDemandResourcesRequest : public PlimoEngine::AsyncOperation
{
    PLIMO_CLASS(OnDemandResourcesRequest, PlimoEngine::AsyncOperation)
};
} // namespace PlimoEngine::iOS
