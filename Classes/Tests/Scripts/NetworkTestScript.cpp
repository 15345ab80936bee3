// NetworkTestScript: one side of a two-player session. The server listens and, once a client is there,
// moves its game object a step every tenth of a second; the client connects and logs the positions it receives. Both log the connection messages
// and the "Greet" RPC, which the server sends buffered before any client connects. With a master-server
// port the server registers its game type there and the client connects to the first host it lists; with
// a proxy port both go through the proxy on 127.0.0.1. With client moves the client also takes the second
// object (scene view 2) as its own: it allocates a view ID for it, tells the server in the "TakeView" RPC
// and moves it; the server logs where the client's object is.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/ScriptingAttributes.h"
#include "Managed/PlimoEngine/Networking/LegacyNetworking.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/StringCompressor.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace PlimoPlayerTests
{
class NetworkTestScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(NetworkTestScript, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        port = 0;
        timeoutMs = 2000;
        moves = 20;
        quitAt = -1.0f;
        masterServerPort = 0;
        proxyPort = 0;
        clientMoves = 0;
        frames = 0;
        lastX = -1.0f;
        clientFrames = 0;
        ownedX = 0.0f;
        batches = 0;
    }
    brenic::Ref<System::String> role;
    brenic::Ref<System::String> address;
    int32_t port;
    brenic::Ref<System::String> password;
    int32_t timeoutMs;
    // How many frames the server moves its object once a client is there.
    int32_t moves;
    // The client quits once it has received this position, the server once its player left (never when
    // negative).
    float quitAt;
    int32_t masterServerPort;
    brenic::Ref<System::String> gameType;
    brenic::Ref<System::String> gameName;
    int32_t proxyPort;
    // How many steps the client moves the object it takes; none when 0.
    int32_t clientMoves;
    void Greet(int32_t value, brenic::Ref<System::String> text, PlimoEngine::NetworkMessageInfo info);
    void TakeView(int32_t id, PlimoEngine::NetworkMessageInfo info);

private:
    void Start();
    void Update();
    void OnPlayerConnected(int32_t player);
    void OnPlayerDisconnected(int32_t player);
    void OnConnectedToServer();
    void OnDisconnectedFromServer(int32_t reason);
    void OnFailedToConnect(int32_t error);
    void OnMasterServerEvent(int32_t event);
    void OnFailedToConnectToMasterServer(int32_t error);
    void ConnectTo(const std::string& host, int32_t hostPort);
    ::Transform* OwnTransform();
    ::NetworkView* OwnView();
    // The second object's view, found under its scene view ID or the one it was given since.
    ::NetworkView* OwnedView();
    ::Transform* OwnedTransform();
    void MoveOwnedObject();
    void Say(const char* text);
    bool IsServer() { return brenic::Strings::ToUtf8(role) == "server"; }

    int32_t frames;
    float lastX;
    std::chrono::steady_clock::time_point lastMove;
    int32_t clientFrames;
    float ownedX;
    int32_t batches;
    NetworkViewID ownedID;
};
} // namespace PlimoPlayerTests

namespace PlimoPlayerTests
{
void NetworkTestScript::Say(const char* text)
{
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8((std::string("NetworkTestScript: ") + text).c_str()));
}

::Transform* NetworkTestScript::OwnTransform()
{
    ::Object* self = ::Object::IDToPointer(GetInstanceID());
    ::GameObject* gameObject = self != nullptr ? static_cast<::Component*>(self)->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->QueryComponent<::Transform>() : nullptr;
}

::NetworkView* NetworkTestScript::OwnView()
{
    ::Object* self = ::Object::IDToPointer(GetInstanceID());
    ::GameObject* gameObject = self != nullptr ? static_cast<::Component*>(self)->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->QueryComponent<::NetworkView>() : nullptr;
}

::NetworkView* NetworkTestScript::OwnedView()
{
    const ::NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return nullptr;
    if (ownedID.id != 0)
        return manager->FindView(ownedID);
    NetworkViewID scene;
    scene.id = 2;
    scene.type = NetworkViewID::kSceneObject;
    return manager->FindView(scene);
}

::Transform* NetworkTestScript::OwnedTransform()
{
    ::NetworkView* view = OwnedView();
    ::GameObject* gameObject = view != nullptr ? view->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->QueryComponent<::Transform>() : nullptr;
}

void NetworkTestScript::TakeView(int32_t id, PlimoEngine::NetworkMessageInfo info)
{
    ::NetworkView* view = OwnedView();
    char line[96];
    std::snprintf(line, sizeof line, "TakeView %d from %d", int(id), int(info.m_Sender.m_Index));
    Say(line);
    if (view == nullptr)
        return;
    NetworkViewID given;
    given.id = uint32_t(id);
    given.type = NetworkViewID::kAllocated;
    view->SetViewID(given);
    ownedID = given;
}

