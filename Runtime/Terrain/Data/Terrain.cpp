/*
 * Registers the terrain behaviour, whose one stored field of its own, the reference to its terrain
 * data, is read and written after the base class's fields.
 */
#include "Runtime/Terrain/Data/Terrain.h"

#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"

PLIMO_REGISTER_CLASS(Terrain, 218);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Terrain)

Terrain::Terrain(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

Terrain::~Terrain() = default;

template <class TransferFunction>
void Terrain::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TRANSFER(m_TerrainData);
}

TerrainData* Terrain::GetTerrainData() const
{
    return m_TerrainData;
}

void Terrain::SetTerrainData(TerrainData* data)
{
    m_TerrainData = data;
}

// Reached from TerrainData::NotifyUsers, before the components of the same game object get these
// flags as a message.
void Terrain::OnTerrainDataChanged(int32_t flags)
{
    (void)flags;
}
