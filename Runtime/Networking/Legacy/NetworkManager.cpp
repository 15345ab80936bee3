#include "Runtime/Networking/Legacy/NetworkManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Shaders/Serialized/StoredMap.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <cstring>

PLIMO_REGISTER_CLASS(NetworkManager, 149);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)

namespace
{
// Word by word, as the map orders its keys.
int CompareAssetGUIDs(const GUID& a, const GUID& b)
{
    for (int i = 0; i < 4; ++i)
        if (a.data[i] != b.data[i])
            return a.data[i] < b.data[i] ? -1 : 1;
    return 0;
}
} // namespace

NetworkManager::NetworkManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_BatchOwners(kMemNetwork), m_SynchronisedViews(kMemNetwork),
      m_UnsynchronisedViews(kMemNetwork), m_AssetToPrefab(kMemNetwork)
{
}

NetworkManager::~NetworkManager()
{
    m_SynchronisedViews.clear();
    m_UnsynchronisedViews.clear();
}

void NetworkManager::ResetDefaults()
{
    GlobalGameManager::ResetDefaults();
    m_DebugLevel = 0;
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
}

bool NetworkManager::AddAssetPrefab(const GUID& asset, int32_t prefab)
{
    size_t at = 0;
    size_t end = m_AssetToPrefab.size();
    while (at < end)
    {
        const size_t middle = at + (end - at) / 2;
        const int order = CompareAssetGUIDs(m_AssetToPrefab[middle].asset, asset);
        if (order == 0)
            return false;
        if (order < 0)
            at = middle + 1;
        else
            end = middle;
    }
    m_AssetToPrefab.insert(m_AssetToPrefab.begin() + at, AssetPrefab{asset, prefab});
    return true;
}

int32_t NetworkManager::GetPrefabForAsset(const GUID& asset) const
{
    for (const AssetPrefab& entry : m_AssetToPrefab)
        if (entry.asset == asset)
            return entry.prefab;
    return 0;
}

template <class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    // The manager base stores nothing.
    if (!transfer.IsRemapPPtrTransfer())
    {
        TRANSFER(m_DebugLevel);
        TRANSFER(m_Sendrate);
    }
    StoredMap<GUID, PPtr<GameObject>> stored;
    if (!transfer.IsReading())
        for (const AssetPrefab& entry : m_AssetToPrefab)
            stored.push_back(std::make_pair(entry.asset, PPtr<GameObject>(entry.prefab)));
    transfer.Transfer(stored, "m_AssetToPrefab");
    bool changed = transfer.IsReading() && transfer.DidReadLastField();
    if constexpr (requires { transfer.GetWriteBack(); })
        changed = transfer.GetWriteBack();
    if (!changed)
        return;
    // A later entry of a GUID already mapped is dropped.
    m_AssetToPrefab.clear();
    for (const auto& [asset, prefab] : stored)
        AddAssetPrefab(asset, prefab.GetInstanceID());
}

// The unassigned address has the empty text and port 0; with no connections every index finds it.
core::string NetworkManager::GetPlayerAddress(int32_t) const
{
    return core::string(kMemString);
}

uint16_t NetworkManager::GetPlayerPort(int32_t) const
{
    return 0;
}

core::string NetworkManager::GetPlayerGUID(int32_t) const
{
    return core::string("0");
}

core::string NetworkManager::GetExternalAddress() const
{
    return core::string(kMemString);
}

uint16_t NetworkManager::GetExternalPort() const
{
    return 0;
}

uint16_t NetworkManager::GetLocalPort() const
{
    return 0;
}

core::string NetworkManager::GetLocalGUID() const
{
    return core::string("0");
}

int32_t NetworkManager::GetViewIDOwner(const NetworkViewID& viewID) const
{
    if (viewID.type == NetworkViewID::kSceneObject)
        return m_ServerPlayerIndex;
    const uint32_t batch = m_BatchSize != 0 ? viewID.id / m_BatchSize : 0;
    return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
}

void NetworkManager::AddNetworkView(Object& view, const NetworkViewID& viewID, bool synchronised)
{
    RemoveNetworkView(view);
    (synchronised ? m_SynchronisedViews : m_UnsynchronisedViews).push_back(ViewEntry{&view, viewID});
}

void NetworkManager::RemoveNetworkView(Object& view)
{
    for (dynamic_array<ViewEntry>* list : {&m_SynchronisedViews, &m_UnsynchronisedViews})
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i].view == &view)
            {
                list->erase(list->begin() + i);
                return;
            }
}

Object* NetworkManager::FindNetworkView(const NetworkViewID& viewID) const
{
    for (const dynamic_array<ViewEntry>* list : {&m_SynchronisedViews, &m_UnsynchronisedViews})
        for (const ViewEntry& entry : *list)
            if (entry.viewID == viewID)
                return entry.view;
    return nullptr;
}

NetworkManager* GetNetworkManager()
{
    return static_cast<NetworkManager*>(GetGameManager(kNetworkManager));
}
