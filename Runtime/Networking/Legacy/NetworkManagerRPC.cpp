/*
 * Carries calls on network views between peers with the server as hub: a client sends to
 * m_ServerAddress, and the server runs the call, forwards it to other players and may store it for
 * players who join later. A script call's bits are a packed view ID, a 3-bit mode, for
 * specific-player calls a target flag with perhaps an index, then the arguments; SendRPC writes
 * that order and ReceiveRPC reads it. Handlers parse a copy, so the original bits can be forwarded
 * or stored unchanged. m_RPCBuffer owns the stored calls, and m_Pool supplies the IDs given to
 * instantiated views.
 */
#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Networking/Legacy/NetworkViewIDPacking.h"
#include "Runtime/SceneGraph/Cloning/CloneObject.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <cstring>

// Script RPCs (sending, relaying, buffering), the four internal RPCs and view-ID allocation.

namespace
{
// Three bits hold modes 0 to 7. mode % 4 gives the kind of receiver, so mode 6 has kind 2. Sender
// and receiver must agree on this width, or the bits after it shift.
constexpr uint32_t kModeBits = 3;
// A packed view ID takes at least this many bits.
constexpr size_t kPackedViewIDMinimumBits = 16;

// The cast from void* is unchecked, so each callback that uses this must be registered with a
// NetworkManager pointer as its user data.
NetworkManager& ManagerOf(RakNet::RPCParameters* parameters)
{
    return *static_cast<NetworkManager*>(parameters->userData);
}

// The arguments as a stream of their own, with exactly the bits the call carried.
void CopyArguments(const RakNet::BitStream& from, RakNet::BitStream& to)
{
    to.Reset();
    // Copies from the first bit whatever the source's read position is. False says that the bits
    // of a partial last byte are left-aligned, as a stream stores them.
    to.WriteBits(from.GetData(), from.GetNumberOfBitsUsed(), false);
}

// The bits from the read position on, appended bit for bit.
void AppendRemainingBits(RakNet::BitStream& from, RakNet::BitStream& to)
{
    // The read position may lie inside a byte, so the data cannot be copied as a block. With 19
    // bits left, the loop moves two bytes and the step after it moves the last 3 bits.
    uint8_t byte = 0;
    while (from.GetNumberOfUnreadBits() >= 8)
    {
        from.Read(byte);
        to.Write(byte);
    }
    const size_t rest = from.GetNumberOfUnreadBits();
    if (rest > 0)
    {
        uint8_t bits = 0;
        // Read and write must use the same alignment flag; otherwise the leftover bits would be
        // taken from the wrong end of the byte.
        from.ReadBits(&bits, rest, true);
        to.WriteBits(&bits, rest, true);
    }
}

// Takes an object's own views in component order, then each child in turn. This order is part of
// the protocol: Instantiate sends the IDs in it and NetworkInstantiateHere assigns them by
// position.
void CollectViewsDepthFirst(Transform& transform, dynamic_array<NetworkView*>& views)
{
    GameObject& gameObject = transform.GetGameObject();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (component.GetTypeRecord()->IsDerivedFrom(NetworkView::GetClassTypeRecord()))
            views.push_back(static_cast<NetworkView*>(&component));
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectViewsDepthFirst(transform.GetChild(i), views);
}

// Every component that is a script, depth first in the same order as the views.
void CollectScriptsDepthFirst(Transform& transform, dynamic_array<Component*>& scripts)
{
    GameObject& gameObject = transform.GetGameObject();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (component.GetTypeRecord()->persistentTypeID == 114)
            scripts.push_back(&component);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectScriptsDepthFirst(transform.GetChild(i), scripts);
}

// Null means the object has no transform; both instantiation paths then stop before any view gets
// an ID.
Transform* TransformOf(GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.FindComponentOfType(Transform::GetClassTypeRecord()));
}
} // namespace

// All script names share one callback, and functionName later tells the calls apart. Null and
// empty names are ignored without an error.
void NetworkManager::RegisterRPCName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return;
    m_Peer->RegisterAsRemoteProcedureCall(name, &ReceiveScriptRPC, this);
}

