// CameraRenderReporter: logs "CameraRenderReporter: OnPreRender <label>" each time its game object's camera
// is about to render, so that a player test reads the order in which cameras render.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>

namespace PlimoPlayerTests
{
class CameraRenderReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(CameraRenderReporter, PlimoEngine::MonoBehaviour)
public:
    int32_t label;

private:
    void OnPreRender();
};

void CameraRenderReporter::OnPreRender()
{
    char line[80];
    std::snprintf(line, sizeof(line), "CameraRenderReporter: OnPreRender %d", int(label));
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::CameraRenderReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "CameraRenderReporter")
{
    d.Field("label", &PlimoPlayerTests::CameraRenderReporter::label, brenic::kFieldPublic);
}
