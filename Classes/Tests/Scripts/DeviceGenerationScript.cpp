// DeviceGenerationScript: sets the device model before anything asks for the generation (in its Awake),
// then logs what the script API answers for the generation and quits.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/iOS/Notifications.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Device/PlatformDevice.h"

#include <cstdio>

namespace PlimoPlayerTests
{
class DeviceGenerationScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(DeviceGenerationScript, PlimoEngine::MonoBehaviour)

private:
    void Awake();
    void Start();
};

void DeviceGenerationScript::Awake()
{
    SetPlatformDeviceModel("iPad6,11");
}

void DeviceGenerationScript::Start()
{
    char line[96];
    std::snprintf(line, sizeof line, "DeviceGenerationScript: generation %d",
                  PlimoEngine::iOS::Device::get_generation());
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::DeviceGenerationScript, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "DeviceGenerationScript")
{
}
