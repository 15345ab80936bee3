// DepthTextureReporter: after its camera renders, logs the camera's depth texture mode and the depth
// texture it rendered for itself this time, "DepthTextureReporter: mode 0 depth Camera DepthTexture"
// ("none" without one), once per frame for its first reports.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <cstdio>

namespace PlimoPlayerTests
{
class DepthTextureReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(DepthTextureReporter, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { reports = 0; }

private:
    void OnPostRender();
    int32_t reports;
};

void DepthTextureReporter::OnPostRender()
{
    if (reports >= 3)
        return;
    ++reports;
    brenic::Ref<PlimoEngine::Camera> camera = GetComponent<PlimoEngine::Camera>();
    const ::Camera* engineCamera = static_cast<const ::Camera*>(::Object::IDToPointer(camera->GetInstanceID()));
    if (engineCamera == nullptr)
        return;
    const RenderTexture* depth = engineCamera->GetDepthTexture();
    char line[160];
    std::snprintf(line, sizeof(line), "DepthTextureReporter: mode %d depth %s", int(engineCamera->GetDepthTextureMode()),
                  depth != nullptr ? depth->GetName() : "none");
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::DepthTextureReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "DepthTextureReporter")
{
    d.Field("reports", &PlimoPlayerTests::DepthTextureReporter::reports);
}
