// CameraEventListener: listens to the managed camera events around each render and logs
// "CameraEventListener: <event> <camera's game object> at frame <n>", so that a player test reads which
// events the engine raised, for which camera and in which order.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <cstdio>

namespace PlimoPlayerTests
{
class CameraEventListener : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(CameraEventListener, PlimoEngine::MonoBehaviour)
public:
    void OnCameraPreRender(brenic::Ref<PlimoEngine::Camera> cam);
    void OnCameraPostRender(brenic::Ref<PlimoEngine::Camera> cam);

private:
    void Awake();
    // Takes the event by reference, because the combined delegate must be stored back into the
    // caller's static field.
    void Listen(brenic::Ref<PlimoEngine::CameraCallback>& event, const char* method);
};
} // namespace PlimoPlayerTests

namespace
{
void CameraEventLog(const char* event, brenic::Ref<PlimoEngine::Camera> cam)
{
    const core::string name = cam ? brenic::Strings::ToUtf8(cam->get_name()) : core::string("<none>");
    char line[160];
    std::snprintf(line, sizeof(line), "CameraEventListener: %s %s at frame %d", event, name.c_str(),
                  PlimoEngine::Time::get_frameCount());
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
}
} // namespace

namespace PlimoPlayerTests
{
void CameraEventListener::Listen(brenic::Ref<PlimoEngine::CameraCallback>& event, const char* method)
{
    // The method is found at run time by name and by its count of one parameter. The name must
    // therefore match the string registered in the description block below; the compiler does not
    // notice a rename made in only one place.
    brenic::Ref<System::Reflection::MethodInfo> info =
        brenic::TypeObjectOf<CameraEventListener>()->GetMethod(brenic::Strings::FromUtf8(method), 1);
    // Binding the delegate to this instance makes the event call the handler on this very
    // component.
    brenic::Ref<System::Delegate> handler = System::Delegate::CreateDelegate(
        brenic::TypeObjectOf<PlimoEngine::CameraCallback>(), brenic::Ref<CameraEventListener>(this), info);
    // Combine appends to the handlers already listening, and yields just the new one when the
    // event is null. Plain assignment would drop the others. It returns the base Delegate type,
    // hence the cast.
    event = brenic::CastClass<PlimoEngine::CameraCallback>(System::Delegate::Combine(event, handler));
}

void CameraEventListener::Awake()
{
    // The class initialiser has to run before the static events are touched; run later, it could
    // overwrite the handlers added here.
    brenic::EnsureClassInitialized(brenic::ClassOf<PlimoEngine::Camera>());
    Listen(PlimoEngine::Camera::onPreRender, "OnCameraPreRender");
    Listen(PlimoEngine::Camera::onPostRender, "OnCameraPostRender");
}

void CameraEventListener::OnCameraPreRender(brenic::Ref<PlimoEngine::Camera> cam)
{
    CameraEventLog("onPreRender", cam);
}

void CameraEventListener::OnCameraPostRender(brenic::Ref<PlimoEngine::Camera> cam)
{
    CameraEventLog("onPostRender", cam);
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::CameraEventListener, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "CameraEventListener")
{
    // Both handlers are registered because Listen looks them up by these names.
    d.Method("OnCameraPreRender", &PlimoPlayerTests::CameraEventListener::OnCameraPreRender);
    d.Method("OnCameraPostRender", &PlimoPlayerTests::CameraEventListener::OnCameraPostRender);
}
