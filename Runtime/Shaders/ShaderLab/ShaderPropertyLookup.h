#pragma once

#include <cstdint>

class ShaderPropertySheet;

// Where a property value was found.
enum ShaderPropertySource
{
    kPropertySourceLocal = 0,
    kPropertySourceGlobal = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceNoName = 3,
    kPropertySourceNotFound = 4,
};

// A found property value: valid as long as the sheet (or the device's built-in block) is unchanged.
struct ShaderPropertyValueRef
{
    const void* value;
    int32_t index;
    int32_t count;
    int32_t source;
};

// Finds a property in the local sheet, then the global sheet, then among the current device's built-in
// values (tagged names), else a default. Either sheet may be null.
namespace ShaderPropertyLookup
{
ShaderPropertyValueRef GetFloat(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                int32_t name);
ShaderPropertyValueRef GetVector(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                 int32_t name);
ShaderPropertyValueRef GetMatrix(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                 int32_t name);
ShaderPropertyValueRef GetBuffer(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                 int32_t name);
// Points at a texture slot (ShaderPropertySheet::TexEnv) or a built-in texture record; dimension 1 takes
// any dimension.
ShaderPropertyValueRef GetTexture(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                  int32_t name, int32_t dimension);
// Copies the two binding integers and gives the texture to bind: the slot's, or the default texture of
// the slot's dimension when the slot holds none. The slot is a texture slot or a built-in texture record.
uint32_t ResolveTextureBinding(const void* textureValue, const int32_t binding[2], int32_t outBinding[2]);
// A tagged built-in texture of the current device when it has a texture of the wanted dimension.
const void* GetBuiltinTexture(int32_t taggedName, int32_t dimension);
} // namespace ShaderPropertyLookup