// Static, so that the peer can hold it as a plain function pointer; the manager comes back through
// the user data. The four internal callbacks below work the same way.
void NetworkManager::ReceiveScriptRPC(RakNet::RPCParameters* parameters)
{
    ManagerOf(parameters).ReceiveRPC(*parameters);
}

// Decodes the header, passes on a call that names another player, and otherwise finds the view,
// checks its group, relays or stores the call and runs it here. The order matters, since each step
// may end the call for those after it.
void NetworkManager::ReceiveRPC(const RakNet::RPCParameters& parameters)
{
    const char* name = parameters.functionName;
    RakNet::BitStream stream;
    CopyArguments(*parameters.arguments, stream);
    NetworkViewID viewID;
    uint32_t mode = 0;
    if (!ReadPackedViewID(stream, viewID) || !stream.ReadField(mode, kModeBits))
    {
        NetError("Received a damaged RPC '%s' from %s", name, AddressText(parameters.sender).c_str());
        return;
    }
    NetFull("Received RPC '%s'- mode %d - sender %s", name, int(mode % 4), AddressText(parameters.sender).c_str());
    if (mode % 4 == kRPCSpecificPlayer)
    {
        // A client sets this flag when the server must pass the call on. For a call to player 3
        // the stream holds view ID, mode, 1, 3, arguments; the relayed copy holds view ID, mode,
        // 0, arguments.
        const size_t targetBit = stream.GetReadOffset();
        bool hasTarget = false;
        stream.Read(hasTarget);
        if (hasTarget)
        {
            uint32_t target = 0;
            if (!stream.Read(target))
                return;
            RakNet::BitStream relayed;
            WritePackedViewID(relayed, viewID);
            relayed.WriteField(mode, kModeBits);
            // The cleared flag makes the receiving player run the call instead of looking for
            // another target.
            relayed.Write(false);
            AppendRemainingBits(stream, relayed);
            RelayRPCToPlayer(name, relayed, int32_t(target));
            return;
        }
        (void)targetBit;
    }
    // The lookup comes after the targeted relay, so the server can pass on such a call even if it
    // has no view with this ID itself.
    NetworkView* view = FindView(viewID);
    if (view == nullptr)
    {
        NetError("View ID %s not found during lookup. Strange behaviour may occur", NetworkViewIDToString(viewID).c_str());
        NetError("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name,
                 NetworkViewIDToString(viewID).c_str());
        return;
    }
    // Checked before relaying, so a call refused here is neither forwarded, stored nor run.
    if (!ReceiveGroupAllows(parameters.sender, view->GetGroup()))
        return;
    // The header goes along with the arguments, because other players decode the forwarded or
    // stored call with this same method.
    RakNet::BitStream whole;
    CopyArguments(*parameters.arguments, whole);
    RelayOrBufferRPC(name, int(mode), view->GetViewID(), view->GetGroup(), parameters.remoteTimestamp,
                     parameters.sender, whole);
    // The read position now stands at the first argument, which is where InvokeRPC starts. The
    // time stamp is divided by 1000, so 2500 reaches the script as 2.5. Without scripting or a
    // game object the call has still been relayed.
    INetworkScripting* scripting = GetNetworkScripting();
    if (scripting != nullptr && view->GetGameObjectPtr() != nullptr)
        scripting->InvokeRPC(view->GetGameObject(), name, stream, GetIndexFromSystemAddress(parameters.sender),
                             view->GetViewID(), double(parameters.remoteTimestamp) / 1000.0);
}

