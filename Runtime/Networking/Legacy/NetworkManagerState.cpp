/*
 * Keeps each registered view in one of two lists, synchronised or unsynchronised, and exchanges
 * the state of the synchronised ones with other peers. SendStates runs at the send rate, picks the
 * views this peer may send and hands each to SendViewState, which sorts players into update and
 * full recipients and passes the packed stream to SendState for routing. ReceiveViewState is the
 * other end: it checks sender and ownership before unpacking. Reliable views depend on a last sent
 * and a last received state that must move in step on both sides. m_AllViews is a separate list,
 * used for handing out scene view IDs.
 */
#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Networking/Legacy/NetworkViewIDPacking.h"

// The manager's lists of views, scene view IDs, and the sending and receiving of view state.

void NetworkManager::AddNetworkView(Object& view, const NetworkViewID& viewID, bool synchronised)
{
    // Removing first keeps a view in at most one list, so adding it again with another flag moves
    // it across instead of duplicating it.
    RemoveNetworkView(view);
    (synchronised ? m_SynchronisedViews : m_UnsynchronisedViews).push_back(ViewEntry{&view, viewID, nullptr});
}

void NetworkManager::AddNetworkView(NetworkView& view, bool synchronised)
{
    // The entry also keeps the NetworkView pointer, so lookups read its current ID and the copy
    // stored here may go stale without harm to them.
    RemoveNetworkView(view);
    (synchronised ? m_SynchronisedViews : m_UnsynchronisedViews)
        .push_back(ViewEntry{&view, view.GetViewID(), &view});
}

void NetworkManager::RemoveNetworkView(Object& view)
{
    for (dynamic_array<ViewEntry>* list : {&m_SynchronisedViews, &m_UnsynchronisedViews})
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i].view == &view)
            {
                // Returning right after the erase is enough because the Add methods never leave a
                // second entry for the same view.
                list->erase(list->begin() + i);
                return;
            }
}

void NetworkManager::AddToAllViews(NetworkView& view)
{
    for (NetworkView* known : m_AllViews)
        if (known == &view)
            return;
    m_AllViews.push_back(&view);
}

void NetworkManager::RemoveFromAllViews(NetworkView& view)
{
    for (size_t i = 0; i < m_AllViews.size(); ++i)
        if (m_AllViews[i] == &view)
        {
            m_AllViews.erase(m_AllViews.begin() + i);
            return;
        }
}

// Matches entries of both kinds. One with a NetworkView is compared by the ID that view has now,
// one without by the ID given when it was added.
Object* NetworkManager::FindNetworkView(const NetworkViewID& viewID) const
{
    for (const dynamic_array<ViewEntry>* list : {&m_SynchronisedViews, &m_UnsynchronisedViews})
        for (const ViewEntry& entry : *list)
            if ((entry.networkView != nullptr ? entry.networkView->GetViewID() : entry.viewID) == viewID)
                return entry.view;
    return nullptr;
}

// Unlike FindNetworkView, this skips entries that have no NetworkView behind them, so an ID can be
// found there and still give null here.
NetworkView* NetworkManager::FindView(const NetworkViewID& viewID) const
{
    for (const dynamic_array<ViewEntry>* list : {&m_SynchronisedViews, &m_UnsynchronisedViews})
        for (const ViewEntry& entry : *list)
            if (entry.networkView != nullptr && entry.networkView->GetViewID() == viewID)
                return entry.networkView;
    return nullptr;
}

// Takes one more than the highest scene ID in m_AllViews and doesn't fill gaps: with 3 and 7 in
// use the result is 8. With no scene views it is 1, which keeps clear of 0, the ID that
// ValidateSceneViewID rejects.
NetworkViewID NetworkManager::GetNextSceneViewID() const
{
    uint32_t highest = 0;
    for (const NetworkView* view : m_AllViews)
        if (view->GetViewID().type == NetworkViewID::kSceneObject && view->GetViewID().id > highest)
            highest = view->GetViewID().id;
    return NetworkViewID{0, highest + 1, NetworkViewID::kSceneObject};
}

// Returns the ID unchanged if it is a nonzero scene ID that no other view in m_AllViews holds,
// otherwise a fresh one. The view itself is skipped in the search, so keeping its own ID is no
// clash. Nothing is assigned here; the caller has to store the result.
NetworkViewID NetworkManager::ValidateSceneViewID(const NetworkView& view, const NetworkViewID& viewID) const
{
    bool valid = viewID.type == NetworkViewID::kSceneObject && viewID.id != 0;
    if (valid)
        for (const NetworkView* other : m_AllViews)
            if (other != &view && other->GetViewID() == viewID)
            {
                valid = false;
                break;
            }
    if (valid)
        return viewID;
    LogReport(kLogModeLog, view.GetInstanceID(), "Fixing invalid scene view ID %s", NetworkViewIDToString(viewID).c_str());
    return GetNextSceneViewID();
}