// The client's side of its object: taken once it is set up, then a step every tenth of a second.
void NetworkTestScript::MoveOwnedObject()
{
    ::NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr || !manager->IsClient() || clientFrames >= clientMoves)
        return;
    char line[96];
    if (ownedID.id == 0)
    {
        ::NetworkView* view = OwnedView();
        ::NetworkView* own = OwnView();
        if (view == nullptr || own == nullptr)
            return;
        const NetworkViewID allocated = manager->AllocateViewID();
        std::snprintf(line, sizeof line, "allocated %u", unsigned(allocated.id));
        Say(line);
        if (allocated.id == 0)
            return;
        // The server learns the ID before any state of the view goes out (the next network update).
        RakNet::BitStream arguments;
        arguments.Write(int32_t(allocated.id));
        manager->SendRPC(*own, "TakeView", kRPCServer, -1, &arguments);
        view->SetViewID(allocated);
        ownedID = allocated;
        lastMove = std::chrono::steady_clock::now();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    ::Transform* transform = OwnedTransform();
    if (transform == nullptr || now - lastMove < std::chrono::milliseconds(100))
        return;
    lastMove = now;
    ++clientFrames;
    const float x = float(clientFrames) * 0.5f;
    transform->SetLocalPosition(Vector3f(x, 0, 0));
    std::snprintf(line, sizeof line, "client moved to %.2f", double(x));
    Say(line);
}

void NetworkTestScript::Start()
{
    ::NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
    {
        Say("no manager");
        return;
    }
    manager->SetTimeoutTime(uint32_t(timeoutMs));
    const std::string bind = brenic::Strings::ToUtf8(address).c_str();
    if (proxyPort != 0)
        manager->UseProxy(true, bind.c_str(), uint16_t(proxyPort), "");
    MasterServerInterface* master = masterServerPort != 0 ? GetMasterServerInterface() : nullptr;
    if (master != nullptr)
    {
        master->SetAddress(bind.c_str());
        master->SetPort(uint16_t(masterServerPort));
    }
    else if (masterServerPort != 0)
        Say("no master server interface");
    char line[128];
    if (IsServer())
    {
        const int result = manager->InitializeServer(4, uint16_t(port), bind.c_str());
        std::snprintf(line, sizeof line, "InitializeServer %d", result);
        Say(line);
        // Buffered for every player, sent before any has connected.
        ::NetworkView* view = OwnView();
        if (view != nullptr)
        {
            RakNet::BitStream arguments;
            arguments.Write(int32_t(42));
            RakNet::StringCompressor::EncodeString("hello", 5, arguments);
            manager->SendRPC(*view, "Greet", kRPCAll | kRPCBuffered, -1, &arguments);
        }
        if (master != nullptr)
            master->RegisterHost(brenic::Strings::ToUtf8(gameType).c_str(), brenic::Strings::ToUtf8(gameName).c_str(),
                                 "");
        return;
    }
    if (master != nullptr)
    {
        master->QueryHostList(brenic::Strings::ToUtf8(gameType).c_str());
        return;
    }
    ConnectTo(bind, port);
}

void NetworkTestScript::ConnectTo(const std::string& host, int32_t hostPort)
{
    ::NetworkManager* manager = GetNetworkManager();
    const std::string bind = brenic::Strings::ToUtf8(address).c_str();
    const int result = manager->Connect(host.c_str(), uint16_t(hostPort), brenic::Strings::ToUtf8(password).c_str(),
                                        bind.c_str());
    char line[128];
    std::snprintf(line, sizeof line, "Connect %d", result);
    Say(line);
}

void NetworkTestScript::OnMasterServerEvent(int32_t event)
{
    char line[256];
    std::snprintf(line, sizeof line, "OnMasterServerEvent %d", int(event));
    Say(line);
    const MasterServerInterface* master = GetMasterServerInterface();
    if (IsServer() || master == nullptr || event != kMasterServerHostListReceived || master->GetHostList().empty())
        return;
    const HostData& host = master->GetHostList()[0];
    std::snprintf(line, sizeof line, "row \"%s\" %d/%d port %d", host.gameName.c_str(), int(host.connectedPlayers),
                  int(host.playerLimit), int(host.port));
    Say(line);
    // The listed addresses are the host's own; on this machine it is reached at loopback.
    ConnectTo(brenic::Strings::ToUtf8(address).c_str(), host.port);
}

void NetworkTestScript::OnFailedToConnectToMasterServer(int32_t error)
{
    char line[64];
    std::snprintf(line, sizeof line, "OnFailedToConnectToMasterServer %d", int(error));
    Say(line);
}

