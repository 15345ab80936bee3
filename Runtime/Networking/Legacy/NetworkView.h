#pragma once

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/DynamicBitset.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

class NetworkManager;

// The component that ties a game object to the legacy multiplayer layer: how its observed component's
// state is sent, and the identifier peers know it by. The level prefix is given at load, never stored.
class NetworkView : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(NetworkView, Behaviour)
public:
    enum StateSynchronization
    {
        kSynchronizationOff = 0,
        kReliableDeltaCompressed = 1,
        kUnreliable = 2
    };

    NetworkView(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NetworkView() override;

    DECLARE_SERIALIZE_TYPE("NetworkView")
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void ResetDefaults() override;
    // A view added to a game object observes its transform.
    void ResetFromContext() override;
    void PostLoad(PostLoadMode mode) override;
    void OnWillDestroy() override;

    // While active and enabled the view is known to the loaded network manager by its identifier.
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    // The owner's address follows from the pool's owner of the new ID.
    void SetViewID(const NetworkViewID& viewID);
    void SetupSceneViewID();
    const RakNet::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    void SetOwnerAddress(const RakNet::SystemAddress& address) { m_OwnerAddress = address; }
    uint32_t GetGroup() const { return m_Group; }
    void SetGroup(uint32_t group) { m_Group = group & 31u; }
    Object* GetObserved() const;

    // Per player (by init index): in scope unless set out; a bit past the end grows the set.
    bool IsInScope(int32_t initIndex)
    {
        if (initIndex >= 0 && size_t(initIndex) < m_Scope.size()) [[likely]]
            return m_Scope.test(size_t(initIndex));
        return IsInScopeGrowing(initIndex);
    }
    void SetScope(int32_t initIndex, bool inScope);
    bool IsInitialStateSent(int32_t initIndex) const
    {
        return initIndex >= 0 && size_t(initIndex) < m_InitialStateSent.size() &&
               m_InitialStateSent.test(size_t(initIndex));
    }
    void SetInitialStateSent(int32_t initIndex, bool sent);
    void ClearInitialStateSent() { m_InitialStateSent.free(); }
    size_t GetScopeSize() const { return m_Scope.size(); }

    // Writes the state message (header and observed state) into stream; false when there is nothing to
    // send. previous is the state to delta against (null for a full one); next receives the sent state.
    bool PackState(RakNet::BitStream& stream, const dynamic_array<uint8_t>* previous, dynamic_array<uint8_t>* next,
                   uint8_t messageID);
    // The same with the proxy prefix and send time given, which the manager's send takes once per pass.
    bool PackState(RakNet::BitStream& stream, const dynamic_array<uint8_t>* previous, dynamic_array<uint8_t>* next,
                   uint8_t messageID, bool viaProxy, uint64_t sendTime);
    // Reads the observed state from stream's read position; previous and next as for PackState.
    bool UnpackState(RakNet::BitStream& stream, const dynamic_array<uint8_t>* previous,
                     dynamic_array<uint8_t>* next, double timestamp, int32_t sender);

    dynamic_array<uint8_t>& GetLastSentState() { return m_LastSentState; }
    dynamic_array<uint8_t>& GetLastReceivedState() { return m_LastReceivedState; }
    bool HasReceivedInitialState() const { return m_ReceivedInitialState; }
    void SetReceivedInitialState(bool received) { m_ReceivedInitialState = received; }

    int32_t m_StateSynchronization = kReliableDeltaCompressed;
    PPtr<Component> m_Observed;
    NetworkViewID m_ViewID;

private:
    bool IsInScopeGrowing(int32_t initIndex);
    bool SerializeState(class DeltaStatePacker& packer, double timestamp, int32_t sender);

    RakNet::SystemAddress m_OwnerAddress{0, 0};
    uint32_t m_Group = 0;
    dynamic_array<uint8_t> m_LastSentState;
    dynamic_array<uint8_t> m_LastReceivedState;
    dynamic_bitset m_InitialStateSent;
    dynamic_bitset m_Scope;
    bool m_ReceivedInitialState = false;
    bool m_InAllViews = false;
};