// Forwarding and storing are decided separately, and on anything but a server this does no more
// than log. The stream must be the complete call, header included.
void NetworkManager::RelayOrBufferRPC(const char* name, int mode, const NetworkViewID& viewID, uint32_t group,
                                      uint64_t timestamp, const RakNet::SystemAddress& sender,
                                      const RakNet::BitStream& stream)
{
    NetFull("Relay RPC - name: %s - mode %d - sender %s", name, mode % 4, AddressText(sender).c_str());
    if (!IsServer())
        return;
    // The peer stamps what it sends with its own clock; the receiver converts it.
    (void)timestamp;
    // 5 and 6 have the same mode % 4 as 1 and 2, so these are two kinds with and without the extra
    // bit. Other modes are not forwarded but still reach the buffer test. The sender is left out
    // because it runs its own copy if the mode asks for that.
    if (mode == 1 || mode == 2 || mode == 5 || mode == 6)
        SendRPCToAllExcept(name, stream, sender, true, group);
    if ((mode & kRPCBuffered) != 0)
    {
        // The buffer owns this record until RemoveBufferedRPCsHere deletes it with the same memory
        // label.
        BufferedRPC* rpc = PLIMO_NEW(BufferedRPC, kMemNetwork)();
        rpc->name = core::string(name, kMemNetwork);
        // Stored as a player index, since removal requests name players by index. The server's own
        // calls are stored under m_PlayerIndex.
        rpc->sender = sender == GetOwnAddress() ? m_PlayerIndex : GetIndexFromSystemAddress(sender);
        rpc->viewID = viewID;
        rpc->group = group;
        // The record needs its own bits, because the caller's stream is a local that ends with the
        // call.
        CopyArguments(stream, rpc->arguments);
        m_RPCBuffer.push_back(rpc);
        NetInfo("Added RPC '%s' to buffer.", name);
    }
}

void NetworkManager::SendRPCToAllExcept(const char* name, const RakNet::BitStream& stream,
                                        const RakNet::SystemAddress& except, bool timestamp, uint32_t group)
{
    for (const ConnectedPlayer& player : m_Players)
    {
        // The group is masked with 31 to keep the shift within 32 bits, so group 33 tests the same
        // bit as group 1.
        if (player.address == except || ((player.sendGroupMask >> (group & 31u)) & 1u) == 0 || player.disconnected)
            continue;
        // A failed send is logged and the loop goes on, so one player cannot keep the call from
        // the rest.
        if (!SendPlayerRPC(name, stream, player, timestamp))
        {
            if (player.relayed)
                NetError("Couldn't send RPC function '%s' through proxy\n", name);
            else
                NetError("Couldn't send RPC function '%s'\n", name);
        }
    }
}

void NetworkManager::RelayRPCToPlayer(const char* name, const RakNet::BitStream& stream, int32_t player)
{
    // The index came over the network and may name a player who has left or never existed; such a
    // call is dropped with an error.
    const ConnectedPlayer* target = GetPlayer(player);
    if (target == nullptr)
    {
        NetError("Couldn't relay RPC call '%s' because the player %d is not connected", name, player);
        return;
    }
    if (target->relayed)
        NetFull("Server sending proxied relay specific target RPC '%s' to %s", name,
                AddressText(target->address).c_str());
    // Sent with a time stamp because ReceiveRPC hands one to the script. It is the server's
    // sending time, not that of the first caller.
    if (!SendPlayerRPC(name, stream, *target, true))
        NetError("Couldn't relay RPC call '%s'", name);
}

// Replays in the order of arrival, which appending and erasing both keep. A buffered instantiation
// thus goes out before later calls on the views it creates.
void NetworkManager::SendBufferedRPCs(const ConnectedPlayer& player)
{
    for (const BufferedRPC* rpc : m_RPCBuffer)
        if (!SendPlayerRPC(rpc->name.c_str(), rpc->arguments, player, true))
            NetError(player.relayed ? "Couldn't send buffered RPCs to proxied client"
                                    : "Couldn't send buffered RPCs to client");
}

