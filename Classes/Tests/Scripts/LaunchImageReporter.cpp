/*
 * Does all its work once, in Start: the name from LastLaunchImageName is put behind a fixed
 * prefix, logged through Debug.Log, and the quit follows.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Classes/UI/SplashScreen.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <string>

namespace PlimoPlayerTests
{
// Logs the launch image the splash chose, then ends the run.
class LaunchImageReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(LaunchImageReporter, PlimoEngine::MonoBehaviour)
public:
    void Ctor() {}

private:
    void Start()
    {
        // The prefix is made a std::string first so that + joins text.
        const std::string line = std::string("LaunchImageReporter: ") + LastLaunchImageName();
        PlimoEngine::Debug::Log(brenic::Ref<System::Object>::FromObject(brenic::NewString(line.c_str())));
        PlimoEngine::Application::Quit();
    }
};
} // namespace PlimoPlayerTests

// The body is empty because the script has no fields to describe.
PLIMO_DESCRIBE(PlimoPlayerTests::LaunchImageReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "LaunchImageReporter")
{
}
