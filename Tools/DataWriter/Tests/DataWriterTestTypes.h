#pragma once

#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <mutex>

// The type registry the written objects are read back with, filled once for the whole test program.
inline void RegisterDataWriterTestTypes()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       TypeRegistry& registry = GetTypeRegistry();
                       RegisterBuiltinValueTypes(registry);
                       RegisterStaticClasses();
                       registry.AssignRuntimeTypeIndices();
                   });
}
