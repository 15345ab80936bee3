#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// The sprite atlases scripts loaded on request and handed to the engine. An atlas is an engine object of
// the class "SpriteAtlas"; the manager keeps the registered ones by instance ID, each once.
class SpriteAtlasManager
{
public:
    SpriteAtlasManager();

    // False when the ID does not resolve to an atlas (0 for none).
    bool RegisterAtlas(int32_t instanceID);
    const dynamic_array<int32_t>& GetRegisteredAtlases() const { return m_Atlases; }
    void Clear();

private:
    dynamic_array<int32_t> m_Atlases;
};

SpriteAtlasManager& GetSpriteAtlasManager();
