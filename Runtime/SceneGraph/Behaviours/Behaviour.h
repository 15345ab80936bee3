#pragma once

#include "Runtime/SceneGraph/Behaviours/BehaviourManager.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"

// A component that can be switched on and off; it is registered with its update manager(s) exactly
// while it is enabled and its game object is active in the hierarchy.
class Behaviour : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(Behaviour, Component)
public:
    Behaviour(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Behaviour() override;

    static void InitializeClass();
    static void CleanupClass();

    void PostLoad(PostLoadMode mode) override;
    void Deactivate(int mode) override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void RegisterWithManager() = 0;
    virtual void UnregisterFromManager() = 0;

    // Registered with the manager(s): enabled and on an active game object.
    bool IsActiveAndEnabled() const { return m_Registered != 0; }
    void SyncRegistration(bool active);

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    // Defined in BehaviourTransfer.h for the classes that serialize a behaviour's fields.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool IsGameObjectActive() const;

    uint8_t m_Enabled;
    uint8_t m_Registered;
};
