#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"

namespace PlimoPlayerTests
{
// Asks the screen for a resolution of width x height, as Screen.SetResolution does, in the Update of
// its frame-th frame (568 x 320 in the first unless stored).
class ResolutionRequester : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ResolutionRequester, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        frame = 1;
        width = 568;
        height = 320;
        updates = 0;
    }
    int32_t frame;
    int32_t width;
    int32_t height;

private:
    void Update()
    {
        if (++updates == frame)
            GetScreenManager().RequestResolution(width, height, -1, -1);
    }
    int32_t updates;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::ResolutionRequester, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "ResolutionRequester")
{
    d.Field("frame", &PlimoPlayerTests::ResolutionRequester::frame, brenic::kFieldPublic);
    d.Field("width", &PlimoPlayerTests::ResolutionRequester::width, brenic::kFieldPublic);
    d.Field("height", &PlimoPlayerTests::ResolutionRequester::height, brenic::kFieldPublic);
    d.Field("updates", &PlimoPlayerTests::ResolutionRequester::updates);
}
