#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture;

// Device texture handle to texture object; main thread only. The texture class creates it at class
// initialisation and destroys it at cleanup.
namespace TextureIDRegistry
{
void Create();
void Destroy();
// A handle already registered keeps its first texture.
void Add(TextureID id, Texture* texture);
void Remove(TextureID id);
Texture* Find(TextureID id);
} // namespace TextureIDRegistry
