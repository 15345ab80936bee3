/*
 * Keeps the texture-id map's values as heap copies of TextureRecordGLES, cast to integers. Both
 * ways of adding a record end in Register, which settles ownership: the map owns a record once it
 * is registered, and a rejected or replaced one is freed there. A pointer from a lookup is good
 * only until its id is replaced or erased.
 */
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

namespace
{
TextureRecordGLES* NewRecord(const TextureRecordGLES& from)
{
    void* memory = AllocateWithLabel(sizeof(TextureRecordGLES), 16, kMemGfxDevice, 0, __FILE__, __LINE__);
    return new (memory) TextureRecordGLES(from);
}

void FreeRecord(intptr_t record)
{
    FreeWithLabel(reinterpret_cast<void*>(record), kMemGfxDevice);
}

TextureRecordGLES* Register(TextureID texture, TextureRecordGLES* record)
{
    const intptr_t previous = TextureIdMap::Query(texture);
    if (!TextureIdMap::Register(texture, reinterpret_cast<intptr_t>(record)))
    {
        FreeRecord(reinterpret_cast<intptr_t>(record));
        return nullptr;
    }
    // Freed only after the map holds the new record, so the map never points at freed memory in
    // between.
    if (previous != 0)
        FreeRecord(previous);
    return record;
}
} // namespace

TextureRecordGLES* FindTextureRecord(TextureID texture)
{
    return reinterpret_cast<TextureRecordGLES*>(TextureIdMap::Query(texture));
}

TextureRecordGLES* FindOrCreateTextureRecord(TextureID texture)
{
    if (TextureRecordGLES* found = FindTextureRecord(texture))
        return found;
    const TextureRecordGLES fresh = {0, GL_TEXTURE_2D, kFormatR8G8B8A8_UNorm, 1, 1, 1, 1, 0};
    return Register(texture, NewRecord(fresh));
}

TextureRecordGLES* RegisterTextureRecordCopy(TextureID texture, const TextureRecordGLES& record)
{
    // The copy is made before Register frees the old record, so the reference may be to the id's
    // own record.
    return Register(texture, NewRecord(record));
}

void EraseTextureRecord(TextureID texture)
{
    const intptr_t record = TextureIdMap::Query(texture);
    if (record != 0 && TextureIdMap::Unregister(texture))
        FreeRecord(record);
}

void EraseAllTextureRecords()
{
    TextureIdMap::UnregisterAll(&FreeRecord);
}
