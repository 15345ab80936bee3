#pragma once

#include "Runtime/Networking/Legacy/NetworkViewID.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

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

    DECLARE_SERIALIZE_TYPE("NetworkView")
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void ResetDefaults() override;

    // While active and enabled the view is known to the loaded network manager by its identifier.
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    int32_t m_StateSynchronization = kReliableDeltaCompressed;
    PPtr<Component> m_Observed;
    NetworkViewID m_ViewID;
};
