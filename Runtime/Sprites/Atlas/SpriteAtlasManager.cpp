/*
 * Brings sprites and atlases together by tag, whichever arrives first. A sprite lookup that finds
 * no live atlas files the sprite as pending and queues its new tags. The next Update hands those
 * tags to the request function, and RegisterAtlas later files the atlas and binds the sprites
 * waiting for its tag. Dead atlases are skipped by lookups and removed in the following Update.
 * The request function is kept outside the manager, so it survives both Clear and the manager
 * itself.
 */
#include "Runtime/Sprites/Atlas/SpriteAtlasManager.h"

#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Sprites/Atlas/SpriteAtlasAccess.h"
#include "Runtime/Sprites/Sprite/Sprite.h"

#include <algorithm>
#include <cstring>

namespace
{
SpriteAtlasManager* s_Manager = nullptr;
AtlasRequestFunction s_RequestFunction = nullptr;

void CreateManager(void*)
{
    s_Manager = new (kMemSpriteAtlas, 16, __FILE__, __LINE__) SpriteAtlasManager();
}
void DestroyManager(void*)
{
    PLIMO_DELETE(s_Manager, kMemSpriteAtlas);
    s_Manager = nullptr;
}
RegisterRuntimeInitializeAndCleanup s_ManagerLife(&CreateManager, &DestroyManager, 0);

// Bytes compared as unsigned values; a prefix sorts first.
bool TagLess(const core::string& a, const core::string& b)
{
    const int order = std::memcmp(a.c_str(), b.c_str(), std::min(a.size(), b.size()));
    return order != 0 ? order < 0 : a.size() < b.size();
}

// Neither can be a tag: they mark the maps' empty and deleted buckets.
bool IsStorableTag(const char* tag)
{
    return tag[0] != '\0' && std::strcmp(tag, "~") != 0;
}

// Sorting has to come first, since std::unique drops only equal neighbours.
template <typename Container>
void SortUnique(Container& ids)
{
    std::stable_sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}
} // namespace

// Hashes the characters alone, so a borrowed string finds an entry whose key owns its text.
size_t AtlasTagHash::operator()(const core::string& tag) const
{
    return ComputeXXHash32(tag.c_str(), tag.size(), 0x8f37154b);
}

// The two strings given to each map are its reserved keys. A tag must pass IsStorableTag before it
// is inserted, or it would be taken for a bucket marker.
SpriteAtlasManager::SpriteAtlasManager()
    : m_Atlases(core::string(kMemSpriteAtlas), core::string("~", kMemSpriteAtlas)),
      m_Pending(core::string(kMemSpriteAtlas), core::string("~", kMemSpriteAtlas)), m_RequestPending(false),
      m_AtlasesDirty(false)
{
}

void SpriteAtlasManager::SetRequestFunction(AtlasRequestFunction function)
{
    s_RequestFunction = function;
}

void SpriteAtlasManager::Clear()
{
    m_Atlases.clear();
    m_Pending.clear();
    m_Requests.clear();
    m_RequestPending = false;
    m_AtlasesDirty = false;
}

void SpriteAtlasManager::PlayerLoopCallback()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

void SpriteAtlasManager::Update()
{
    // The scan over all tags runs only after a lookup has met a dead ID, so other frames skip it.
    if (m_AtlasesDirty)
    {
        RemoveDeadAtlases();
        m_AtlasesDirty = false;
    }
    if (m_RequestPending)
        ProcessPendingRequests();
}

void SpriteAtlasManager::RemoveDeadAtlases()
{
    for (AtlasMap::iterator it = m_Atlases.begin(); it != m_Atlases.end();)
    {
        AtlasIDs& ids = it->second;
        ids.erase(std::remove_if(ids.begin(), ids.end(), [](int id) { return FindLiveSpriteAtlas(id) == nullptr; }),
                  ids.end());
        // Steps on before the erase, so the loop never continues from an erased entry. A tag left
        // without atlases goes entirely, which lets FindAtlases answer null and not an empty list.
        AtlasMap::iterator current = it++;
        if (ids.empty())
            m_Atlases.erase(current);
    }
}

void SpriteAtlasManager::ProcessPendingRequests()
{
    if (m_Requests.empty())
        return;
    // Puts repeats side by side for std::unique: b, a, b becomes a, b. If a round stops early, the
    // list also stays in the order that the binary search in AddPendingSprite expects.
    std::stable_sort(m_Requests.begin(), m_Requests.end(), &TagLess);
    m_Requests.erase(std::unique(m_Requests.begin(), m_Requests.end()), m_Requests.end());
    for (const core::string& tag : m_Requests)
    {
        // With no function installed, the request counts as one that nobody listens to.
        const AtlasRequestResult result =
            s_RequestFunction != nullptr ? s_RequestFunction(tag.c_str()) : AtlasRequestResult::kNoListener;
        if (result == AtlasRequestResult::kAnswered)
            continue;
        // The whole list stays and is asked again, from its first tag, when another tag becomes pending.
        if (result == AtlasRequestResult::kNoListener)
            LogReport(kLogModeWarning, 0, "SpriteAtlasManager.atlasRequested wasn't listened to while %s requested.",
                      tag.c_str());
        // Lowering the flag keeps the same failure from repeating every frame. AddPendingSprite
        // raises it again for a new tag. A listener that threw ends the round as well, but without
        // a warning here because the exception is already logged.
        m_RequestPending = false;
        return;
    }
    m_Requests.clear();
    m_RequestPending = false;
}

