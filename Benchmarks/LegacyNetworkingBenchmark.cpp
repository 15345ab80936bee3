#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <arpa/inet.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// A view's state send: 100 transforms (position, rotation, scale) delta-packed against their previous
// states, side by side with the same packing written plainly (each float compared with its previous one,
// the change bit and the value appended to a bit buffer, the sent value kept as the next state).

namespace
{
const int kTransforms = 100;
const int kFloatsPerTransform = 10;
const float kMaxDelta = 0.001f;

struct TransformState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

// Previous states, and current ones of which a third moved, a third crept below the delta and a
// third stood still.
struct States
{
    std::vector<TransformState> previous;
    std::vector<TransformState> current;
    std::vector<uint8_t> previousBytes;

    States()
    {
        for (int i = 0; i < kTransforms; ++i)
        {
            TransformState state{Vector3f(float(i), 1.0f, -float(i)), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f),
                                 Vector3f(1.0f, 1.0f, 1.0f)};
            previous.push_back(state);
            if (i % 3 == 0)
            {
                state.position.x += 0.5f;
                state.rotation = Quaternionf(0.0f, 0.38268f, 0.0f, 0.92388f);
            }
            else if (i % 3 == 1)
                state.position.y += 0.0005f;
            current.push_back(state);
        }
        // The packer's previous-state records: native floats in call order.
        previousBytes.resize(previous.size() * sizeof(TransformState));
        std::memcpy(previousBytes.data(), previous.data(), previousBytes.size());
    }
};

const States& TheStates()
{
    static const States states;
    return states;
}

void DeltaStatePackerTransforms(benchmark::State& state)
{
    const States& states = TheStates();
    std::vector<TransformState> current = states.current;
    RakNet::BitStream stream;
    dynamic_array<uint8_t> next(kMemNetwork);
    for (auto _ : state)
    {
        stream.Reset();
        next.clear();
        DeltaStatePacker packer(stream, false, states.previousBytes.data(), states.previousBytes.size(),
                                &next);
        for (TransformState& transform : current)
        {
            packer.Serialize(transform.position, kMaxDelta);
            packer.Serialize(transform.rotation, kMaxDelta);
            packer.Serialize(transform.scale, kMaxDelta);
        }
        benchmark::DoNotOptimize(stream.GetData());
        benchmark::DoNotOptimize(next.data());
    }
    state.counters["bits"] = double(stream.GetNumberOfBitsUsed());
}

// The plain form: a byte buffer grown bit by bit, most significant bit first.
struct PlainBits
{
    std::vector<uint8_t> bytes;
    size_t bits = 0;

    void Put(bool bit)
    {
        if (bits % 8 == 0)
            bytes.push_back(0);
        if (bit)
            bytes.back() |= uint8_t(0x80u >> (bits % 8));
        ++bits;
    }
    void PutFloat(float value)
    {
        uint32_t raw;
        std::memcpy(&raw, &value, 4);
        for (int bit = 31; bit >= 0; --bit)
            Put((raw >> bit) & 1u);
    }
};

void PlainDeltaLoopTransforms(benchmark::State& state)
{
    const States& states = TheStates();
    const float* previous = reinterpret_cast<const float*>(states.previous.data());
    const float* current = reinterpret_cast<const float*>(states.current.data());
    PlainBits buffer;
    std::vector<float> next(size_t(kTransforms) * kFloatsPerTransform);
    for (auto _ : state)
    {
        buffer.bytes.clear();
        buffer.bits = 0;
        for (int i = 0; i < kTransforms * kFloatsPerTransform; ++i)
        {
            const bool changed = !(std::fabs(current[i] - previous[i]) <= kMaxDelta);
            buffer.Put(changed);
            if (changed)
                buffer.PutFloat(current[i]);
            next[size_t(i)] = changed ? current[i] : previous[i];
        }
        benchmark::DoNotOptimize(buffer.bytes.data());
        benchmark::DoNotOptimize(next.data());
    }
    state.counters["bits"] = double(buffer.bits);
}

// The server's state send: 200 unreliable transform views to 4 players. The manager checks each view's
// group and each player's scope and initial state, packs the view once and hands its bytes to each
// player; the transport is replaced by one byte queue per player. The plain loop packs each view once
// with the packer and appends its bytes to the 4 queues.
const int kStateViews = 200;
const int kStatePlayers = 4;

