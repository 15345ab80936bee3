/*
 * Resolves a property name to a pointer to its value plus a record of where it was found. An
 * untagged name is searched in the local sheet, then the global one, and a tagged name goes
 * straight to the current device's built-in values. When nothing is found the result points at a
 * default, so the getters always return a readable value. Nothing is copied out of a sheet, so
 * results depend on the sheet staying unchanged.
 */
#include "Runtime/Shaders/ShaderLab/ShaderPropertyLookup.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuPrograms/DefaultTextures.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
typedef ShaderPropertySheet Sheet;

// The top two bits of a name select the built-in kind and the low 30 bits the index: 0x40000049 is
// built-in vector 73. Both bits set means a texture, and neither means an ordinary property. The
// value -1 has both bits set too, so it must be told apart before the tag is tested.
enum : uint32_t
{
    kTagMask = 0xC0000000u,
    kTagVector = 0x40000000u,
    kTagMatrix = 0x80000000u,
    kIndexMask = 0x3FFFFFFFu,
};

const float kZeros[16] = {};
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const uint32_t kNoBuffer = 0;

// Index -1 marks a value that has no position in a sheet; the count of 1 lets callers treat it as
// a single element.
ShaderPropertyValueRef Fallback(const void* value, int32_t source)
{
    return ShaderPropertyValueRef{value, -1, 1, source};
}

// Tagged names address the device's built-in block whatever kind was asked for.
ShaderPropertyValueRef Builtin(int32_t name)
{
    const GfxDevice& device = CurrentGfxDevice();
    const uint32_t tag = static_cast<uint32_t>(name) & kTagMask;
    const int index = static_cast<int>(static_cast<uint32_t>(name) & kIndexMask);
    const void* value;
    if (tag == kTagVector)
        value = &device.GetBuiltinVector(index);
    else if (tag == kTagMatrix)
        value = &device.GetBuiltinMatrix(index);
    else
        value = &device.GetBuiltinTexture(index);
    return ShaderPropertyValueRef{value, -1, 1, kPropertySourceBuiltin};
}

// Leaves out untouched on failure, so callers can try the next sheet with the same record. A null
// sheet counts as a miss.
bool FindInSheet(const Sheet* sheet, int32_t name, Sheet::PropertyKind kind, int32_t source,
                 ShaderPropertyValueRef& out)
{
    if (sheet == nullptr)
        return false;
    const int index = sheet->FindPropertyIndex(name, kind);
    if (index < 0)
        return false;
    out = ShaderPropertyValueRef{sheet->GetValueAt<uint8_t>(sheet->GetValueOffset(index)), index,
                                 sheet->GetArraySize(index), source};
    return true;
}

ShaderPropertyValueRef GetValue(const Sheet* local, const Sheet* global, int32_t name,
                                Sheet::PropertyKind kind, const void* missing)
{
    // Must precede the tag test, since -1 would otherwise be taken for a built-in texture name.
    if (name == -1)
        return Fallback(missing, kPropertySourceNoName);
    if ((static_cast<uint32_t>(name) & kTagMask) != 0)
        return Builtin(name);
    ShaderPropertyValueRef ref;
    if (FindInSheet(local, name, kind, kPropertySourceLocal, ref) ||
        FindInSheet(global, name, kind, kPropertySourceGlobal, ref))
        return ref;
    return Fallback(missing, kPropertySourceNotFound);
}

// A wanted dimension of 1 accepts any texture; otherwise the two must be equal.
bool DimensionMatches(int32_t wanted, int32_t actual)
{
    return wanted == 1 || wanted == actual;
}

// One texture sheet: a matching slot, else the slot's built-in default texture, else nothing.
bool FindTextureInSheet(const Sheet* sheet, int32_t name, int32_t dimension, int32_t source,
                        ShaderPropertyValueRef& out)
{
    ShaderPropertyValueRef slotRef;
    if (!FindInSheet(sheet, name, Sheet::kTexture, source, slotRef))
        return false;
    const Sheet::TexEnv* slot = static_cast<const Sheet::TexEnv*>(slotRef.value);
    // A slot that is empty or of another dimension does not end the search, as its default texture
    // may still fit.
    if (slot->textureID != 0 && DimensionMatches(dimension, slot->dimension))
    {
        out = slotRef;
        return true;
    }
    // This runs before the caller turns to the next sheet, so a fitting default named by the local
    // sheet wins over a texture in the global one. An untagged default name is not followed.
    if (slot->defaultTextureName != -1 && (static_cast<uint32_t>(slot->defaultTextureName) & kTagMask) != 0)
    {
        if (const void* builtin =
                ShaderPropertyLookup::GetBuiltinTexture(slot->defaultTextureName, dimension))
        {
            out = ShaderPropertyValueRef{builtin, -1, 1, kPropertySourceBuiltin};
            return true;
        }
    }
    return false;
}
} // namespace

