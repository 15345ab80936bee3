#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

TextureRecordGLES* FindTextureRecordGLES(TextureID texture)
{
    return reinterpret_cast<TextureRecordGLES*>(TextureIdMap::Query(texture));
}

TextureRecordGLES* FindOrCreateTextureRecordGLES(TextureID texture)
{
    if (TextureRecordGLES* record = FindTextureRecordGLES(texture))
        return record;
    // Records are made only on the thread that owns the GL context, so nobody adds the id meanwhile.
    void* memory = AllocateWithLabel(sizeof(TextureRecordGLES), 16, kMemGfxDevice, kAllocateOptionsNone, __FILE__,
                                     __LINE__);
    TextureRecordGLES* record = new (memory)
        TextureRecordGLES{0, GL_TEXTURE_2D, kFormatR8G8B8A8_UNorm, 1, 1, 1, 1, 0};
    if (!TextureIdMap::Register(texture, reinterpret_cast<intptr_t>(record)))
    {
        FreeWithLabel(record, kMemGfxDevice);
        return nullptr;
    }
    return record;
}

void ForgetTextureRecordGLES(TextureID texture)
{
    TextureRecordGLES* record = FindTextureRecordGLES(texture);
    if (record == nullptr)
        return;
    TextureIdMap::Unregister(texture);
    FreeWithLabel(record, kMemGfxDevice);
}