// Chooses one of three routes: an installed m_StateSend callback takes every message, then a
// relayed player is reached through SendToPlayer, and whatever remains goes straight to the peer.
bool NetworkManager::SendState(const RakNet::BitStream& message, RakNet::PacketReliability reliability,
                               const RakNet::SystemAddress& target)
{
    if (m_StateSend != nullptr)
        return m_StateSend(m_StateSendUser, message, reliability, target);
    // Only a server with a relay has players behind the proxy.
    if (m_Nat.m_RelayPort != 0 && IsServer())
        if (const ConnectedPlayer* player = GetPlayer(target); player != nullptr && player->relayed)
            return SendToPlayer(message, RakNet::HIGH_PRIORITY, reliability, *player);
    return m_Peer->Send(message, RakNet::HIGH_PRIORITY, reliability, 0, target, false);
}

void NetworkManager::SendStates()
{
    const double now = Now();
    // At a send rate of 20, a pass needs more than 0.05 seconds since the last one. A rate of 0
    // makes the interval infinite, so nothing is sent.
    if (!(now > m_LastSendTime + 1.0 / double(m_Sendrate)) || m_Players.empty())
        return;
    const RakNet::SystemAddress own = GetOwnAddress();
    // Read once, so that all views of this pass carry the same time stamp.
    const uint64_t sendTime = m_Peer->GetTime();
    // Sending may change the list (a view's script can destroy it): walk a copy.
    m_SendingViews.clear();
    for (const ViewEntry& entry : m_SynchronisedViews)
        if (entry.networkView != nullptr)
            m_SendingViews.push_back(entry.networkView);
    for (size_t i = 0; i < m_SendingViews.size(); ++i)
    {
        NetworkView& view = *m_SendingViews[i];
        // The group is reduced to 0..31 to pick a mask bit, so group 33 shares bit 1 with group 1.
        if (((m_SendGroupMask >> (view.GetGroup() & 31u)) & 1u) == 0)
            continue;
        // A client sends just the views it owns, and to the server alone. A server sends every
        // view to all players except the view's owner, who is where that state comes from.
        if (IsClient())
        {
            if (view.GetOwnerAddress() == own)
                SendViewState(view, m_ServerAddress, false, sendTime);
        }
        else if (IsServer())
            SendViewState(view, view.GetOwnerAddress(), true, sendTime);
    }
    m_LastSendTime = now;
}

// Sends one view to the players selected by target and broadcast. Those who already had the
// initial state share one packed update, the others share one packed full state, so packing
// happens at most twice however many players there are.
void NetworkManager::SendViewState(NetworkView& view, const RakNet::SystemAddress& target, bool broadcast,
                                   uint64_t sendTime)
{
    dynamic_array<const ConnectedPlayer*>& updates = m_UpdateRecipients;
    dynamic_array<const ConnectedPlayer*>& fulls = m_FullRecipients;
    // The lists are members reused between calls and hold pointers into m_Players, so entries from
    // an earlier call must not survive.
    updates.clear();
    fulls.clear();
    for (const ConnectedPlayer& player : m_Players)
    {
        // With broadcast set this skips the target and keeps the rest; without it, it keeps the
        // target and skips the rest.
        if ((player.address == target) == broadcast)
            continue;
        if (!IsClient() && ((player.sendGroupMask >> (view.GetGroup() & 31u)) & 1u) == 0)
            continue;
        // A client's one entry is its server, which has no init index of its own there.
        const int32_t initIndex = IsClient() ? 0 : player.initIndex;
        if (!IsClient() && !view.IsInScope(initIndex))
            continue;
        if (view.IsInitialStateSent(initIndex))
            updates.push_back(&player);
        else
        {
            fulls.push_back(&player);
            view.SetInitialStateSent(initIndex, true);
        }
    }
    // Only reliable views keep a previous state to compare with. For the others both state
    // pointers are null and updates go out unreliable but sequenced.
    const bool reliable = view.m_StateSynchronization == NetworkView::kReliableDeltaCompressed;
    const bool viaProxy = m_Nat.m_UseProxy && IsClient();
    const char* broadcastText = broadcast ? "on" : "off";
    RakNet::BitStream& stream = m_StateStream;
    dynamic_array<uint8_t>& next = m_NextState;
    // Updates must be packed before full states. A delta is made against the last sent state,
    // which the full branch replaces; in the other order, existing recipients would get a delta
    // against a state they never received.
    if (!updates.empty())
    {
        next.clear();
        const bool changed =
            view.PackState(stream, reliable ? &view.GetLastSentState() : nullptr, reliable ? &next : nullptr,
                           kIDViewStateUpdate, viaProxy, sendTime);
        if (changed)
        {
            for (const ConnectedPlayer* player : updates)
            {
                // This affects just the log texts, since SendState works out the route again by
                // itself.
                const bool relayed = player->relayed && IsServer();
                if (relayed && m_DebugLevel >= 2)
                    NetFull("Sending state update relay message through proxy, destination is %s",
                            AddressText(player->address).c_str());
                if (!SendState(stream, reliable ? RakNet::RELIABLE_ORDERED : RakNet::UNRELIABLE_SEQUENCED,
                               player->address))
                    NetError(relayed ? "Failed to send relayed state update" : "Failed to send state update");
            }
            if (m_DebugLevel >= 2)
                NetFull("Sending generic state update, broadcast %s, view ID '%s'\n", broadcastText,
                        NetworkViewIDToString(view.GetViewID()).c_str());
            if (reliable)
                view.GetLastSentState().swap(next);
        }
    }
    if (!fulls.empty())
    {
        // After an update the swap has left the older state in this buffer, so it has to be
        // emptied again.
        next.clear();
        if (view.PackState(stream, nullptr, reliable ? &next : nullptr, kIDViewStateFull, viaProxy, sendTime))
        {
            for (const ConnectedPlayer* player : fulls)
            {
                const bool relayed = player->relayed && IsServer();
                if (relayed && m_DebugLevel >= 2)
                    NetFull("Sending initial state relay message through proxy, destination is %s",
                            AddressText(player->address).c_str());
                // Full states go reliable and ordered even for unreliable views, because the
                // player is already marked as having received one.
                if (!SendState(stream, RakNet::RELIABLE_ORDERED, player->address))
                    NetError(relayed ? "Failed to send relayed initial update"
                                     : "Failed to send initial update");
            }
            if (m_DebugLevel >= 2)
                NetFull("Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcastText,
                        NetworkViewIDToString(view.GetViewID()).c_str());
            if (reliable)
                view.GetLastSentState().swap(next);
        }
    }
}

