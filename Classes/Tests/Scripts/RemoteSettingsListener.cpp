// RemoteSettingsListener: joins the remote settings' update event when it wakes (logging that it does)
// and logs each call it hears, with the frame count, whether it came on the main thread and whether the
// crash context's session names the analytics user the client sends (compared here: no identifier
// reaches the log).

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/EngineNotifications.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/CrashReporter/CrashRecord.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Core/Threads/Thread.h"

#include <cstdio>
#include <cstring>

namespace PlimoPlayerTests
{
// Joins the event through reflection: Awake looks up the handler by its registered name, wraps it
// in a delegate bound to this instance and adds that to the static event.
class RemoteSettingsListener : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(RemoteSettingsListener, PlimoEngine::MonoBehaviour)
public:
    // Takes no arguments and is registered by name in the describe block below, which is what lets
    // Awake find it.
    void OnRemoteSettingsUpdated();

private:
    void Awake();
};
} // namespace PlimoPlayerTests

namespace PlimoPlayerTests
{
void RemoteSettingsListener::Awake()
{
    // Comes before the first use of the static event field, so that the class's static setup
    // cannot run later and undo the joining.
    brenic::EnsureClassInitialized(brenic::ClassOf<PlimoEngine::RemoteSettings>());
    // The string must stay equal to the name given in the describe block; renaming the C++ method
    // alone does not change what is looked up.
    brenic::Ref<System::Reflection::MethodInfo> method = brenic::TypeObjectOf<RemoteSettingsListener>()->GetMethod(
        brenic::Strings::FromUtf8("OnRemoteSettingsUpdated"), 0);
    brenic::Ref<System::Delegate> handler =
        System::Delegate::CreateDelegate(brenic::TypeObjectOf<PlimoEngine::RemoteSettings::UpdatedEventHandler>(),
                                         brenic::Ref<RemoteSettingsListener>(this), method);
    // Combine returns a new delegate instead of changing its arguments, so the result has to be
    // stored back. Handlers already in the event are kept and this one is called after them; with
    // an empty event the result is just this handler. The cast is needed because Combine returns
    // the base delegate type.
    PlimoEngine::RemoteSettings::updated = brenic::CastClass<PlimoEngine::RemoteSettings::UpdatedEventHandler>(
        System::Delegate::Combine(PlimoEngine::RemoteSettings::updated, handler));
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(PlimoEngine::RemoteSettings::updated != nullptr
                                                          ? "RemoteSettingsListener: listening"
                                                          : "RemoteSettingsListener: cannot listen"));
}

void RemoteSettingsListener::OnRemoteSettingsUpdated()
{
    const core::string clientUser = PlimoEngine::Connect::GetCloudUserId();
    const char* crashUser = GetManagedExceptionCrashRecord().cloudUserIdentifierText;
    // An empty client user counts as no match, so two empty identifiers give "other" and not "the
    // client's".
    const bool same = !clientUser.empty() && std::strcmp(crashUser, clientUser.c_str()) == 0;
    char line[160];
    // Apart from the frame number each inserted text is one of two fixed words or phrases, so the
    // line stays well within the 160 bytes.
    std::snprintf(line, sizeof(line),
                  "RemoteSettingsListener: updated at frame %d on the %s thread, crash user %s",
                  PlimoEngine::Time::get_frameCount(), Thread::CurrentThreadIsMainThread() ? "main" : "other",
                  same ? "the client's" : "other");
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::RemoteSettingsListener, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "RemoteSettingsListener")
{
    // Only the handler is listed, as the class has no fields. Without this entry the lookup by
    // name in Awake would have nothing to find.
    d.Method("OnRemoteSettingsUpdated", &PlimoPlayerTests::RemoteSettingsListener::OnRemoteSettingsUpdated);
}
