#pragma once

#include "Runtime/Meshes/Sprites/SpriteRenderData.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Sprites/Atlas/SpriteAtlasAccess.h"

#include <map>
#include <memory>
#include <string>

// The program has no atlas class; this one carries what the sprites and the manager read of an atlas: a
// tag and packed render data by key.
namespace SpriteTesting
{
class SpriteAtlas : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(SpriteAtlas, NamedObject)
public:
    SpriteAtlas(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    static SpriteAtlas* Make(const char* tag);
    SpriteRenderData& AddPacked(int64_t key);

    std::string tag;
    std::map<int64_t, std::unique_ptr<SpriteRenderData>> packed;
};

// Installs the test atlas's access for the scope.
class ScopedTestAtlasAccess
{
public:
    ScopedTestAtlasAccess();
    ~ScopedTestAtlasAccess();
};

inline SpriteRenderDataKey KeyOf(int64_t second)
{
    return SpriteRenderDataKey(GUID{{1, 2, 3, 4}}, second);
}
} // namespace SpriteTesting
