// ConnectSettingsReporter: logs what the player made of the project's connect settings, the connect
// client and the player session once the first scene has loaded (with the session id the crash context
// keeps), then quits.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/CrashReporter/CrashRecord.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Networking/Connect/PlimoConnectService.h"
#include "Runtime/Networking/Connect/PlimoConnectSettings.h"

#include <cinttypes>
#include <cstdio>

namespace PlimoPlayerTests
{
// Holds no state: Start reads everything afresh, which is why the class is described with no
// fields.
class ConnectSettingsReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ConnectSettingsReporter, PlimoEngine::MonoBehaviour)

private:
    void Start();
};
} // namespace PlimoPlayerTests

namespace PlimoPlayerTests
{
void ConnectSettingsReporter::Start()
{
    // A longer text is cut to 511 characters and the terminator. The URLs have no fixed length and
    // stand before the ids, so an overlong line loses its end, the ids, first.
    char line[512];
    // The three objects are only read here, through const pointers, and are not freed.
    const PlimoConnectSettings* settings = GetPlimoConnectSettings();
    const PlimoEngine::Connect::PlimoConnectClient* client = GetConnectClientIfExists();
    const PlimoConnectService* service = GetPlimoConnectService();
    // Missing settings hide the rest: client and service are then not reported even if they exist.
    // With settings, those two are checked separately, so a run with neither prints "client none
    // session -1 id 0". The crash id does not depend on the service and is printed either way,
    // which lets it be compared with the session id.
    if (settings == nullptr)
        std::snprintf(line, sizeof line, "ConnectSettingsReporter: no settings");
    else
        std::snprintf(line, sizeof line,
                      "ConnectSettingsReporter: enabled %d test %d init %d analytics %d startup %d ads %d "
                      "platforms %08x urls '%s' '%s' client %s session %d id %" PRIu64 " crash id %" PRIu64,
                      settings->m_Enabled ? 1 : 0, settings->m_TestMode ? 1 : 0, int(settings->m_TestInitMode),
                      settings->m_PlimoAnalyticsSettings.m_Enabled ? 1 : 0,
                      settings->m_PlimoAnalyticsSettings.m_InitializeOnStartup ? 1 : 0,
                      settings->m_PlimoAdsSettings.m_Enabled ? 1 : 0, settings->m_PlimoAdsSettings.m_EnabledPlatforms,
                      settings->m_TestEventUrl.c_str(), settings->m_TestConfigUrl.c_str(),
                      client != nullptr ? client->GetServiceName() : "none",
                      service != nullptr ? int(service->GetState()) : -1,
                      service != nullptr ? service->GetSessionId() : 0,
                      GetManagedExceptionCrashRecord().sessionIdentifier);
    // Both branches fill the same buffer, so the run logs exactly one line here, and does so
    // before it asks to quit.
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::ConnectSettingsReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "ConnectSettingsReporter")
{
}
