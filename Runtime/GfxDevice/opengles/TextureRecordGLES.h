#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// The OpenGL ES device's record of an engine texture id, kept in the texture-id map. Texture code on
// other threads reads the map too, so lookups and changes go through the map's lock.
struct TextureRecordGLES
{
    uint32_t name;
    uint32_t target;
    GraphicsFormat format;
    int32_t width;
    int32_t height;
    // The depth of a volume, the layer count of an array, 6 for a cube map.
    int32_t depth;
    int32_t mipCount;
    // The barrier serial of the last GPU write (images, render targets); 0 when the GPU never wrote it.
    uint64_t writeSerial;
};

// Null when the id has no record.
TextureRecordGLES* FindTextureRecord(TextureID texture);
// A new record starts without a GL name, as a 1 x 1 x 1 RGBA8 2-D texture with one mip. Null only when
// the id cannot be registered (a reserved id, or no map).
TextureRecordGLES* FindOrCreateTextureRecord(TextureID texture);
// Registers a copy of the record under the id (the GL texture is shared, not copied); replaces a record
// the id had.
TextureRecordGLES* RegisterTextureRecordCopy(TextureID texture, const TextureRecordGLES& record);
// Removes the id's record from the map and frees it; the GL texture stays.
void EraseTextureRecord(TextureID texture);
// Frees every record left in the map (the device is going away).
void EraseAllTextureRecords();
