#pragma once

#include "Platform/PhysicsKit/PxSimulationEvents.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Physics/Manager/PhysicsEventRecords.h"
#include "Runtime/Physics/Queries/PhysicsQueryBuffers.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <map>

class Collider;
class Component;
struct MessageDef;
class PhysicMaterial;
struct TypeRecord;

// The physics settings of the project and the owner of the kit's scene: it steps the scene in the fixed
// update, decides through its filter shader which shape pairs meet (layer matrix, ignored collider
// pairs, triggers) and turns the kit's pair reports into the trigger and collision messages.
class PhysicsManager : public GlobalGameManager, public physx::PxSimulationEventCallback
{
    PLIMO_DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager)
public:
    DECLARE_SERIALIZE_TYPE("PhysicsManager")
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PhysicsManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    // Class hooks: start the kit with its one scene; stop it.
    static void InitializeClass();
    static void CleanupClass();

    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    void ResetDefaults() override;

    // One step of the scene; the queued diagnostics are printed first. Warns and does nothing for a step
    // of 0 or less, or from inside a step's callbacks.
    void Simulate(float step);
    // After a world unload: a scene left without actors is made afresh with the stored scene flags.
    void ResetSceneIfEmpty();
    // The resolved default material into the kit's material number 0.
    void ApplyDefaultMaterial();

    const Vector3f& GetGravity() const { return m_Gravity; }
    float GetBounceThreshold() const { return m_BounceThreshold; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    // 0 or less is reported while the kit runs, and ignored before.
    void SetDefaultContactOffset(float offset);
    int32_t GetDefaultSolverIterations() const { return m_DefaultSolverIterations; }
    int32_t GetDefaultSolverVelocityIterations() const { return m_DefaultSolverVelocityIterations; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetQueriesHitBackfaces() const { return m_QueriesHitBackfaces; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    bool GetEnablePCM() const { return m_EnablePCM; }
    bool GetAutoSimulation() const { return m_AutoSimulation; }
    bool GetReportKitErrors() const { return m_ReportKitErrors; }
    void SetReportKitErrors(bool report) { m_ReportKitErrors = report; }
    int32_t GetDefaultMaterialInstanceID() const { return m_DefaultMaterial.GetInstanceID(); }
    void SetDefaultMaterialInstanceID(int32_t instanceID);
    PhysicMaterial* GetResolvedDefaultMaterial() const { return m_ResolvedDefaultMaterial; }
    bool IsInSimulation() const { return m_InSimulation; }
    // The scene queries' scratch arrays (main thread only).
    PhysicsQueryBuffers& GetQueryBuffers() { return m_QueryBuffers; }

    // True when bit layerB of row layerA is clear; a layer outside 0..31 is reported and collides.
    bool GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const;
    uint32_t GetLayerCollisionMask(int32_t layer) const { return m_LayerCollisionMatrix[layer & 31]; }
    void SetLayerCollisionMask(int32_t layer, uint32_t mask) { m_LayerCollisionMatrix[layer & 31] = mask; }

    // A collider's game object started to listen for "OnTriggerStay": its entered pairs move along.
    void AddTriggerPairsToStaySet(const Collider& collider);
    // A collider's shape goes: its pairs end without an exit message.
    void RemoveTriggerPairsOf(const Collider& collider);
    // Logged once by the next step, with the component's scene path.
    void AddDeferredMessage(const char* message, Component* component, bool isWarning);
    // Takes back a message of this text about the component that is still queued.
    void RemoveDeferredMessage(const char* message, const Component* component);

    // The kit's event callback: records only; delivery follows the fetch.
    void onConstraintBreak(physx::PxConstraintInfo* constraints, physx::PxU32 count) override;
    void onWake(physx::PxRigidStatic** actors, physx::PxU32 count) override;
    void onSleep(physx::PxRigidStatic** actors, physx::PxU32 count) override;
    void onContact(const physx::PxContactPairHeader& pairHeader, const physx::PxContactPair* pairs,
                   physx::PxU32 count) override;
    void onTrigger(physx::PxTriggerPair* pairs, physx::PxU32 count) override;

    // The scene's pair filter.
    static physx::PxFilterFlags FilterShader(physx::PxFilterObjectAttributes attributes0,
                                             physx::PxFilterData filterData0,
                                             physx::PxFilterObjectAttributes attributes1,
                                             physx::PxFilterData filterData1, physx::PxPairFlags& pairFlags,
                                             const void* constantBlock, physx::PxU32 constantBlockSize);

    // Delivers the recorded events: triggers, the stay set, then collisions.
    void DispatchEvents();

private:
    typedef std::map<TriggerPairKey, TriggerPair, std::less<TriggerPairKey>,
                     stl_allocator<std::pair<const TriggerPairKey, TriggerPair>, kMemPhysics, 16>>
        TriggerPairSet;
    struct DeferredMessage
    {
        core::string text;
        int32_t componentInstanceID;
        bool isWarning;
    };

    void ApplyToKitOnStart();
    void PrintDeferredMessages();
    void ClearTriggerSets();
    void MarkRemoved(TriggerPairSet& set, dynamic_array<TriggerPairKey>& eraseList,
                     const TriggerPairKey& key);
    void EraseRemovedPairs(TriggerPairSet& set, dynamic_array<TriggerPairKey>& eraseList);
    void DeliverTrigger(const MessageDef& message, Collider& trigger, Collider& other);

    Vector3f m_Gravity;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    float m_BounceThreshold;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    bool m_ColliderTransformInterest;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_ResolvedDefaultMaterial;
    dynamic_array<TriggerEvent> m_TriggerEvents;
    dynamic_array<CollisionRecord> m_CollisionEvents;
    dynamic_array<CollisionContact> m_CollisionContacts;
    TriggerPairSet m_TriggerStaySet;
    dynamic_array<TriggerPairKey> m_StayEraseList;
    TriggerPairSet m_TriggerEnterSet;
    dynamic_array<TriggerPairKey> m_EnterEraseList;
    int32_t m_DefaultSolverIterations;
    int32_t m_DefaultSolverVelocityIterations;
    dynamic_array<const TypeRecord*> m_ColliderTypes;
    dynamic_array<DeferredMessage*> m_DeferredMessages;
    uint32_t m_LayerCollisionMatrix[32];
    PhysicsQueryBuffers m_QueryBuffers;
    bool m_ReportKitErrors;
    bool m_EnablePCM;
    bool m_QueriesHitBackfaces;
    bool m_AutoSimulation;
    bool m_InSimulation;
    double m_LastStepTime;
    float m_LastStepLength;
};

// The physics manager of the game-manager table; null before the settings are loaded.
PhysicsManager* FindPhysicsManager();
