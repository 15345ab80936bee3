/*
 * Registers the preload asset list type and serializes it: base fields first, then assets, then
 * dependencies.
 */
#include "Runtime/Serialization/Scenes/PreloadData.h"

#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Serialization/Resources/NoReferenceScan.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

PLIMO_REGISTER_CLASS(PreloadData, 150, .attributes = GetNoReferenceScanAttribute(), .attributeCount = 1);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(PreloadData)

PreloadData::PreloadData(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Assets(label), m_Dependencies(label)
{
}

PreloadData::~PreloadData() = default;

template <class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Assets);
    transfer.Align();
    // A pointer-remapping pass needs only the PPtr array; the dependencies are plain strings with
    // no references to rewrite, so it stops here.
    if (transfer.IsRemapPPtrTransfer())
        return;
    TRANSFER(m_Dependencies);
    transfer.Align();
}
