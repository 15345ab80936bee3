/*
 * Transfers the base fields, then the one-byte enabled flag, and aligns the stream; m_Registered
 * is runtime state and is not transferred.
 */
#pragma once

#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaHideInEditor | kMetaShowAsCheckBox);
    transfer.Align();
}
