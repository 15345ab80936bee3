/*
 * Ties a component's state to the legacy network layer: it keeps the view's identifier and manager
 * registration current and turns observed state into messages and back. Sending goes through
 * PackState, which writes a header and runs SerializeState with a writing packer. Receiving goes
 * through UnpackState, which runs the same SerializeState with a reading packer, so both
 * directions share one field order. SerializeState picks its branch by the observed object's class
 * and reaches physics, animation and scripting through interfaces that may be null. The manager is
 * null-checked at each use, so a view can load and change identifier without one.
 */
#include "Runtime/Networking/Legacy/NetworkView.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/IAnimationStateNetworkProvider.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <alloca.h>

PLIMO_REGISTER_CLASS(NetworkView, 148);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

namespace
{
// The stored identifier: the number and the kind, without the level prefix.
struct StoredNetworkViewID
{
    // Serialized under the name NetworkViewID although the struct is called otherwise; Transfer
    // below copies between this and the run-time identifier.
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

// A null object gives kObservedNone and an unsupported class kObservedOther; SerializeState
// reports the two differently, so they must stay apart.
enum ObservedKind
{
    kObservedNone,
    kObservedRigidbody,
    kObservedTransform,
    kObservedAnimation,
    kObservedScript,
    kObservedOther
};

// By the persistent class IDs of the class and its bases: the physics, animation and scripting classes
// live in modules this one does not link.
ObservedKind ClassifyObserved(const Object* observed)
{
    if (observed == nullptr)
        return kObservedNone;
    // Walks from the object's own class towards the root, so a derived class counts as its nearest
    // listed base. A class derived from type 114 misses on the first step and returns
    // kObservedScript on a later one.
    for (const TypeRecord* type = observed->GetTypeRecord(); type != nullptr; type = type->base)
    {
        switch (type->persistentTypeID)
        {
        case 54:
            return kObservedRigidbody;
        case 4:
            return kObservedTransform;
        case 111:
            return kObservedAnimation;
        case 114:
            return kObservedScript;
        default:
            break;
        }
    }
    return kObservedOther;
}

// Records below this size stay on the stack.
constexpr size_t kAnimationStackBytes = 2000;
} // namespace

// The stored form is two plain integers, so there is no object reference in it to look for.
template <>
struct MightContainObjectReference<StoredNetworkViewID>
{
    static constexpr bool value = false;
};

NetworkView::NetworkView(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_LastSentState(kMemNetwork), m_LastReceivedState(kMemNetwork),
      m_InitialStateSent(kMemNetwork), m_Scope(kMemNetwork)
{
}

NetworkView::~NetworkView()
{
    // Makes the same two removals as OnWillDestroy, so that the manager keeps no entry for this
    // view when the object is destroyed without that call.
    if (NetworkManager* manager = GetNetworkManager())
    {
        manager->RemoveNetworkView(*this);
        manager->RemoveFromAllViews(*this);
    }
}

// Resets just the three fields that Transfer stores; the group, the scope and the sent and
// received states keep their values.
void NetworkView::ResetDefaults()
{
    Behaviour::ResetDefaults();
    m_StateSynchronization = kReliableDeltaCompressed;
    m_Observed = PPtr<Component>();
    m_ViewID = NetworkViewID();
}

void NetworkView::ResetFromContext()
{
    Behaviour::ResetFromContext();
    // An observed component that still resolves is kept. One that is unset or no longer resolves
    // is replaced by the transform, provided there is a game object to search.
    if (GetObserved() != nullptr || GetGameObjectPtr() == nullptr)
        return;
    if (Component* transform = GetGameObject().FindComponentOfType(Transform::GetClassTypeRecord()))
        m_Observed = PPtr<Component>(transform->GetInstanceID());
}

void NetworkView::PostLoad(PostLoadMode mode)
{
    Behaviour::PostLoad(mode);
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return;
    // Joins the list of all views even when inactive; the lookup by identifier is separate and
    // follows RegisterWithManager.
    manager->AddToAllViews(*this);
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy())
        SetupSceneViewID();
    // Transfer leaves the prefix at zero after reading, so it is filled in here, for scene
    // identifiers and only when the lowest bit of mode is set. This has to follow
    // SetupSceneViewID, which may replace the whole identifier.
    if ((int(mode) & 1) != 0 && m_ViewID.type == NetworkViewID::kSceneObject)
        m_ViewID.levelPrefix = uint32_t(manager->GetLevelPrefix());
}

void NetworkView::OnWillDestroy()
{
    if (NetworkManager* manager = GetNetworkManager())
    {
        manager->RemoveNetworkView(*this);
        manager->RemoveFromAllViews(*this);
    }
    Behaviour::OnWillDestroy();
}

// Gives the view a scene identifier outside play mode; in play mode the identifier stays as loaded
// or assigned.
void NetworkView::SetupSceneViewID()
{
    if (IsPlayModeActive())
        return;
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return;
    // kAllocated is 0, so this asks whether any field is non-zero. Prefix 0, id 7, type 1 is
    // already assigned and goes to the manager for validation, while all zeros falls through and
    // gets the next scene identifier.
    if (m_ViewID.id != 0 || m_ViewID.levelPrefix != 0 || m_ViewID.type != NetworkViewID::kAllocated)
    {
        m_ViewID = manager->ValidateSceneViewID(*this, m_ViewID);
        return;
    }
    m_ViewID = manager->GetNextSceneViewID();
    if (manager->m_DebugLevel >= 1)
        LogReport(kLogModeLog, 0, "Allocating scene view ID to new object");
}

void NetworkView::RegisterWithManager()
{
    // The flag tells the manager whether the view synchronizes state at all; a view with
    // synchronization off is still registered, so it can be found by its identifier.
    if (NetworkManager* manager = GetNetworkManager())
        manager->AddNetworkView(*this, m_StateSynchronization != kSynchronizationOff);
}

void NetworkView::UnregisterFromManager()
{
    if (NetworkManager* manager = GetNetworkManager())
        manager->RemoveNetworkView(*this);
}

Object* NetworkView::GetObserved() const
{
    // Resolved from the instance ID on each call instead of being cached, so callers must be ready
    // for null once the component is gone.
    return Object::IDToPointer(m_Observed.GetInstanceID());
}

void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager* manager = GetNetworkManager();
    if (manager != nullptr)
    {
        manager->NetFull("Assigning a view ID: old view ID '%s', new view ID '%s'\n",
                         NetworkViewIDToString(m_ViewID).c_str(), NetworkViewIDToString(viewID).c_str());
        // Owner and address are worked out from the new identifier before it is stored. Our own
        // index gives our own address; a server looks the player up and falls back to the
        // unassigned address when there is none; any other peer stores the zero address, as it
        // does not look up other players.
        const int32_t owner = manager->GetViewIDOwner(viewID);
        if (owner == manager->GetPlayerIndex())
            m_OwnerAddress = manager->GetOwnAddress();
        else if (manager->IsServer())
        {
            const ConnectedPlayer* player = manager->GetPlayer(owner);
            m_OwnerAddress = player != nullptr ? player->address : RakNet::UNASSIGNED_SYSTEM_ADDRESS;
        }
        else
            m_OwnerAddress = RakNet::SystemAddress{0, 0};
        // Makes room for each current player, with the new ones in scope. With 2 bits and 5
        // players, bits 2, 3 and 4 are set while 0 and 1 keep their values; the set never shrinks
        // here.
        const size_t players = size_t(manager->GetPlayerCount());
        const size_t before = m_Scope.size();
        if (players > before && m_Scope.resize(players))
            for (size_t i = before; i < players; ++i)
                m_Scope.set(i);
    }
    m_ViewID = viewID;
    // The manager finds views by their current identifier.
    if (manager != nullptr && IsActiveAndEnabled())
        manager->AddNetworkView(*this, m_StateSynchronization != kSynchronizationOff);
}

