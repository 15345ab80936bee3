/*
 * Finds live atlases by class name and reads them through a function table installed at run time.
 * Until a table is set, tags read as empty and packed data as null.
 */
#include "Runtime/Sprites/Atlas/SpriteAtlasAccess.h"

#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <cstring>

namespace
{
const SpriteAtlasAccess* s_Access = nullptr;

bool IsSpriteAtlas(const Object& object)
{
    // Walks up the base types, so a class derived from the atlas class counts too.
    for (const TypeRecord* type = object.GetTypeRecord(); type != nullptr; type = type->base)
        if (std::strcmp(type->className, "SpriteAtlas") == 0)
            return true;
    return false;
}
} // namespace

void SetSpriteAtlasAccess(const SpriteAtlasAccess* access)
{
    s_Access = access;
}

const Object* FindLiveSpriteAtlas(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    const Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && IsSpriteAtlas(*object) ? object : nullptr;
}

const char* GetSpriteAtlasTag(const Object& atlas)
{
    const char* tag = s_Access != nullptr ? s_Access->getTag(atlas) : nullptr;
    // Never null, so callers can measure or compare the text without a check.
    return tag != nullptr ? tag : "";
}

const SpriteRenderData* GetSpriteAtlasPackedRenderData(const Object& atlas, const SpriteRenderDataKey& key)
{
    return s_Access != nullptr ? s_Access->getPackedRenderData(atlas, key) : nullptr;
}