void NetworkTestScript::Update()
{
    ::Transform* transform = OwnTransform();
    if (transform == nullptr)
        return;
    char line[128];
    if (IsServer())
    {
        const ::NetworkManager* manager = GetNetworkManager();
        ::Transform* owned = ownedID.id != 0 ? OwnedTransform() : nullptr;
        if (owned != nullptr && owned->GetLocalPosition().x != ownedX)
        {
            ownedX = owned->GetLocalPosition().x;
            std::snprintf(line, sizeof line, "client object at %.2f", double(ownedX));
            Say(line);
        }
        // Moves only while a client is there to see it.
        if (manager == nullptr || manager->GetPlayerCount() == 0 || frames >= moves)
            return;
        // One step per tenth of a second, slower than the states go out, so that the client sees each.
        const auto now = std::chrono::steady_clock::now();
        if (frames > 0 && now - lastMove < std::chrono::milliseconds(100))
            return;
        lastMove = now;
        ++frames;
        const float x = float(frames) * 0.25f;
        transform->SetLocalPosition(Vector3f(x, 0, 0));
        std::snprintf(line, sizeof line, "moved to %.2f", double(x));
        Say(line);
        return;
    }
    MoveOwnedObject();
    if (const ::NetworkManager* manager = GetNetworkManager())
        if (int32_t(manager->GetBatchPool().GetOwnBatches().size()) != batches)
        {
            batches = int32_t(manager->GetBatchPool().GetOwnBatches().size());
            std::snprintf(line, sizeof line, "view ID batches %d", int(batches));
            Say(line);
        }
    const float x = transform->GetLocalPosition().x;
    if (x != lastX)
    {
        lastX = x;
        std::snprintf(line, sizeof line, "received %.2f", double(x));
        Say(line);
    }
    // A client that moves its own object stays until it has made every step and the last has gone out.
    const bool movesDone =
        clientFrames >= clientMoves &&
        (clientMoves == 0 || std::chrono::steady_clock::now() - lastMove > std::chrono::milliseconds(500));
    if (quitAt >= 0.0f && lastX >= quitAt && movesDone)
    {
        quitAt = -1.0f;
        PlimoEngine::Application::Quit();
    }
}

void NetworkTestScript::Greet(int32_t value, brenic::Ref<System::String> text, PlimoEngine::NetworkMessageInfo info)
{
    char line[160];
    std::snprintf(line, sizeof line, "Greet %d %s from %d", int(value), brenic::Strings::ToUtf8(text).c_str(),
                  int(info.m_Sender.m_Index));
    Say(line);
}

void NetworkTestScript::OnPlayerConnected(int32_t player)
{
    char line[64];
    std::snprintf(line, sizeof line, "OnPlayerConnected %d", int(player));
    Say(line);
}

void NetworkTestScript::OnPlayerDisconnected(int32_t player)
{
    char line[64];
    std::snprintf(line, sizeof line, "OnPlayerDisconnected %d", int(player));
    Say(line);
    if (quitAt >= 0.0f)
        PlimoEngine::Application::Quit();
}

void NetworkTestScript::OnConnectedToServer()
{
    Say("OnConnectedToServer");
}

void NetworkTestScript::OnDisconnectedFromServer(int32_t reason)
{
    char line[64];
    std::snprintf(line, sizeof line, "OnDisconnectedFromServer %d", int(reason));
    Say(line);
    PlimoEngine::Application::Quit();
}

void NetworkTestScript::OnFailedToConnect(int32_t error)
{
    char line[64];
    std::snprintf(line, sizeof line, "OnFailedToConnect %d", int(error));
    Say(line);
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::NetworkTestScript, kPlimoPlayerTestsImage, "PlimoPlayerTests", "NetworkTestScript")
{
    using Script = PlimoPlayerTests::NetworkTestScript;
    d.Field("role", &Script::role, brenic::kFieldPublic);
    d.Field("address", &Script::address, brenic::kFieldPublic);
    d.Field("port", &Script::port, brenic::kFieldPublic);
    d.Field("password", &Script::password, brenic::kFieldPublic);
    d.Field("timeoutMs", &Script::timeoutMs, brenic::kFieldPublic);
    d.Field("moves", &Script::moves, brenic::kFieldPublic);
    d.Field("quitAt", &Script::quitAt, brenic::kFieldPublic);
    d.Field("masterServerPort", &Script::masterServerPort, brenic::kFieldPublic);
    d.Field("gameType", &Script::gameType, brenic::kFieldPublic);
    d.Field("gameName", &Script::gameName, brenic::kFieldPublic);
    d.Field("proxyPort", &Script::proxyPort, brenic::kFieldPublic);
    d.Field("clientMoves", &Script::clientMoves, brenic::kFieldPublic);
    d.Field("frames", &Script::frames);
    d.Field("lastX", &Script::lastX);
    d.Field("clientFrames", &Script::clientFrames);
    d.Field("ownedX", &Script::ownedX);
    d.Field("batches", &Script::batches);
    d.Method("Greet", &Script::Greet, brenic::kMethodPublic).Attr<PlimoEngine::RPC>();
    d.Method("TakeView", &Script::TakeView, brenic::kMethodPublic).Attr<PlimoEngine::RPC>();
}
