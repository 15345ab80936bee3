/*
 * Resolves the stored instance ID anew on each call instead of keeping a pointer to the asset; an
 * ID of 0 means no asset and skips the lookup.
 */
#include "Runtime/Terrain/Wind/WindReceiver.h"

#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Terrain/Wind/WindAsset.h"
#include "Runtime/Terrain/Wind/WindReceiverTransfer.h"

PLIMO_REGISTER_CLASS(WindReceiver, 31611);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(WindReceiver)

WindReceiver::WindReceiver(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode)
{
}

WindAsset* WindReceiver::GetWindAsset() const
{
    return m_WindAsset != 0 ? ObjectCast<WindAsset>(Object::IDToPointer(m_WindAsset)) : nullptr;
}
