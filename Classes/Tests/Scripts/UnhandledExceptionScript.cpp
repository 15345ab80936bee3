// UnhandledExceptionScript: in its first Update an exception escapes to the domain's unhandled-exception
// handlers, as one nobody catches does; the engine's handler ends the run with a crash report.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"

namespace PlimoPlayerTests
{
class UnhandledExceptionScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(UnhandledExceptionScript, PlimoEngine::MonoBehaviour)

private:
    void Update();
};

void UnhandledExceptionScript::Update()
{
    brenic::NotifyUnhandledException(brenic::CreateException(
        brenic::ClassOf<System::InvalidOperationException>(), "the troops ran out of orders"));
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::UnhandledExceptionScript, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "UnhandledExceptionScript")
{
}
