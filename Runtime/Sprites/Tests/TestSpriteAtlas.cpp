/*
 * Lets tests pack render data under integer keys and have it found through a table of two access
 * functions, which ScopedTestAtlasAccess installs for the program and its destructor clears.
 */
#include "Runtime/Sprites/Tests/TestSpriteAtlas.h"

namespace SpriteTesting
{
PLIMO_REGISTER_CLASS(SpriteAtlas, 1000687);

SpriteAtlas* SpriteAtlas::Make(const char* tag)
{
    auto* atlas = static_cast<SpriteAtlas*>(Object::CreateObjectOfType(GetClassTypeRecord(), 0, kMemBaseObject));
    atlas->tag = tag;
    return atlas;
}

SpriteRenderData& SpriteAtlas::AddPacked(int64_t key)
{
    // Packing a key again replaces its render data, and references returned earlier for that key
    // end.
    std::unique_ptr<SpriteRenderData>& data = packed[key];
    data = std::make_unique<SpriteRenderData>();
    return *data;
}

namespace
{
const char* TagOf(const Object& atlas)
{
    return static_cast<const SpriteAtlas&>(atlas).tag.c_str();
}
const SpriteRenderData* PackedOf(const Object& atlas, const SpriteRenderDataKey& key)
{
    const SpriteAtlas& self = static_cast<const SpriteAtlas&>(atlas);
    // Only the GUID that KeyOf builds is known; another finds nothing, even with a packed number.
    if (!(key.first == KeyOf(0).first))
        return nullptr;
    auto found = self.packed.find(key.second);
    return found != self.packed.end() ? found->second.get() : nullptr;
}
const SpriteAtlasAccess kAccess{&TagOf, &PackedOf};
} // namespace

ScopedTestAtlasAccess::ScopedTestAtlasAccess()
{
    SetSpriteAtlasAccess(&kAccess);
}
ScopedTestAtlasAccess::~ScopedTestAtlasAccess()
{
    SetSpriteAtlasAccess(nullptr);
}
} // namespace SpriteTesting
