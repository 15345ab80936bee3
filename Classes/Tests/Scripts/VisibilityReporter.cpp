// VisibilityReporter: logs the visibility messages of its game object's renderer with what the
// renderer answers then, "VisibilityReporter: OnBecameVisible isVisible True handle 0", and switches
// the renderer off in the first update after it was seen.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Cameras/Renderers/Renderer.h"

#include <cstdio>

namespace PlimoPlayerTests
{
// Holds no state of its own: whether the renderer was seen and is still on is asked of the
// renderer each time. The game object must carry a Renderer, as Report and Update use it without a
// test.
class VisibilityReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(VisibilityReporter, PlimoEngine::MonoBehaviour)
private:
    void OnBecameVisible();
    void OnBecameInvisible();
    void Update();
    void Report(const char* message);
};

void VisibilityReporter::Report(const char* message)
{
    brenic::Ref<PlimoEngine::Renderer> renderer = GetComponent<PlimoEngine::Renderer>();
    // The scene handle is read from the engine's own renderer, found through the instance ID of
    // the managed one. If the ID leads to no object, the line shows handle -2.
    const ::Renderer* engineRenderer =
        static_cast<const ::Renderer*>(::Object::IDToPointer(renderer->GetInstanceID()));
    char line[160];
    std::snprintf(line, sizeof(line), "VisibilityReporter: %s isVisible %s handle %d", message,
                  renderer->get_isVisible() ? "True" : "False",
                  engineRenderer != nullptr ? int(engineRenderer->GetSceneHandle()) : -2);
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
}

void VisibilityReporter::OnBecameVisible()
{
    Report("OnBecameVisible");
}

void VisibilityReporter::OnBecameInvisible()
{
    Report("OnBecameInvisible");
}

void VisibilityReporter::Update()
{
    brenic::Ref<PlimoEngine::Renderer> renderer = GetComponent<PlimoEngine::Renderer>();
    // The enabled test makes this a single switch: once the renderer is off the condition fails,
    // unless something turns it on again. Waiting for isVisible leaves it on until it has been
    // seen.
    if (renderer->get_enabled() && renderer->get_isVisible())
        renderer->set_enabled(false);
}
} // namespace PlimoPlayerTests

// The body is empty because the class has no fields to describe.
PLIMO_DESCRIBE(PlimoPlayerTests::VisibilityReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "VisibilityReporter")
{
}
