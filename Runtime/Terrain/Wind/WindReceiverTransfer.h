/*
 * Serializes a wind receiver: the base class's fields go first, then its wind asset reference,
 * stored as an ID.
 */
#pragma once

#include "Runtime/Cameras/Renderers/RendererTransfer.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/Terrain/Wind/WindReceiver.h"

/* Only supplies the type name for the reference; TransferID takes it as a template argument. */
struct WindAssetReference : RendererReference
{
    static const char* GetTypeString() { return "PPtr<WindAsset>"; }
};

template <class TransferFunction>
void WindReceiver::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferOwnFields(transfer);
}

template <class TransferFunction>
void WindReceiver::TransferOwnFields(TransferFunction& transfer)
{
    renderer_transfer::TransferID<WindAssetReference>(m_WindAsset, "m_WindAsset", 0, transfer);
}
