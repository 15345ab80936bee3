#pragma once

#include "Runtime/Core/Utilities/GUID.h"

#include <cstdint>
#include <utility>

class Object;
class SpriteRenderData;

// Identifies a sprite's packed copy inside an atlas.
typedef std::pair<GUID, int64_t> SpriteRenderDataKey;

// An atlas is any engine object of the class "SpriteAtlas"; the class that provides it installs how its
// tag and its packed render data are read, so that sprites and the manager need no atlas class of their
// own.
struct SpriteAtlasAccess
{
    const char* (*getTag)(const Object& atlas);
    // Null when the atlas holds no packed copy under the key.
    const SpriteRenderData* (*getPackedRenderData)(const Object& atlas, const SpriteRenderDataKey& key);
};

// Null clears; the table must outlive its use.
void SetSpriteAtlasAccess(const SpriteAtlasAccess* access);
// The live atlas of that ID, or null (also for objects of other classes).
const Object* FindLiveSpriteAtlas(int32_t instanceID);
const char* GetSpriteAtlasTag(const Object& atlas);
const SpriteRenderData* GetSpriteAtlasPackedRenderData(const Object& atlas, const SpriteRenderDataKey& key);
