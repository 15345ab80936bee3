// NetworkTestScript: one side of a two-player session. The server listens and, once a client is there,
// moves its game object a step every tenth of a second; the client connects and logs the positions it receives. Both log the connection messages
// and the "Greet" RPC, which the server sends buffered before any client connects.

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
        frames = 0;
        lastX = -1.0f;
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
    void Greet(int32_t value, brenic::Ref<System::String> text, PlimoEngine::NetworkMessageInfo info);

private:
    void Start();
    void Update();
    void OnPlayerConnected(int32_t player);
    void OnPlayerDisconnected(int32_t player);
    void OnConnectedToServer();
    void OnDisconnectedFromServer(int32_t reason);
    void OnFailedToConnect(int32_t error);
    ::Transform* OwnTransform();
    ::NetworkView* OwnView();
    void Say(const char* text);
    bool IsServer() { return brenic::Strings::ToUtf8(role) == "server"; }

    int32_t frames;
    float lastX;
    std::chrono::steady_clock::time_point lastMove;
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
        return;
    }
    const int result = manager->Connect(bind.c_str(), uint16_t(port), brenic::Strings::ToUtf8(password).c_str(),
                                        bind.c_str());
    std::snprintf(line, sizeof line, "Connect %d", result);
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
    const float x = transform->GetLocalPosition().x;
    if (x != lastX)
    {
        lastX = x;
        std::snprintf(line, sizeof line, "received %.2f", double(x));
        Say(line);
        if (quitAt >= 0.0f && x >= quitAt)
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
    d.Field("frames", &Script::frames);
    d.Field("lastX", &Script::lastX);
    d.Method("Greet", &Script::Greet, brenic::kMethodPublic).Attr<PlimoEngine::RPC>();
}