// Builds the call once, sends it where the mode points and runs it here if this peer is among the
// receivers. False means no connection, an unknown target or a refused send; when a server sends
// to several players, single failures are logged but the result stays true.
bool NetworkManager::SendRPC(NetworkView& view, const char* name, int mode, int32_t target,
                             const RakNet::BitStream* arguments)
{
    if (m_PeerType == kDisconnected)
    {
        NetError("Can't send RPC function since no connection was started.");
        return false;
    }
    const int kind = mode % 4;
    RakNet::BitStream stream;
    WritePackedViewID(stream, view.GetViewID());
    stream.WriteField(uint32_t(mode), kModeBits);
    // A server reaches the target itself; a client names it for the server to relay, unless the target is
    // the server, which runs it.
    const bool toSelf = kind == kRPCSpecificPlayer && target == m_PlayerIndex;
    // The flag is written for every specific-player call, even when false, because ReceiveRPC
    // always reads one for this kind.
    if (kind == kRPCSpecificPlayer)
    {
        const bool named = IsClient() && !toSelf && target != m_Pool.GetServerIndex();
        stream.Write(named);
        if (named)
            stream.Write(uint32_t(target));
    }
    // Marks the end of the header, so that a local run can start at the arguments.
    const size_t argumentsStart = stream.GetNumberOfBitsUsed();
    if (arguments != nullptr)
        stream.WriteBits(arguments->GetData(), arguments->GetNumberOfBitsUsed(), false);

    bool sent = true;
    if (!toSelf)
    {
        // A server delivers directly, while a client hands every kind of call to the server and
        // lets it distribute.
        if (IsServer())
        {
            if (kind == kRPCSpecificPlayer)
            {
                const ConnectedPlayer* player = GetPlayer(target);
                sent = player != nullptr && SendPlayerRPC(name, stream, *player, true);
                if (!sent)
                    NetError("Couldn't send RPC function '%s'\n", name);
            }
            else
                RelayOrBufferRPC(name, mode, view.GetViewID(), view.GetGroup(), 0, GetOwnAddress(), stream);
        }
        else
        {
            sent = m_Peer->RPC(name, &stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, m_ServerAddress,
                               false, true);
            if (!sent)
                NetError("Couldn't send RPC function '%s'\n", name);
        }
    }
    // The server never sends a call back to its sender, so a caller using kRPCAll has to run its
    // own copy here.
    const bool runHere = toSelf || kind == kRPCAll || (kind == kRPCServer && IsServer());
    INetworkScripting* scripting = GetNetworkScripting();
    if (runHere && scripting != nullptr && view.GetGameObjectPtr() != nullptr)
    {
        // Without this the script would read the view ID and mode as its first arguments.
        stream.SetReadOffset(argumentsStart);
        scripting->InvokeRPC(view.GetGameObject(), name, stream, m_PlayerIndex, view.GetViewID(),
                             double(m_Peer->GetTime()) / 1000.0);
    }
    return sent;
}

// The buffer that counts is the server's, so a client only sends a request. Player -1 matches all
// players, a default view ID matches all views, and each mask bit selects a group.
void NetworkManager::RemoveBufferedRPCs(int32_t player, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (IsClient())
    {
        RakNet::BitStream message;
        WriteBufferedRPCRemove(message, player, viewID, groupMask);
        if (!m_Peer->Send(message, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, m_ServerAddress, false))
            NetError("Failed to send remove RPCs command to network");
        else
            NetInfo("Sent remove RPCs player command to server");
        return;
    }
    RemoveBufferedRPCsHere(player, viewID, groupMask);
}

void NetworkManager::ApplyBufferedRPCRemove(const RakNet::Packet& packet)
{
    ParsedNetworkMessage message;
    if (!IsServer() || !ParseNetworkMessage(packet.data, packet.length, message))
        return;
    // A client removes only its own calls.
    if (message.playerIndex != GetIndexFromSystemAddress(packet.systemAddress))
        return;
    // In this message the value field carries the group mask.
    RemoveBufferedRPCsHere(message.playerIndex, message.viewID, message.value);
}

