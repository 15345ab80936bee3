#include "Runtime/Networking/Legacy/NetworkView.h"

#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(NetworkView, 148);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

namespace
{
// The stored identifier: the number and the kind, without the level prefix.
struct StoredNetworkViewID
{
    DECLARE_SERIALIZE_TYPE("NetworkViewID")
    uint32_t m_ID = 0;
    uint32_t m_Type = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ID);
        TRANSFER(m_Type);
    }
};
} // namespace

template <>
struct MightContainObjectReference<StoredNetworkViewID>
{
    static constexpr bool value = false;
};

NetworkView::NetworkView(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

void NetworkView::ResetDefaults()
{
    Behaviour::ResetDefaults();
    m_StateSynchronization = kReliableDeltaCompressed;
    m_Observed = PPtr<Component>();
    m_ViewID = NetworkViewID();
}

void NetworkView::RegisterWithManager()
{
    if (NetworkManager* manager = GetNetworkManager())
        manager->AddNetworkView(*this, m_ViewID, m_StateSynchronization != kSynchronizationOff);
}

void NetworkView::UnregisterFromManager()
{
    if (NetworkManager* manager = GetNetworkManager())
        manager->RemoveNetworkView(*this);
}

template <class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    TRANSFER(m_StateSynchronization);
    TRANSFER(m_Observed);
    StoredNetworkViewID stored{m_ViewID.id, m_ViewID.type};
    transfer.Transfer(stored, "m_ViewID", kMetaNoIndexInTypeTree);
    if (transfer.IsReading())
    {
        m_ViewID.id = stored.m_ID;
        m_ViewID.type = stored.m_Type;
        // Set after loading from the level the view belongs to.
        m_ViewID.levelPrefix = 0;
    }
}
