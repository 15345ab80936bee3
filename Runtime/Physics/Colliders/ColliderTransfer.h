/*
 * Serializes the fields shared by the collider kinds, leaving out the material or the trigger flag
 * for a kind whose virtual queries say it has none, so reading and writing agree on the layout.
 */
#pragma once

#include "Runtime/Physics/Bodies/PhysicMaterial.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

// The fields every collider kind stores before its own.
template <class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material");
    if (SupportsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaHideInEditor | kMetaShowAsCheckBox);
    transfer.Align();
}