// An index past the set's end is put in scope, growing the set.
bool NetworkView::IsInScopeGrowing(int32_t initIndex)
{
    if (initIndex < 0)
        return false;
    SetScope(initIndex, true);
    return true;
}

void NetworkView::SetScope(int32_t initIndex, bool inScope)
{
    if (initIndex < 0)
        return;
    const NetworkManager* manager = GetNetworkManager();
    const bool grows = size_t(initIndex) >= m_Scope.size();
    if (grows)
    {
        const size_t before = m_Scope.size();
        if (!m_Scope.resize(size_t(initIndex) + 1))
            return;
        // The skipped indices must read as in scope too, because that is the default. Calling with
        // index 5 and false on a set of 2 grows it to 6, sets bits 2 to 5, and the line after the
        // loop then clears only bit 5.
        for (size_t i = before; i < m_Scope.size(); ++i)
            m_Scope.set(i);
    }
    m_Scope.set(size_t(initIndex), inScope);
    if (manager != nullptr)
        manager->NetInfo("%s %d is now %s scope for %s", grows ? "New scope index" : "Scope index", initIndex,
                         inScope ? "in" : "out of", NetworkViewIDToString(m_ViewID).c_str());
}

void NetworkView::SetInitialStateSent(int32_t initIndex, bool sent)
{
    if (initIndex < 0)
        return;
    // Clearing past the end needs no storage, since IsInitialStateSent already answers false
    // there.
    if (size_t(initIndex) >= m_InitialStateSent.size())
    {
        // Past the end only setting grows the set, and says nothing.
        if (sent && m_InitialStateSent.resize(size_t(initIndex) + 1))
            m_InitialStateSent.set(size_t(initIndex));
        return;
    }
    m_InitialStateSent.set(size_t(initIndex), sent);
    if (const NetworkManager* manager = GetNetworkManager())
        manager->NetInfo("Initial state being sent to index %d", initIndex);
}

