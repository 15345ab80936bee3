#pragma once

#include "Runtime/SceneGraph/Types/TypeRecord.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"

// The type attribute that keeps the unused-asset collector from scanning a class's objects (tables of
// what may be loaded, not what is in use).
inline const TypeAttribute* GetNoReferenceScanAttribute()
{
    static const TypeRecord type = []
    {
        TypeRecord record;
        record.className = PLIMO_NO_REFERENCE_SCAN_ATTRIBUTE;
        return record;
    }();
    static const int value = 1;
    static const TypeAttribute attribute = {&type, &value};
    return &attribute;
}
