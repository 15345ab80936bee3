#pragma once

#include "Runtime/Core/Containers/DenseHashMap.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>
#include <vector>

class Object;

// How game code answered a request for an atlas tag.
enum class AtlasRequestResult
{
    kAnswered,
    // Nobody listens on the managed event.
    kNoListener,
    // The listener threw; the exception was logged with its prefix.
    kThrew,
};
// Installed by the scripting bridge, which sits above this library.
typedef AtlasRequestResult (*AtlasRequestFunction)(const char* tag);

struct AtlasTagHash
{
    size_t operator()(const core::string& tag) const;
};

// Binds sprites to atlases that are not loaded with them: registered atlases are filed under their tag,
// a sprite whose tags no atlas has waits under each of them, and game code is asked once per new tag to
// register an atlas. Main thread only.
class SpriteAtlasManager
{
public:
    typedef std::vector<int, stl_allocator<int, kMemSpriteAtlas>> AtlasIDs;
    typedef std::vector<core::string, stl_allocator<core::string, kMemSpriteAtlas>> TagList;

    SpriteAtlasManager();
    virtual ~SpriteAtlasManager() = default;
    SpriteAtlasManager(const SpriteAtlasManager&) = delete;
    SpriteAtlasManager& operator=(const SpriteAtlasManager&) = delete;

    // The frame step: dead atlases go, then pending tags are requested.
    void Update();
    static void PlayerLoopCallback();

    // The atlas to bind the live sprite to, or null (the sprite then waits for one).
    const Object* GetAtlasForSprite(int32_t spriteInstanceID);
    // Ignored for IDs that are no live atlas. Waiting sprites of the atlas's tag are bound.
    void RegisterAtlas(int32_t atlasInstanceID);
    void AddPendingSprite(int32_t spriteInstanceID);

    static void SetRequestFunction(AtlasRequestFunction function);
    // Forgets every atlas, waiting sprite and request.
    void Clear();

    // Atlas IDs filed under the tag, ascending; null when none.
    const AtlasIDs* FindAtlases(const char* tag) const;
    // Sprite IDs waiting for the tag, in arrival order; null when none.
    const dynamic_array<int>* FindPendingSprites(const char* tag) const;
    const TagList& GetRequests() const { return m_Requests; }
    size_t GetAtlasTagCount() const { return m_Atlases.size(); }

private:
    void RemoveDeadAtlases();
    void ProcessPendingRequests();

    typedef dense_hash_map<core::string, AtlasIDs, AtlasTagHash, std::equal_to<core::string>,
                           stl_allocator<std::pair<const core::string, AtlasIDs>, kMemSpriteAtlas, 16>>
        AtlasMap;
    typedef dense_hash_map<core::string, dynamic_array<int>, AtlasTagHash, std::equal_to<core::string>,
                           stl_allocator<std::pair<const core::string, dynamic_array<int>>, kMemSpriteAtlas, 16>>
        PendingMap;

    AtlasMap m_Atlases;
    PendingMap m_Pending;
    TagList m_Requests;
    bool m_RequestPending;
    bool m_AtlasesDirty;
};

// Null before runtime initialisation and after clean-up.
SpriteAtlasManager* GetSpriteAtlasManager();
