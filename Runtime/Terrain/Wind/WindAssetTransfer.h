/*
 * Transfers the asset's fields after those of its base; the order of the calls, the names and both
 * alignments define the stored form, so they must stay as they are.
 */
#pragma once

#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Terrain/Wind/WindAsset.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

template <class TransferFunction>
void WindAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Words, "m_Words");
    transfer.Transfer(m_Options, "m_Options");
    transfer.Align();
    transfer.Transfer(m_GustsEnabled, "m_GustsEnabled");
    transfer.Align();
}