bool NetworkView::PackState(RakNet::BitStream& stream, const dynamic_array<uint8_t>* previous,
                            dynamic_array<uint8_t>* next, uint8_t messageID)
{
    NetworkManager* manager = GetNetworkManager();
    // The proxy prefix applies only to a client that has the proxy turned on; a server never
    // writes it through this overload. Without a manager the send time is 0.
    const bool viaProxy = manager != nullptr && manager->m_Nat.m_UseProxy && manager->IsClient();
    const uint64_t now = manager != nullptr ? manager->GetPeer().GetTime() : 0;
    return PackState(stream, previous, next, messageID, viaProxy, now);
}

bool NetworkView::PackState(RakNet::BitStream& stream, const dynamic_array<uint8_t>* previous,
                            dynamic_array<uint8_t>* next, uint8_t messageID, bool viaProxy, uint64_t sendTime)
{
    // The header is written before it is known whether there is state to send, so on a false
    // return the stream holds an unfinished message and must not be sent.
    stream.Reset();
    WriteStateMessageHeader(stream, viaProxy, sendTime, messageID == kIDViewStateFull, m_ViewID);
    DeltaStatePacker packer(stream, false, previous != nullptr ? previous->data() : nullptr,
                            previous != nullptr ? previous->size() : 0, next);
    // The time stamp and sender matter only to a script that is reading, so sending passes -1 for
    // both.
    if (!SerializeState(packer, -1.0, -1))
        return false;
    // Without a previous state every value counts as sent.
    return previous == nullptr || next == nullptr || packer.HasChanged();
}

bool NetworkView::UnpackState(RakNet::BitStream& stream, const dynamic_array<uint8_t>* previous,
                              dynamic_array<uint8_t>* next, double timestamp, int32_t sender)
{
    DeltaStatePacker packer(stream, true, previous != nullptr ? previous->data() : nullptr,
                            previous != nullptr ? previous->size() : 0, next);
    // Succeeds only when the observed object could take the state and the packer met no read
    // error; the stream must already be past the message header.
    return SerializeState(packer, timestamp, sender) && packer.IsOk();
}

