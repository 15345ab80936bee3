/*
 * Counts its own Update calls and, on the one whose number equals the stored limit, logs a line
 * and asks the application to quit.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

namespace PlimoPlayerTests
{
// Ends the run through Application.Quit in the Update of its frames-th frame (3 unless stored), saying so
// in the log.
class QuitAtFrame : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(QuitAtFrame, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        frames = 3;
        updates = 0;
    }
    int32_t frames;

private:
    void Update()
    {
        // The count goes up before the test, so with frames at 3 the first two calls return and
        // the third quits. A limit of 0 or less is not met, as the first call already compares 1.
        if (++updates != frames)
            return;
        PlimoEngine::Debug::Log(
            brenic::Ref<System::Object>::FromObject(brenic::NewString("QuitAtFrame: quit")));
        PlimoEngine::Application::Quit();
    }
    int32_t updates;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::QuitAtFrame, kPlimoPlayerTestsImage, "PlimoPlayerTests", "QuitAtFrame")
{
    d.Field("frames", &PlimoPlayerTests::QuitAtFrame::frames, brenic::kFieldPublic);
    d.Field("updates", &PlimoPlayerTests::QuitAtFrame::updates);
}
