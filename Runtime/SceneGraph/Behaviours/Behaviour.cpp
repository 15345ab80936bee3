/*
 * Keeps a behaviour's membership in its update managers in step with its enabled flag and its game
 * object's active state, and holds the manager singletons. SetEnabled and PostLoad both lead to
 * SyncRegistration, which compares the wanted state with m_Registered and calls the derived
 * class's register or unregister hook only when the two differ. Deactivate unregisters directly.
 * The instance accessors dereference their pointers unchecked, so they may be used only between
 * InitializeClass and CleanupClass.
 */
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

PLIMO_REGISTER_CLASS(Behaviour, 8, .isAbstract = true, .initializer = &Behaviour::InitializeClass,
                     .cleanup = &Behaviour::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Behaviour)

namespace
{
BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;
} // namespace

BehaviourManager& BehaviourManagerInstance()
{
    return *s_BehaviourManager;
}

FixedBehaviourManager& FixedBehaviourManagerInstance()
{
    return *s_FixedBehaviourManager;
}

LateBehaviourManager& LateBehaviourManagerInstance()
{
    return *s_LateBehaviourManager;
}

void Behaviour::InitializeClass()
{
    // One pointer stands for all four, which are made and cleared together; a repeated call keeps
    // the existing managers.
    if (s_BehaviourManager != nullptr)
        return;
    s_BehaviourManager = PLIMO_NEW(BehaviourManager, kMemNewDelete);
    s_FixedBehaviourManager = PLIMO_NEW(FixedBehaviourManager, kMemNewDelete);
    s_LateBehaviourManager = PLIMO_NEW(LateBehaviourManager, kMemNewDelete);
    s_UpdateManager = PLIMO_NEW(UpdateManager, kMemNewDelete);
}

void Behaviour::CleanupClass()
{
    PLIMO_DELETE(s_BehaviourManager, kMemNewDelete);
    PLIMO_DELETE(s_FixedBehaviourManager, kMemNewDelete);
    PLIMO_DELETE(s_LateBehaviourManager, kMemNewDelete);
    PLIMO_DELETE(s_UpdateManager, kMemNewDelete);
    // Clearing the pointers lets a later InitializeClass pass its guard and build new managers.
    s_BehaviourManager = nullptr;
    s_FixedBehaviourManager = nullptr;
    s_LateBehaviourManager = nullptr;
    s_UpdateManager = nullptr;
}

// Starts enabled but unregistered: the register hook is pure virtual here, so joining a manager
// waits for a later sync.
Behaviour::Behaviour(MemLabelIdentifier label, ObjectCreationMode mode)
    : Component(label, mode), m_Enabled(1), m_Registered(0)
{
}

Behaviour::~Behaviour() = default;

bool Behaviour::IsGameObjectActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Behaviour::SetEnabled(bool enabled)
{
    const uint8_t value = enabled ? 1 : 0;
    if (value == m_Enabled)
        return;
    m_Enabled = value;
    SyncRegistration(IsGameObjectActive());
}

void Behaviour::PostLoad(PostLoadMode mode)
{
    Component::PostLoad(mode);
    // Transfer can change m_Enabled without touching the managers, so registration catches up
    // here.
    SyncRegistration(IsGameObjectActive());
}

void Behaviour::Deactivate(int)
{
    // m_Enabled is left as it is, so a later sync on an active object registers the behaviour
    // again.
    if (m_Registered == 0)
        return;
    m_Registered = 0;
    UnregisterFromManager();
}

void Behaviour::SyncRegistration(bool active)
{
    // The flag changes before the virtual call, so a re-entering call sees the new state.
    const bool shouldBeRegistered = active && m_Enabled != 0;
    if (shouldBeRegistered == (m_Registered != 0))
        return;
    if (shouldBeRegistered)
    {
        m_Registered = 1;
        RegisterWithManager();
    }
    else
    {
        m_Registered = 0;
        UnregisterFromManager();
    }
}
