#include "Runtime/Sprites/Atlas/SpriteAtlasManager.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <cstring>

namespace
{
void ReleaseRegisteredAtlases(void*)
{
    GetSpriteAtlasManager().Clear();
}
// The list's memory goes back at runtime clean-up, before the memory manager does.
RegisterRuntimeInitializeAndCleanup s_AtlasCleanup(nullptr, &ReleaseRegisteredAtlases);

// Atlases are found by their class's name, so that the manager needs no atlas class of its own.
bool IsSpriteAtlas(const Object& object)
{
    for (const TypeRecord* type = object.GetTypeRecord(); type != nullptr; type = type->base)
        if (std::strcmp(type->className, "SpriteAtlas") == 0)
            return true;
    return false;
}
} // namespace

SpriteAtlasManager::SpriteAtlasManager() : m_Atlases(kMemSpriteAtlas)
{
}

bool SpriteAtlasManager::RegisterAtlas(int32_t instanceID)
{
    const Object* atlas = Object::IDToPointer(instanceID);
    if (atlas == nullptr || !IsSpriteAtlas(*atlas))
        return false;
    for (int32_t registered : m_Atlases)
        if (registered == instanceID)
            return true;
    m_Atlases.push_back(instanceID);
    return true;
}

void SpriteAtlasManager::Clear()
{
    m_Atlases.clear_dealloc();
}

SpriteAtlasManager& GetSpriteAtlasManager()
{
    static SpriteAtlasManager manager;
    return manager;
}