// A stored call goes only if group, view and player all match. A mask of 4 has bit 2 set and so
// selects group 2.
void NetworkManager::RemoveBufferedRPCsHere(int32_t player, const NetworkViewID& viewID, uint32_t groupMask)
{
    int removed = 0;
    // The index advances only past calls that stay. Erasing entry 1 moves the old entry 2 into its
    // place, and stepping on would skip it.
    for (size_t i = 0; i < m_RPCBuffer.size();)
    {
        BufferedRPC* rpc = m_RPCBuffer[i];
        // Instantiations are stored with a default view ID, so a request for one particular view
        // does not remove them; one that leaves the view open can.
        const bool matches = ((groupMask >> (rpc->group & 31u)) & 1u) != 0 &&
                             (viewID == NetworkViewID() || rpc->viewID == viewID) &&
                             (player == -1 || rpc->sender == player);
        if (!matches)
        {
            ++i;
            continue;
        }
        // Logged first, because the text is read from the record that is deleted next.
        NetInfo("RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", rpc->name.c_str(),
                NetworkViewIDToString(rpc->viewID).c_str(), rpc->sender, int(rpc->group));
        PLIMO_DELETE(rpc, kMemNetwork);
        m_RPCBuffer.erase(m_RPCBuffer.begin() + i);
        ++removed;
    }
    NetInfo("%d RPC function were removed with RemoveRPC", removed);
}

void NetworkManager::RPCRequestViewIDBatch(RakNet::RPCParameters* parameters)
{
    ManagerOf(parameters).RequestViewIDBatch(*parameters);
}

void NetworkManager::RPCReceiveViewIDBatch(RakNet::RPCParameters* parameters)
{
    ManagerOf(parameters).ReceiveViewIDBatch(*parameters);
}

void NetworkManager::RPCNetworkInstantiate(RakNet::RPCParameters* parameters)
{
    ManagerOf(parameters).NetworkInstantiateHere(*parameters);
}

void NetworkManager::RPCNetworkDestroy(RakNet::RPCParameters* parameters)
{
    ManagerOf(parameters).NetworkDestroyHere(*parameters);
}

