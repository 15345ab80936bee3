/*
 * Keeps one ordered map from device texture handle to Texture, allocated by Create and freed by
 * Destroy. Outside that span Add and Remove do nothing and Find returns null, so callers need no
 * check of their own.
 */
#include "Runtime/Textures/Base/TextureIDRegistry.h"

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <functional>
#include <map>

namespace
{
typedef std::map<TextureID, Texture*, std::less<TextureID>,
                 stl_allocator<std::pair<const TextureID, Texture*>, kMemTexture>>
    TextureMap;

TextureMap* s_Textures = nullptr;
} // namespace

void TextureIDRegistry::Create()
{
    if (s_Textures == nullptr)
        s_Textures = PLIMO_NEW(TextureMap, kMemTexture)();
}

void TextureIDRegistry::Destroy()
{
    PLIMO_DELETE(s_Textures, kMemTexture);
    // Cleared so that later calls see no map and another Create allocates a new one.
    s_Textures = nullptr;
}

void TextureIDRegistry::Add(TextureID id, Texture* texture)
{
    if (s_Textures != nullptr)
        s_Textures->emplace(id, texture);
}

void TextureIDRegistry::Remove(TextureID id)
{
    if (s_Textures != nullptr)
        s_Textures->erase(id);
}

Texture* TextureIDRegistry::Find(TextureID id)
{
    if (s_Textures == nullptr)
        return nullptr;
    const auto it = s_Textures->find(id);
    return it != s_Textures->end() ? it->second : nullptr;
}
