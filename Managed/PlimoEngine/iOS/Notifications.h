#pragma once

#include "Managed/PlimoEngine/SceneManagement/AsyncOperations.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Local and remote notifications, the device generation and on-demand resources, in least form: the
// notifications keep the address of their platform record in their first field.

namespace PlimoEngine::iOS
{
class LocalNotification : public System::Object
{
    PLIMO_CLASS(LocalNotification, System::Object)
public:
    void* notificationWrapper;
};

class RemoteNotification : public System::Object
{
    PLIMO_CLASS(RemoteNotification, System::Object)
public:
    void* notificationWrapper;
};

class Device : public System::Object
{
    PLIMO_CLASS(Device, System::Object)
};

class OnDemandResourcesRequest : public PlimoEngine::AsyncOperation
{
    PLIMO_CLASS(OnDemandResourcesRequest, PlimoEngine::AsyncOperation)
};
} // namespace PlimoEngine::iOS

namespace PlimoEngine
{
// The on-screen keyboard; m_Ptr is the platform's keyboard record.
class TouchScreenKeyboard : public System::Object
{
    PLIMO_CLASS(TouchScreenKeyboard, System::Object)
public:
    void* m_Ptr;
};
} // namespace PlimoEngine