const Object* SpriteAtlasManager::GetAtlasForSprite(int32_t spriteInstanceID)
{
    const Sprite* sprite = ObjectCast<Sprite>(Object::IDToPointer(spriteInstanceID));
    if (sprite == nullptr)
        return nullptr;
    dynamic_array<int> candidates(kMemTempAlloc);
    for (const core::string& tag : sprite->GetAtlasTags())
    {
        AtlasMap::const_iterator found = m_Atlases.find(tag);
        if (found == m_Atlases.end())
            continue;
        for (int id : found->second)
        {
            // A dead ID is only noted. Erasing it here would disturb the list being walked, so
            // Update does it later.
            if (FindLiveSpriteAtlas(id) != nullptr)
                candidates.push_back(id);
            else
                m_AtlasesDirty = true;
        }
    }
    // Makes the choice independent of tag order, because the lowest ID wins. Candidates 30, 12, 30
    // become 12, 30: two atlases, so a warning follows and 12 is returned.
    SortUnique(candidates);
    if (candidates.empty())
    {
        AddPendingSprite(spriteInstanceID);
        return nullptr;
    }
    if (candidates.size() > 1)
    {
        core::string tags(kMemTempAlloc);
        for (int id : candidates)
        {
            // Every candidate was found alive just above, so the lookup can be dereferenced.
            tags += GetSpriteAtlasTag(*FindLiveSpriteAtlas(id));
            tags += ",";
        }
        LogReport(kLogModeWarning, spriteInstanceID,
                  "Sprite %s matches more than one atlases (%s). Default to first atlas.", sprite->GetName(),
                  tags.c_str());
    }
    return FindLiveSpriteAtlas(candidates[0]);
}

void SpriteAtlasManager::AddPendingSprite(int32_t spriteInstanceID)
{
    const Sprite* sprite = ObjectCast<Sprite>(Object::IDToPointer(spriteInstanceID));
    if (sprite == nullptr)
        return;
    for (const core::string& tag : sprite->GetAtlasTags())
    {
        if (!IsStorableTag(tag.c_str()))
            continue;
        PendingMap::iterator found = m_Pending.find(tag);
        // A tag that sprites already wait for was queued when the first one came, so only the
        // sprite is added and no new request is made.
        if (found != m_Pending.end())
        {
            found->second.push_back(spriteInstanceID);
            continue;
        }
        dynamic_array<int> waiting(kMemDynamicArray);
        waiting.push_back(spriteInstanceID);
        // The key is a copy under the manager's own memory label, so it does not depend on the
        // sprite's tag staying alive.
        m_Pending.insert(std::make_pair(core::string(tag.c_str(), kMemSpriteAtlas), std::move(waiting)));
        // The list is sorted only when processed, so a tag may be queued twice; processing drops the copy.
        if (!std::binary_search(m_Requests.begin(), m_Requests.end(), tag, &TagLess))
            m_Requests.push_back(core::string(tag.c_str(), kMemSpriteAtlas));
        m_RequestPending = true;
    }
}

void SpriteAtlasManager::RegisterAtlas(int32_t atlasInstanceID)
{
    const Object* atlas = FindLiveSpriteAtlas(atlasInstanceID);
    if (atlas == nullptr)
        return;
    const char* tagText = GetSpriteAtlasTag(*atlas);
    if (!IsStorableTag(tagText))
        return;
    // Borrows the atlas's text for the two lookups only. The key that gets stored below is a copy
    // of its own.
    const core::string tag(core::borrow_external, tagText, std::strlen(tagText));
    AtlasMap::iterator filed = m_Atlases.find(tag);
    if (filed != m_Atlases.end())
    {
        filed->second.push_back(atlasInstanceID);
        // Registering an atlas twice leaves one entry, and the IDs stay ascending.
        SortUnique(filed->second);
    }
    else
        m_Atlases.insert(std::make_pair(core::string(tagText, kMemSpriteAtlas), AtlasIDs(1, atlasInstanceID)));

    PendingMap::iterator waiting = m_Pending.find(tag);
    if (waiting == m_Pending.end())
        return;
    // Binding refreshes renderers, which may reach back into the manager: the list is taken out first.
    dynamic_array<int> sprites(std::move(waiting->second));
    m_Pending.erase(waiting);
    // The atlas is filed before this loop, so a lookup made during binding already finds it. Each
    // ID is resolved anew because a sprite may have been destroyed while it waited.
    for (int id : sprites)
        if (Sprite* sprite = ObjectCast<Sprite>(Object::IDToPointer(id)))
            sprite->SetSpriteAtlas(atlasInstanceID);
}

const SpriteAtlasManager::AtlasIDs* SpriteAtlasManager::FindAtlases(const char* tag) const
{
    if (!IsStorableTag(tag))
        return nullptr;
    AtlasMap::const_iterator found = m_Atlases.find(core::string(core::borrow_external, tag, std::strlen(tag)));
    // Points into the map, so the result holds only until atlases are next registered, removed or
    // cleared.
    return found != m_Atlases.end() ? &found->second : nullptr;
}

const dynamic_array<int>* SpriteAtlasManager::FindPendingSprites(const char* tag) const
{
    if (!IsStorableTag(tag))
        return nullptr;
    PendingMap::const_iterator found = m_Pending.find(core::string(core::borrow_external, tag, std::strlen(tag)));
    return found != m_Pending.end() ? &found->second : nullptr;
}

SpriteAtlasManager* GetSpriteAtlasManager()
{
    return s_Manager;
}
