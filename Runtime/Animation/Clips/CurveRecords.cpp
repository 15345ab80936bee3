/*
 * Looks up the type record for a curve's stored class ID.
 */
#include "Runtime/Animation/Clips/CurveRecords.h"

#include "Runtime/SceneGraph/Types/TypeRegistry.h"

const TypeRecord* ResolveCurveClassID(int32_t persistentTypeID)
{
    return GetTypeRegistry().FindTypeOrPlaceholderByClassID(persistentTypeID);
}
