/*
 * Lists a wind zone's embedded record with the global wind sources while the zone is registered,
 * and unlists it on unregistering or destruction.
 */
#include "Runtime/Terrain/Wind/WindZone.h"

#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Terrain/Wind/WindZoneTransfer.h"

PLIMO_REGISTER_CLASS(WindZone, 182);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(WindZone)

WindZone::WindZone(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

WindZone::~WindZone()
{
    // A zone destroyed without being deactivated must not leave its record behind.
    RemoveWindSource(m_Source);
}

void WindZone::RegisterWithManager()
{
    // Set before listing, so whoever walks the list finds the record with its owner.
    m_Source.owner = GetGameObjectPtr();
    AddWindSource(m_Source);
}

void WindZone::UnregisterFromManager()
{
    RemoveWindSource(m_Source);
}