// Applies the state message held in m_Scratch, which the caller must have filled. The checks run
// from cheap to specific, and a message that fails one is dropped before the view changes.
void NetworkManager::ReceiveViewState(const RakNet::SystemAddress& sender)
{
    RakNet::BitStream& stream = m_Scratch;
    stream.SetReadOffset(0);
    uint8_t id = 0;
    // Stays -1 if the message has no time stamp; 1500 milliseconds become 1.5.
    double timestamp = -1.0;
    if (!stream.Read(id))
        return;
    if (id == kIDTimestamp)
    {
        uint64_t milliseconds = 0;
        if (!stream.Read(milliseconds) || !stream.Read(id))
            return;
        timestamp = double(milliseconds) / 1000.0;
    }
    NetworkViewID viewID;
    if (!ReadPackedViewID(stream, viewID))
        return;
    NetworkView* view = FindView(viewID);
    if (view == nullptr)
    {
        NetError("Received state update for view id' %s' but the NetworkView doesn't exist",
                 NetworkViewIDToString(viewID).c_str());
        return;
    }
    if (!ReceiveGroupAllows(sender, view->GetGroup()))
    {
        NetInfo("Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                NetworkViewIDToString(viewID).c_str(), int(view->GetGroup()));
        return;
    }
    // A client accepts state only from its server, or from the proxy if it uses one, and never for
    // a view it owns. A server accepts it only from the view's owner and drops the rest without
    // logging.
    if (IsClient())
    {
        if (IsViewIDMine(viewID))
        {
            NetError("State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        if (sender != (m_Nat.m_UseProxy ? m_Nat.m_ProxyAddress : m_ServerAddress))
        {
            NetError("State update was received from someone else than the server. Packet was ignored. Sender was %s",
                     AddressText(sender).c_str());
            return;
        }
    }
    else if (IsServer() && GetViewIDOwner(viewID) != GetIndexFromSystemAddress(sender))
        return;
    const bool reliable = view->m_StateSynchronization == NetworkView::kReliableDeltaCompressed;
    // A full state starts a new baseline, so the old one is discarded. A reliable update without a
    // baseline can't be decoded and is refused, while an unreliable update was packed without one
    // and may pass.
    if (id == kIDViewStateFull)
    {
        view->SetReceivedInitialState(true);
        view->GetLastReceivedState().clear();
    }
    else if (reliable && !view->HasReceivedInitialState())
    {
        NetError("Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n",
                 NetworkViewIDToString(viewID).c_str());
        return;
    }
    dynamic_array<uint8_t> next(kMemNetwork);
    // Has to mirror the sender: SendViewState packs against a previous state just for updates of
    // reliable views.
    const bool delta = reliable && id == kIDViewStateUpdate;
    if (!view->UnpackState(stream, delta ? &view->GetLastReceivedState() : nullptr, reliable ? &next : nullptr,
                           timestamp, GetIndexFromSystemAddress(sender)))
        return;
    if (m_DebugLevel >= 2)
        NetFull("Received state update for view ID %s\n", NetworkViewIDToString(viewID).c_str());
    // Reached only after unpacking succeeded, so the next delta is decoded against the state the
    // sender used as its base.
    if (reliable)
        view->GetLastReceivedState().swap(next);
}
