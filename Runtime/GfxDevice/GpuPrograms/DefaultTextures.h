#pragma once

#include <cstdint>

// The texture id of the built-in default texture of a dimension, which a program gets for a texture
// nothing else supplies. The textures subsystem installs the query when it makes its default textures;
// until then every dimension answers 0.
typedef uint32_t (*DefaultTextureIdQuery)(int dimension);
void SetDefaultTextureIdQuery(DefaultTextureIdQuery query);
uint32_t GetDefaultTextureIdForDimension(int dimension);
