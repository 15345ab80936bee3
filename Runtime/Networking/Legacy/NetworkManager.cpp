#include "Runtime/Networking/Legacy/NetworkManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"

NetworkManager::NetworkManager()
    : m_BatchOwners(kMemNetwork), m_SynchronisedViews(kMemNetwork), m_UnsynchronisedViews(kMemNetwork)
{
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

NetworkManager& GetNetworkManager()
{
    static NetworkManager* manager = PLIMO_NEW(NetworkManager, kMemNetwork)();
    return *manager;
}
