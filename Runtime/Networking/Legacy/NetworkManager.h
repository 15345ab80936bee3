#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

class Object;

enum
{
    // The player index that stands for this peer while it is a connected server.
    kNetworkPlayerSelfAsServer = -2
};

// The legacy multiplayer layer's manager, a global game manager holding the project's network settings.
// The transport is not built yet: the manager is disconnected, holds no players and no batches, and its
// transport is not active, so every query answers as for a peer without connections.
class NetworkManager : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(NetworkManager, GlobalGameManager)
public:
    enum PeerType
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2
    };

    NetworkManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NetworkManager() override;

    DECLARE_SERIALIZE_TYPE("NetworkManager")
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void ResetDefaults() override;

    // A prefab for network instantiation, by its asset GUID: the instance ID, 0 when none is mapped.
    int32_t GetPrefabForAsset(const GUID& asset) const;
    struct AssetPrefab
    {
        GUID asset;
        int32_t prefab;
    };
    // Ordered by GUID, each GUID once.
    const dynamic_array<AssetPrefab>& GetAssetToPrefab() const { return m_AssetToPrefab; }
    // Keeps the first entry of a GUID already mapped; true when the entry was added.
    bool AddAssetPrefab(const GUID& asset, int32_t prefab);

    int32_t m_DebugLevel = 0;
    float m_Sendrate = 15.0f;

    PeerType GetPeerType() const { return m_PeerType; }
    int32_t GetPlayerIndex() const { return m_PlayerIndex; }

    // Address text and port of a player ("" and 0 for an index without connection), and its GUID text
    // ("0" without connection). -2 on a connected server names this peer.
    core::string GetPlayerAddress(int32_t player) const;
    uint16_t GetPlayerPort(int32_t player) const;
    core::string GetPlayerGUID(int32_t player) const;
    // This peer's external address and port as the transport sees them; none while it is not active.
    core::string GetExternalAddress() const;
    uint16_t GetExternalPort() const;
    // The transport's bound port, 0 while it is not active.
    uint16_t GetLocalPort() const;
    core::string GetLocalGUID() const;

    // The player owning a view identifier: a scene object's belongs to the server; an allocated one to
    // the player its batch was handed to, -1 when no batch holds it.
    int32_t GetViewIDOwner(const NetworkViewID& viewID) const;
    bool IsViewIDMine(const NetworkViewID& viewID) const { return GetViewIDOwner(viewID) == m_PlayerIndex; }

    // Network views register here as they get their identifier: with or without state synchronisation.
    void AddNetworkView(Object& view, const NetworkViewID& viewID, bool synchronised);
    void RemoveNetworkView(Object& view);
    // The first view with the identifier, synchronised ones first; null when none has it.
    Object* FindNetworkView(const NetworkViewID& viewID) const;

private:
    struct ViewEntry
    {
        Object* view;
        NetworkViewID viewID;
    };

    PeerType m_PeerType = kDisconnected;
    int32_t m_PlayerIndex = -1;
    int32_t m_ServerPlayerIndex = 0;
    uint32_t m_BatchSize = 50;
    dynamic_array<int32_t> m_BatchOwners;
    dynamic_array<ViewEntry> m_SynchronisedViews;
    dynamic_array<ViewEntry> m_UnsynchronisedViews;
    dynamic_array<AssetPrefab> m_AssetToPrefab;
};

// The loaded manager of the global-manager table, or null when the project has none.
NetworkManager* GetNetworkManager();