// One routine for both directions: the order of the Serialize calls is the wire layout, so a
// change to it must reach sender and receiver together. False means nothing usable was handled,
// which makes PackState send nothing.
bool NetworkView::SerializeState(DeltaStatePacker& packer, double timestamp, int32_t sender)
{
    Object* observed = GetObserved();
    switch (ClassifyObserved(observed))
    {
    case kObservedNone:
        if (packer.IsReading())
            LogReport(kLogModeLog, GetInstanceID(),
                      "Receiving state for an object whose network view exists but the observed object no longer "
                      "exists");
        return false;
    case kObservedRigidbody:
    {
        IPhysics* physics = GetIPhysics();
        if (physics == nullptr)
            return false;
        Vector3f position(0, 0, 0), velocity(0, 0, 0), angular(0, 0, 0);
        Quaternionf rotation(0, 0, 0, 1);
        if (!packer.IsReading())
            physics->GetRigidBodyState(observed, position, rotation, velocity, angular);
        packer.Serialize(position, 1e-5f);
        packer.Serialize(rotation, 1e-4f);
        packer.Serialize(velocity, 1e-5f);
        packer.Serialize(angular, 1e-5f);
        // Applied only after all four values were read without error, so a truncated message
        // leaves the body as it was.
        if (packer.IsReading() && packer.IsOk())
            physics->SetRigidBodyState(observed, position, rotation, velocity, angular);
        return true;
    }
    case kObservedTransform:
    {
        Transform& transform = *static_cast<Transform*>(observed);
        // Loaded in both directions: when writing these are the values sent, when reading they are
        // replaced before SetLocalTRS.
        Vector3f position = transform.GetLocalPosition();
        Quaternionf rotation = transform.GetLocalRotation();
        Vector3f scale = transform.GetLocalScale();
        packer.Serialize(position, 1e-5f);
        packer.Serialize(rotation, 1e-4f);
        packer.Serialize(scale, 1e-5f);
        if (packer.IsReading() && packer.IsOk())
            transform.SetLocalTRS(position, rotation, scale);
        return true;
    }
    case kObservedAnimation:
    {
        IAnimationStateNetworkProvider* animation = GetIAnimationStateNetworkProvider();
        if (animation == nullptr)
            return false;
        // The count is not put on the wire. Both peers must have the same number of states in the
        // same order, or the reader takes the fields out of step.
        const int32_t count = animation->GetStateCount(*observed);
        if (count <= 0)
            return true;
        const size_t bytes = size_t(count) * sizeof(AnimationStateNetworkRecord);
        AnimationStateNetworkRecord* records =
            bytes < kAnimationStackBytes
                ? static_cast<AnimationStateNetworkRecord*>(alloca(bytes))
                : static_cast<AnimationStateNetworkRecord*>(AllocateWithLabel(bytes, alignof(AnimationStateNetworkRecord), kMemTempAlloc));
        // Filled when reading as well, because the memory starts uninitialised and SetStates
        // receives whole records, not just the three fields sent.
        animation->GetStates(*observed, records, count);
        for (int32_t i = 0; i < count; ++i)
        {
            bool enabled = records[i].enabled != 0;
            packer.Serialize(enabled);
            records[i].enabled = enabled ? 1 : 0;
            packer.Serialize(records[i].weight, 0.01f);
            packer.Serialize(records[i].time, 0.01f);
        }
        if (packer.IsReading() && packer.IsOk())
            animation->SetStates(*observed, records, count);
        // Must mirror the size test of the allocation: stack memory from alloca goes away when the
        // function returns and must not be freed.
        if (bytes >= kAnimationStackBytes)
            FreeWithLabel(records, kMemTempAlloc);
        return true;
    }
    case kObservedScript:
    {
        INetworkScripting* scripting = GetNetworkScripting();
        if (scripting == nullptr)
            return false;
        // The script decides its own layout, and this is the only branch that uses the time stamp
        // and the sender.
        return scripting->SerializeScript(*observed, packer, timestamp, sender, m_ViewID);
    }
    case kObservedOther:
        if (packer.IsReading())
            LogReport(kLogModeError, GetInstanceID(),
                      "Network View synchronization error. Received packet but the observed class is not "
                      "supported as a synchronization type");
        else
            LogReport(kLogModeError, GetInstanceID(),
                      "Network View synchronization of  %s is not supported. Pack the state manually from a "
                      "script.",
                      observed->GetTypeRecord()->className);
        return false;
    }
    return false;
}

// Stores the synchronization mode, the observed component and the identifier without its prefix;
// owner, group, scope and state buffers exist only at run time.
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