void NetworkManager::RequestViewIDBatch(const RakNet::RPCParameters& parameters)
{
    if (!IsServer())
        return;
    // Looked up before allocating, so that a sender who is not in the player list uses up no
    // batch.
    const ConnectedPlayer* player = GetPlayer(parameters.sender);
    if (player == nullptr)
    {
        NetError("Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    const uint32_t batch = m_Pool.AllocateBatchForPlayer(player->playerIndex);
    RakNet::BitStream answer;
    answer.Write(batch);
    // A player behind the proxy is reached only through it.
    if (!SendPlayerRPC("__RPCReceiveViewIDBatch", answer, *player, false))
    {
        NetError("Failed to send RPC batch to client!");
        return;
    }
    NetFull("Sent batch %d of size %d to %d\n", int(batch), int(m_Pool.GetBatchSize()), player->playerIndex);
}

void NetworkManager::ReceiveViewIDBatch(const RakNet::RPCParameters& parameters)
{
    RakNet::BitStream stream;
    CopyArguments(*parameters.arguments, stream);
    uint32_t batch = 0;
    // A batch counts only on a peer that is not a server, and only when it comes from the server's
    // address.
    if (!stream.Read(batch) || parameters.sender != m_ServerAddress || IsServer())
    {
        NetError("Failed receiving RPC batch index");
        return;
    }
    m_Pool.AddBatch(batch);
    // The test keeps the count from dropping below zero when a batch arrives that was not asked
    // for. AllocateViewID relies on this count to decide how much to request.
    if (m_Pool.m_Requested > 0)
        --m_Pool.m_Requested;
}

// Takes an ID from those already in the pool, then tops the pool up for later calls. When none is
// left it logs an error and returns a default ID.
NetworkViewID NetworkManager::AllocateViewID()
{
    NetworkViewID viewID;
    uint32_t id = 0;
    if (!m_Pool.TakeID(id))
    {
        NetError("Failed to allocate view ID: no view IDs are left; wait for the next batch from the server.");
        return viewID;
    }
    viewID.id = id;
    viewID.type = NetworkViewID::kAllocated;
    // Both refill loops test for a zero size, since a batch of no IDs would never raise the total
    // and the loop would not end.
    const uint32_t batchSize = m_Pool.GetBatchSize();
    if (IsServer())
    {
        // The server hands itself batches directly.
        while (m_Pool.GetAvailable() < m_MinimumAllocatableViewIDs && batchSize != 0)
        {
            // A batch is a number, and its IDs start at number times size: with a size of 50,
            // batch 3 covers 150 to 199.
            const uint32_t batch = m_Pool.AllocateBatchForPlayer(m_PlayerIndex);
            m_Pool.AddFreeRange(batch * batchSize, batchSize);
        }
        return viewID;
    }
    // Batches arrive later, so those on the way count as available; otherwise each allocation
    // would ask again. With a minimum of 100, a size of 50 and 40 IDs left, two requests go out:
    // 40, 90, then 140.
    if (IsClient())
        while (m_Pool.GetAvailable() + m_Pool.m_Requested * batchSize < m_MinimumAllocatableViewIDs && batchSize != 0)
        {
            // The request needs no content, because the server identifies the asking player by its
            // address.
            RakNet::BitStream empty;
            // Leaving the loop on failure matters: the count would not grow, and the same request
            // would be repeated without end.
            if (!m_Peer->RPC("__RPCRequestViewIDBatch", &empty, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                             m_ServerAddress, false, false))
                break;
            ++m_Pool.m_Requested;
        }
    return viewID;
}

// Clones locally at once, gives the views their IDs, then tells the others which IDs to use, and
// calls the scripts last. It returns the clone even if sending fails.
Object* NetworkManager::Instantiate(const GUID& asset, const Vector3f& position, const Quaternionf& rotation,
                                    uint32_t group)
{
    Object* prefab = Object::IDToPointer(GetPrefabForAsset(asset));
    if (prefab == nullptr || !prefab->GetTypeRecord()->IsDerivedFrom(GameObject::GetClassTypeRecord()))
    {
        NetError("Network.Instantiate failed because the asset couldn't be found in the project");
        return nullptr;
    }
    // Checked before cloning, so that a failure leaves no object behind.
    if (m_PeerType == kDisconnected)
    {
        NetError("Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    Object* clone = InstantiateSingle(*prefab, position, rotation);
    GameObject* root = clone != nullptr ? static_cast<GameObject*>(clone) : nullptr;
    Transform* transform = root != nullptr ? TransformOf(*root) : nullptr;
    // Without a transform there is no hierarchy to search, so the clone stays local and nothing is
    // sent.
    if (transform == nullptr)
        return clone;
    dynamic_array<NetworkView*> views(kMemTempAlloc);
    CollectViewsDepthFirst(*transform, views);
    dynamic_array<NetworkViewID> ids(kMemTempAlloc);
    for (NetworkView* view : views)
    {
        const NetworkViewID id = AllocateViewID();
        view->SetViewID(id);
        view->SetGroup(group);
        ids.push_back(id);
    }

    // The order of fields is fixed: group, asset words, component index, position, rotation, ID
    // count, IDs. NetworkInstantiateHere reads the same sequence, so both must change together.
    RakNet::BitStream stream;
    DeltaStatePacker packer(stream, false);
    int32_t groupValue = int32_t(group);
    packer.Serialize(groupValue);
    for (uint32_t word : asset.data)
    {
        int32_t value = int32_t(word);
        packer.Serialize(value);
    }
    // 255 stands for the whole game object; smaller values pick one component to clone on the
    // receiving side.
    char component = char(255);
    packer.Serialize(component);
    Vector3f at = position;
    Quaternionf turn = rotation;
    packer.Serialize(at, -1.0f);
    packer.Serialize(turn, -1.0f);
    int32_t count = int32_t(ids.size());
    packer.Serialize(count);
    for (NetworkViewID& id : ids)
        packer.Serialize(id);

    // The server stores the call itself here. A client's call is stored when the server handles it
    // in NetworkInstantiateHere.
    if (IsServer())
        RelayOrBufferRPC("__RPCNetworkInstantiate", kRPCAll | kRPCBuffered, NetworkViewID(), group, 0, GetOwnAddress(),
                         stream);
    else if (!m_Peer->RPC("__RPCNetworkInstantiate", &stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                          m_ServerAddress, false, true))
        NetError("Couldn't send RPC function '%s'\n", "__RPCNetworkInstantiate");

    // Scripts run after the send, so a call that a client's script makes from here follows the
    // instantiation on the same ordered channel.
    if (INetworkScripting* scripting = GetNetworkScripting())
    {
        dynamic_array<Component*> scripts(kMemTempAlloc);
        CollectScriptsDepthFirst(*transform, scripts);
        const NetworkViewID first = ids.empty() ? NetworkViewID() : ids[0];
        for (Component* script : scripts)
            scripting->CallNetworkInstantiate(*script, double(m_Peer->GetTime()) / 1000.0, m_PlayerIndex, first);
    }
    return clone;
}

// Checks the group, decodes the message, clones the prefab, gives the views the sender's IDs and
// calls the scripts. The server passes the message on only at the end.
void NetworkManager::NetworkInstantiateHere(const RakNet::RPCParameters& parameters)
{
    RakNet::BitStream stream;
    CopyArguments(*parameters.arguments, stream);
    uint32_t group = 0;
    if (!stream.Read(group))
        return;
    if (!ReceiveGroupAllows(parameters.sender, group))
    {
        NetInfo("Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    // The group was read early for the filter alone. The packer expects to start at the first
    // field, so the position goes back.
    stream.SetReadOffset(0);
    DeltaStatePacker packer(stream, true);
    int32_t groupValue = 0;
    packer.Serialize(groupValue);
    GUID asset;
    for (uint32_t& word : asset.data)
    {
        int32_t value = 0;
        packer.Serialize(value);
        word = uint32_t(value);
    }
    char componentIndex = 0;
    packer.Serialize(componentIndex);
    Vector3f position(0, 0, 0);
    Quaternionf rotation(0, 0, 0, 1);
    packer.Serialize(position, -1.0f);
    packer.Serialize(rotation, -1.0f);
    int32_t count = 0;
    packer.Serialize(count);
    // The count is the sender's: each ID takes at least 16 bits, so a larger count cannot be there.
    if (!packer.IsOk() || count < 0 || size_t(count) > stream.GetNumberOfUnreadBits() / kPackedViewIDMinimumBits)
    {
        NetError("Network.Instantiate received non-matching number of view id's as contained in prefab");
        return;
    }
    // Allocated only after the count has been checked against the bits present: 40 unread bits
    // allow at most two IDs, whatever the sender claims.
    dynamic_array<NetworkViewID> ids(kMemTempAlloc);
    ids.resize_initialized(size_t(count), NetworkViewID());
    for (NetworkViewID& id : ids)
        packer.Serialize(id);

    Object* prefab = Object::IDToPointer(GetPrefabForAsset(asset));
    // Zero means that no prefab is known for the asset. An ID that leads to no object or to one of
    // another type gets its own error below.
    if (GetPrefabForAsset(asset) == 0)
    {
        NetError("Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
                 "project");
        return;
    }
    if (prefab == nullptr || !prefab->GetTypeRecord()->IsDerivedFrom(GameObject::GetClassTypeRecord()))
    {
        NetError("Network.Instantiate sent component but found asset is not a prefab.");
        return;
    }
    Object* toClone = prefab;
    // char may be signed, and 255 would then compare as -1. As an unsigned byte it also needs only
    // an upper bound check.
    const uint8_t index = uint8_t(componentIndex);
    if (index != 255)
    {
        GameObject& gameObject = *static_cast<GameObject*>(prefab);
        if (index >= gameObject.GetComponentCount())
        {
            NetError("Network.Instantiate component index is out of bounds.");
            return;
        }
        toClone = &gameObject.GetComponentAtIndex(index);
    }
    Object* clone = InstantiateSingle(*toClone, position, rotation);
    if (clone == nullptr)
        return;
    // The clone has the type of what was cloned, so anything other than a game object here is a
    // component, and its owner is the root.
    GameObject* root = clone->GetTypeRecord()->IsDerivedFrom(GameObject::GetClassTypeRecord())
                           ? static_cast<GameObject*>(clone)
                           : static_cast<Component*>(clone)->GetGameObjectPtr();
    Transform* transform = root != nullptr ? TransformOf(*root) : nullptr;
    if (transform == nullptr)
        return;
    dynamic_array<NetworkView*> views(kMemTempAlloc);
    CollectViewsDepthFirst(*transform, views);
    if (views.size() != ids.size())
        NetError("Network.Instantiate received non-matching number of view id's as contained in prefab");
    // On a mismatch only the common part is assigned: with three views and two IDs, the third view
    // is left as it was cloned.
    for (size_t i = 0; i < views.size() && i < ids.size(); ++i)
    {
        views[i]->SetViewID(ids[i]);
        views[i]->SetGroup(group);
    }
    const int32_t sender = GetIndexFromSystemAddress(parameters.sender);
    const double timestamp = double(parameters.remoteTimestamp) / 1000.0;
    if (INetworkScripting* scripting = GetNetworkScripting())
    {
        dynamic_array<Component*> scripts(kMemTempAlloc);
        CollectScriptsDepthFirst(*transform, scripts);
        const NetworkViewID first = ids.empty() ? NetworkViewID() : ids[0];
        for (Component* script : scripts)
        {
            // A component whose script is missing is reported and skipped, so the others still get
            // their call.
            if (!scripting->HasScript(*script))
            {
                NetError("Network instantiated object, %s, has a missing script component attached", root->GetName());
                continue;
            }
            scripting->CallNetworkInstantiate(*script, timestamp, sender, first);
        }
    }
    // Each return above leaves the message unforwarded and unstored, so the server passes on only
    // what it could instantiate itself.
    RakNet::BitStream whole;
    CopyArguments(*parameters.arguments, whole);
    RelayOrBufferRPC("__RPCNetworkInstantiate", kRPCAll | kRPCBuffered, NetworkViewID(), group,
                     parameters.remoteTimestamp, parameters.sender, whole);
}

// Tells the other peers first and destroys the local object last, since the group is read from its
// view. An unknown view is still announced, under group 0. Without a connection only the local
// object goes.
void NetworkManager::Destroy(const NetworkViewID& viewID)
{
    NetworkView* view = FindView(viewID);
    RakNet::BitStream stream;
    WritePackedViewID(stream, viewID);
    if (IsServer())
        SendRPCToAllExcept("__RPCNetworkDestroy", stream, GetOwnAddress(), false, view != nullptr ? view->GetGroup() : 0);
    else if (IsClient() && !m_Peer->RPC("__RPCNetworkDestroy", &stream, RakNet::HIGH_PRIORITY,
                                        RakNet::RELIABLE_ORDERED, 0, m_ServerAddress, false, false))
        NetError("Couldn't send RPC function '%s'\n", "__RPCNetworkDestroy");
    INetworkScripting* scripting = GetNetworkScripting();
    if (view != nullptr && scripting != nullptr && view->GetGameObjectPtr() != nullptr)
        scripting->DestroyObject(view->GetGameObject());
}

void NetworkManager::NetworkDestroyHere(const RakNet::RPCParameters& parameters)
{
    RakNet::BitStream stream;
    CopyArguments(*parameters.arguments, stream);
    NetworkViewID viewID;
    if (!ReadPackedViewID(stream, viewID))
        return;
    NetFull("Network destroying view ID '%s'", NetworkViewIDToString(viewID).c_str());
    NetworkView* view = FindView(viewID);
    uint32_t group = 0;
    if (view == nullptr)
        NetError("Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                 NetworkViewIDToString(viewID).c_str());
    else
    {
        // Read before DestroyObject, because the view may not outlive its game object and the
        // group is needed for forwarding.
        group = view->GetGroup();
        if (INetworkScripting* scripting = GetNetworkScripting(); scripting != nullptr && view->GetGameObjectPtr())
            scripting->DestroyObject(view->GetGameObject());
    }
    // The server forwards even when it has no such view, because other players may have one. The
    // sender is skipped, as Destroy has already handled its own object.
    if (IsServer())
    {
        RakNet::BitStream whole;
        CopyArguments(*parameters.arguments, whole);
        SendRPCToAllExcept("__RPCNetworkDestroy", whole, parameters.sender, false, group);
    }
}
