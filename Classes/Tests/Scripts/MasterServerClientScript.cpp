// MasterServerClientScript: points the master server interface at 127.0.0.1 and its serialized port,
// asks for the host list of its serialized game type and logs each "OnMasterServerEvent" with the rows
// it then holds (name, player counts, port), quitting once the list came or after frameLimit frames.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"

#include <cstdio>
#include <string>

namespace PlimoPlayerTests
{
// Start sends the query and the two On... messages bring the outcome. The run ends on a received
// list, on a failed connection, without an interface, or at the frame limit.
class MasterServerClientScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(MasterServerClientScript, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        // These defaults stand until the described fields are given their values. The port has no
        // useful default and has to be set.
        masterServerPort = 0;
        frameLimit = 3000;
        frames = 0;
    }

    int32_t masterServerPort;
    brenic::Ref<System::String> gameType;
    int32_t frameLimit;

private:
    void Start();
    void Update();
    void OnMasterServerEvent(int32_t event);
    void OnFailedToConnectToMasterServer(int32_t error);
    int32_t frames;
};
} // namespace PlimoPlayerTests

namespace
{
// Puts the script's name before each line, so callers pass only the message itself.
void MasterServerClientLog(const char* line)
{
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8((std::string("MasterServerClientScript: ") + line).c_str()));
}
} // namespace

namespace PlimoPlayerTests
{
void MasterServerClientScript::Start()
{
    MasterServerInterface* master = GetMasterServerInterface();
    if (master == nullptr)
    {
        // Without the interface there is nothing to wait for, so the run ends here rather than at
        // the frame limit.
        MasterServerClientLog("no interface");
        PlimoEngine::Application::Quit();
        return;
    }
    master->SetAddress("127.0.0.1");
    // The 32-bit field is narrowed to 16 bits, so its value has to lie within 0 to 65535. Address
    // and port are set before the query that is meant to use them.
    master->SetPort(uint16_t(masterServerPort));
    master->QueryHostList(brenic::Strings::ToUtf8(gameType).c_str());
}

void MasterServerClientScript::Update()
{
    // Ends the wait when no answer comes: with the default, in the 3000th update. As frames is
    // already 1 at the first comparison, a limit of 0 is not met and sets no such end.
    if (++frames == frameLimit)
    {
        MasterServerClientLog("out of frames");
        PlimoEngine::Application::Quit();
    }
}

// Can be called for several kinds of event. Each one is logged, but only a received host list goes
// on to the rows and the quit; after others the script keeps waiting.
void MasterServerClientScript::OnMasterServerEvent(int32_t event)
{
    char line[256];
    std::snprintf(line, sizeof line, "OnMasterServerEvent %d", int(event));
    MasterServerClientLog(line);
    const MasterServerInterface* master = GetMasterServerInterface();
    if (master == nullptr || event != kMasterServerHostListReceived)
        return;
    // An empty list logs no rows and still ends the run.
    for (const HostData& host : master->GetHostList())
    {
        // Reuses the buffer of the event line, which has been logged by now. Only the first of a
        // host's addresses is shown, or "none" if it has none, which avoids reading an empty list.
        std::snprintf(line, sizeof line, "row \"%s\" %d/%d port %d address %s", host.gameName.c_str(),
                      int(host.connectedPlayers), int(host.playerLimit), int(host.port),
                      host.m_IP.empty() ? "none" : host.m_IP[0].c_str());
        MasterServerClientLog(line);
    }
    PlimoEngine::Application::Quit();
}

// A failed connection ends the run at once, with the error's number in the log.
void MasterServerClientScript::OnFailedToConnectToMasterServer(int32_t error)
{
    char line[64];
    std::snprintf(line, sizeof line, "OnFailedToConnectToMasterServer %d", int(error));
    MasterServerClientLog(line);
    PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::MasterServerClientScript, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "MasterServerClientScript")
{
    // The three public fields are the script's settings; the frames counter is not described.
    d.Field("masterServerPort", &PlimoPlayerTests::MasterServerClientScript::masterServerPort, brenic::kFieldPublic);
    d.Field("gameType", &PlimoPlayerTests::MasterServerClientScript::gameType, brenic::kFieldPublic);
    d.Field("frameLimit", &PlimoPlayerTests::MasterServerClientScript::frameLimit, brenic::kFieldPublic);
}
