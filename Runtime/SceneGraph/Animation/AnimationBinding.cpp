/*
 * Keeps the one pointer through which classes reach the animation binding registry, null until set
 * and not owned here, and resolves stored class IDs through the type registry.
 */
#include "Runtime/SceneGraph/Animation/AnimationBinding.h"

#include "Runtime/SceneGraph/Types/TypeRegistry.h"

namespace
{
IAnimationBindingRegistry* s_Registry = nullptr;
}

IAnimationBindingRegistry* GetAnimationBindingRegistry()
{
    return s_Registry;
}

void SetAnimationBindingRegistry(IAnimationBindingRegistry* registry)
{
    s_Registry = registry;
}

int32_t ResolveStoredClassID(int32_t persistentTypeID)
{
    const TypeRecord* type = GetTypeRegistry().FindTypeOrPlaceholderByClassID(persistentTypeID);
    return type != nullptr ? type->persistentTypeID : -1;
}