namespace ShaderPropertyLookup
{
ShaderPropertyValueRef GetFloat(const Sheet* local, const Sheet* global, int32_t name)
{
    return GetValue(local, global, name, Sheet::kFloat, kZeros);
}

ShaderPropertyValueRef GetVector(const Sheet* local, const Sheet* global, int32_t name)
{
    return GetValue(local, global, name, Sheet::kVector, kZeros);
}

ShaderPropertyValueRef GetMatrix(const Sheet* local, const Sheet* global, int32_t name)
{
    // A missing matrix reads as identity, so transforming by it changes nothing, whereas zeros
    // would collapse every vector.
    return GetValue(local, global, name, Sheet::kMatrix, kIdentity);
}

ShaderPropertyValueRef GetBuffer(const Sheet* local, const Sheet* global, int32_t name)
{
    if (name == -1)
        return Fallback(&kNoBuffer, kPropertySourceNoName);
    if ((static_cast<uint32_t>(name) & kTagMask) != 0)
        return Builtin(name);
    ShaderPropertyValueRef ref;
    for (const auto& [sheet, source] :
         {std::pair{local, kPropertySourceLocal}, std::pair{global, kPropertySourceGlobal}})
    {
        // Unlike GetValue, a property that exists but holds handle 0 counts as missing, so an
        // unset local buffer lets the global one through.
        if (FindInSheet(sheet, name, Sheet::kBuffer, source, ref) &&
            *static_cast<const uint32_t*>(ref.value) != 0)
            return ref;
    }
    return Fallback(&kNoBuffer, kPropertySourceNotFound);
}

ShaderPropertyValueRef GetTexture(const Sheet* local, const Sheet* global, int32_t name, int32_t dimension)
{
    // A tagged name returns its built-in record whatever dimension was asked for;
    // GetBuiltinTexture is the variant that checks it.
    if (name != -1 && (static_cast<uint32_t>(name) & kTagMask) != 0)
        return Builtin(name);
    ShaderPropertyValueRef ref;
    // The name -1 skips both sheets and ends at the default texture, reported as
    // kPropertySourceNotFound rather than kPropertySourceNoName.
    if (name != -1 && (FindTextureInSheet(local, name, dimension, kPropertySourceLocal, ref) ||
                       FindTextureInSheet(global, name, dimension, kPropertySourceGlobal, ref)))
        return ref;
    // One record per dimension and thread, so concurrent render jobs never share a write.
    enum
    {
        kDimensionSlots = 8
    };
    thread_local BuiltinTextureValue defaults[kDimensionSlots];
    // Dimensions outside 0..7 share slot 0, but the record still carries the dimension requested.
    // A returned pointer keeps its content until this thread next writes the same slot.
    const int slot = dimension >= 0 && dimension < kDimensionSlots ? dimension : 0;
    defaults[slot] = BuiltinTextureValue{static_cast<TextureID>(GetDefaultTextureIdForDimension(dimension)),
                                         {dimension, 0, 0, 0}};
    return Fallback(&defaults[slot], kPropertySourceNotFound);
}

uint32_t ResolveTextureBinding(const void* textureValue, const int32_t binding[2], int32_t outBinding[2])
{
    outBinding[0] = binding[0];
    outBinding[1] = binding[1];
    // Slots and built-in records both begin with the texture id and the dimension.
    const int32_t* words = static_cast<const int32_t*>(textureValue);
    // Word 0 is the texture id and word 1 the dimension, so an empty slot still binds a texture of
    // its own kind.
    if (words[0] != 0)
        return static_cast<uint32_t>(words[0]);
    return GetDefaultTextureIdForDimension(words[1]);
}

const void* GetBuiltinTexture(int32_t taggedName, int32_t dimension)
{
    const BuiltinTextureValue& texture = CurrentGfxDevice().GetBuiltinTexture(
        static_cast<int>(static_cast<uint32_t>(taggedName) & kIndexMask));
    // Null tells FindTextureInSheet that the default is unusable, and the search moves on to the
    // next sheet.
    if (texture.textureID == 0 || !DimensionMatches(dimension, texture.words[0]))
        return nullptr;
    return &texture;
}
} // namespace ShaderPropertyLookup