struct PlayerQueues
{
    std::vector<uint8_t> bytes[kStatePlayers];
    void Clear()
    {
        for (std::vector<uint8_t>& queue : bytes)
            queue.clear();
    }
    void Append(int player, const RakNet::BitStream& message)
    {
        bytes[player].insert(bytes[player].end(), message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    }
};

uint16_t StatePlayerPort(int player)
{
    return uint16_t(41000 + player);
}

bool QueueState(void* user, const RakNet::BitStream& message, RakNet::PacketReliability,
                const RakNet::SystemAddress& target)
{
    static_cast<PlayerQueues*>(user)->Append(int(target.port - StatePlayerPort(0)), message);
    return true;
}

double s_StateBenchmarkClock = 0.0;
double StateBenchmarkClock()
{
    return s_StateBenchmarkClock;
}

struct StateScene
{
    std::vector<GameObject*> objects;
    std::vector<NetworkView*> views;
    std::vector<Transform*> transforms;

    StateScene()
    {
        for (int i = 0; i < kStateViews; ++i)
        {
            GameObject* go = static_cast<GameObject*>(
                Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
            Transform* transform = static_cast<Transform*>(
                Object::CreateObjectOfType(Transform::GetClassTypeRecord(), 0, kMemBaseObject));
            transform->ResetDefaults();
            go->AddComponentInternal(transform);
            NetworkView* view = static_cast<NetworkView*>(
                Object::CreateObjectOfType(NetworkView::GetClassTypeRecord(), 0, kMemBaseObject));
            go->AddComponentInternal(view);
            view->m_Observed = PPtr<Component>(transform->GetInstanceID());
            view->m_StateSynchronization = NetworkView::kUnreliable;
            view->m_ViewID = NetworkViewID{0, uint32_t(i + 1), NetworkViewID::kSceneObject};
            transform->SetLocalPosition(Vector3f(float(i), 1.0f, -float(i)));
            objects.push_back(go);
            views.push_back(view);
            transforms.push_back(transform);
        }
    }
};

StateScene& TheStateScene()
{
    static StateScene scene;
    return scene;
}

void ServerStateSendToPlayers(benchmark::State& state)
{
    StateScene& scene = TheStateScene();
    NetworkManager* manager = static_cast<NetworkManager*>(
        Object::CreateObjectOfType(NetworkManager::GetClassTypeRecord(), 0, kMemBaseObject));
    manager->m_DebugLevel = -1;
    if (manager->InitializeServer(kStatePlayers, 0, "127.0.0.1") != 0)
    {
        state.SkipWithError("no server");
        Object::DestroyAndFree(manager);
        return;
    }
    for (int player = 0; player < kStatePlayers; ++player)
    {
        RakNet::BitStream request;
        WritePlayerSetupRequest(request);
        RakNet::Packet packet;
        packet.systemAddress = RakNet::SystemAddress{htonl(INADDR_LOOPBACK), StatePlayerPort(player)};
        packet.data = const_cast<uint8_t*>(request.GetData());
        packet.length = request.GetNumberOfBytesUsed();
        manager->DispatchPacket(packet);
    }
    for (NetworkView* view : scene.views)
    {
        manager->AddToAllViews(*view);
        manager->AddNetworkView(*view, true);
    }
    // The transport's own thread would share this pinned processor: with the send replaced it has
    // nothing to do, so it goes.
    manager->GetPeer().Shutdown();
    PlayerQueues queues;
    manager->SetStateSendForBenchmarks(&QueueState, &queues);
    manager->SetClockForTests(&StateBenchmarkClock);
    // The full states go first, once.
    s_StateBenchmarkClock += 1.0;
    manager->SendStates();
    for (auto _ : state)
    {
        queues.Clear();
        s_StateBenchmarkClock += 1.0;
        manager->SendStates();
        benchmark::DoNotOptimize(queues.bytes[kStatePlayers - 1].data());
    }
    state.counters["bytes"] = double(queues.bytes[0].size());
    state.counters["players"] = double(manager->GetPlayerCount());
    for (NetworkView* view : scene.views)
    {
        manager->RemoveNetworkView(*view);
        manager->RemoveFromAllViews(*view);
    }
    manager->Disconnect(0);
    Object::DestroyAndFree(manager);
}

void PlainStatePackToPlayers(benchmark::State& state)
{
    StateScene& scene = TheStateScene();
    PlayerQueues queues;
    RakNet::BitStream stream;
    for (auto _ : state)
    {
        queues.Clear();
        for (size_t i = 0; i < scene.views.size(); ++i)
        {
            stream.Reset();
            WriteStateMessageHeader(stream, false, 0, false, scene.views[i]->m_ViewID);
            DeltaStatePacker packer(stream, false);
            Transform& transform = *scene.transforms[i];
            Vector3f position = transform.GetLocalPosition();
            Quaternionf rotation = transform.GetLocalRotation();
            Vector3f scale = transform.GetLocalScale();
            packer.Serialize(position, 1e-5f);
            packer.Serialize(rotation, 1e-4f);
            packer.Serialize(scale, 1e-5f);
            for (int player = 0; player < kStatePlayers; ++player)
                queues.Append(player, stream);
        }
        benchmark::DoNotOptimize(queues.bytes[kStatePlayers - 1].data());
    }
    state.counters["bytes"] = double(queues.bytes[0].size());
}

// The least a server's state send must do beyond the plain loop: find each view's observed transform by
// its instance ID, test the view's group against the send mask and, per player, the player's group mask,
// scope and initial-state bits held by the view; then pack once and append to the queues. The manager's
// figure against this one is its own cost; this one against the plain loop is the floor of the target.
void PlainStatePackCheckedToPlayers(benchmark::State& state)
{
    StateScene& scene = TheStateScene();
    for (NetworkView* view : scene.views)
        for (int player = 0; player < kStatePlayers; ++player)
        {
            view->SetScope(player, true);
            view->SetInitialStateSent(player, true);
        }
    const uint32_t sendGroupMask = ~0u;
    const uint32_t playerGroupMasks[kStatePlayers] = {~0u, ~0u, ~0u, ~0u};
    PlayerQueues queues;
    RakNet::BitStream stream;
    for (auto _ : state)
    {
        queues.Clear();
        for (NetworkView* view : scene.views)
        {
            const uint32_t group = view->GetGroup() & 31u;
            if (((sendGroupMask >> group) & 1u) == 0)
                continue;
            bool to[kStatePlayers];
            bool any = false;
            for (int player = 0; player < kStatePlayers; ++player)
            {
                to[player] = ((playerGroupMasks[player] >> group) & 1u) != 0 && view->IsInScope(player) &&
                             view->IsInitialStateSent(player);
                any = any || to[player];
            }
            Object* observed = Object::IDToPointer(view->m_Observed.GetInstanceID());
            if (!any || observed == nullptr)
                continue;
            stream.Reset();
            WriteStateMessageHeader(stream, false, 0, false, view->m_ViewID);
            DeltaStatePacker packer(stream, false);
            Transform& transform = *static_cast<Transform*>(observed);
            Vector3f position = transform.GetLocalPosition();
            Quaternionf rotation = transform.GetLocalRotation();
            Vector3f scale = transform.GetLocalScale();
            packer.Serialize(position, 1e-5f);
            packer.Serialize(rotation, 1e-4f);
            packer.Serialize(scale, 1e-5f);
            for (int player = 0; player < kStatePlayers; ++player)
                if (to[player])
                    queues.Append(player, stream);
        }
        benchmark::DoNotOptimize(queues.bytes[kStatePlayers - 1].data());
    }
    state.counters["bytes"] = double(queues.bytes[0].size());
}
} // namespace

BENCHMARK(DeltaStatePackerTransforms);
BENCHMARK(PlainDeltaLoopTransforms);
BENCHMARK(ServerStateSendToPlayers);
BENCHMARK(PlainStatePackToPlayers);
BENCHMARK(PlainStatePackCheckedToPlayers);

int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    KeepOnCurrentProcessor();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"DeltaStatePackerTransforms", "PlainDeltaLoopTransforms"},
                          {"ServerStateSendToPlayers", "PlainStatePackToPlayers"},
                          {"PlainStatePackCheckedToPlayers", "PlainStatePackToPlayers"},
                          {"ServerStateSendToPlayers", "PlainStatePackCheckedToPlayers"}});
    benchmark::Shutdown();
    return 0;
}
