/*
 * Keeps each texture property as a slot in the sheet's value buffer plus up to three ordinary
 * vector properties that the slot refers to by index. Setters find or add the slot, write its
 * binding through Assign, then write the side vectors by way of SetSideVector. Any of these steps
 * may add a property and move the buffer, so offsets are passed between methods and pointers are
 * taken afresh. A property that does not fit gives -1, and the write that needed it is dropped.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <cmath>
#include <cstring>

namespace
{
// These values index kSideSuffixes, kSideDefaults and the arrays in SideName and SideIndex, so all
// of them must keep the same order.
enum SideVector
{
    kSideScaleOffset = 0,
    kSideTexelSize = 1,
    kSideHDRDecode = 2,
};

const char* const kSideSuffixes[] = {"_ST", "_TexelSize", "_HDR"};
const float kDefaultScaleOffset[4] = {1, 1, 0, 0};
// Laid out as texel width, texel height, width, height, so this reads as a 1x1 texture.
const float kDefaultTexelSize[4] = {1, 1, 1, 1};
// The decode values of a texture with no usage mode in a gamma colour space.
const float kDefaultHDRDecode[4] = {1, 1, 0, 0};

const float* const kSideDefaults[] = {kDefaultScaleOffset, kDefaultTexelSize, kDefaultHDRDecode};

const char* DimensionName(int32_t dimension)
{
    static const char* const kNames[] = {"NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray"};
    return dimension >= 0 && dimension < 7 ? kNames[dimension] : "unknown";
}

int32_t SideName(const ShaderPropertySheet::TexturePropertyNames& names, int side)
{
    const int32_t sides[] = {names.scaleOffsetName, names.texelSizeName, names.hdrDecodeName};
    return sides[side];
}

// The reference points into the slot, so one taken from the value buffer must not be held across
// an add.
int32_t& SideIndex(ShaderPropertySheet::TexEnv& slot, int side)
{
    int32_t* sides[] = {&slot.scaleOffsetIndex, &slot.texelSizeIndex, &slot.hdrDecodeIndex};
    return *sides[side];
}
} // namespace

void ShaderPropertySheet::TexEnv::Assign(int32_t id, int32_t textureDimension, int32_t auxiliaryValue,
                                         int32_t propertyName)
{
    textureID = id;
    dimension = textureDimension;
    // A declared dimension of 1 accepts anything, and unbinding with id 0 and dimension 0 is never
    // reported. A property declared 4 that is given a 2 logs "2D texture to cubemap texture
    // property", yet keeps the new id and dimension.
    if ((id != 0 || textureDimension != 0) && declaredDimension != 1 && declaredDimension != textureDimension)
        LogReport(kLogModeError, 0,
                  "Error assigning %s texture to %s texture property '%s': Dimensions must match",
                  DimensionName(textureDimension), DimensionName(declaredDimension),
                  FastPropertyName::GetName(propertyName));
    auxiliary = auxiliaryValue;
}

int ShaderPropertySheet::AddSideVector(int32_t textureName, int32_t sideName, const char* suffix)
{
    // Without an explicit name, the side name is the texture's name plus the suffix: "_MainTex"
    // and "_ST" give "_MainTex_ST".
    if (sideName == -1)
    {
        core::string text(FastPropertyName::GetName(textureName), kMemTempAlloc);
        text.append(suffix);
        sideName = FastPropertyName::IDFromString(text.c_str());
    }
    // A vector of that name the shader declares is reused.
    const int index = FindOrAddProperty(sideName, kVector, 1);
    if (index < 0)
        return -1;
    m_Descriptors[index] |= kTextureSideBit;
    // Counting from the start of the vector range keeps the index right when floats are added in
    // front. With 3 floats, relative 2 is property 5; after a fourth float it is property 6.
    return index - m_Boundaries[kVector];
}

int ShaderPropertySheet::FindOrAddSideVector(const TexturePropertyNames& names, int slotOffset, int side)
{
    // Read by value, because the add below can move the buffer the slot lives in.
    int relative = SideIndex(*ValueAt<TexEnv>(slotOffset), side);
    if (relative == -1)
    {
        // The count tells a new vector from one found by name. Going from 4 to 5 means new, so the
        // default is written; staying at 4 means the vector existed and keeps its value.
        const int vectorsBefore = m_Boundaries[kVector + 1] - m_Boundaries[kVector];
        relative = AddSideVector(names.name, SideName(names, side), kSideSuffixes[side]);
        // The slot still holds -1 here, so a later write tries again.
        if (relative < 0)
            return -1;
        // Adding may have moved the value buffer: address the slot again.
        SideIndex(*ValueAt<TexEnv>(slotOffset), side) = relative;
        // A new vector's bytes are not cleared: it starts from the side's default.
        if (m_Boundaries[kVector + 1] - m_Boundaries[kVector] != vectorsBefore)
            std::memcpy(ValueAt<float>(GetValueOffset(m_Boundaries[kVector] + relative)), kSideDefaults[side],
                        16);
    }
    const int index = m_Boundaries[kVector] + relative;
    // A slot written whole (SetTexEnv) may name a vector this sheet does not have.
    return relative >= 0 && index < m_Boundaries[kVector + 1] ? index : -1;
}

void ShaderPropertySheet::SetSideVector(const TexturePropertyNames& names, int slotOffset, int side,
                                        const float value[4])
{
    // The index is -1 when the vector could not be added or the slot's index is out of range. The
    // value is then dropped, while the texture stays assigned.
    const int index = FindOrAddSideVector(names, slotOffset, side);
    if (index >= 0)
        std::memcpy(ValueAt<float>(GetValueOffset(index)), value, 16);
}

void ShaderPropertySheet::SetScaleOffset(const TexturePropertyNames& names, int slotOffset,
                                         const float value[4])
{
    SetSideVector(names, slotOffset, kSideScaleOffset, value);
}

void ShaderPropertySheet::SetTexelSize(const TexturePropertyNames& names, int slotOffset,
                                       const float value[4])
{
    SetSideVector(names, slotOffset, kSideTexelSize, value);
}

void ShaderPropertySheet::SetHDRDecode(const TexturePropertyNames& names, int slotOffset,
                                       const float value[4])
{
    SetSideVector(names, slotOffset, kSideHDRDecode, value);
}

// Does not check whether the name is already present; FindOrAddTexture does that before coming
// here.
int ShaderPropertySheet::AddTexture(const TexturePropertyNames& names, const TextureDefault* textureDefault)
{
    const int index = AddProperty(names.name, kTexture, 1);
    if (index < 0)
        return -1;
    const int offset = GetValueOffset(index);
    // The slot must be complete before the side vectors are written, since FindOrAddSideVector
    // reads its indexes and only a -1 makes it look up or add the vector.
    TexEnv slot = TexEnv::Fresh();
    if (textureDefault != nullptr)
    {
        slot.declaredDimension = textureDefault->declaredDimension;
        slot.auxiliary = textureDefault->auxiliary;
        slot.defaultTextureName = textureDefault->textureName;
    }
    *ValueAt<TexEnv>(offset) = slot;
    // These calls also overwrite vectors that already existed under the side names. The offset is
    // returned even if a side vector did not fit.
    SetScaleOffset(names, offset, kDefaultScaleOffset);
    SetTexelSize(names, offset, kDefaultTexelSize);
    SetHDRDecode(names, offset, kDefaultHDRDecode);
    return offset;
}

int ShaderPropertySheet::FindOrAddTexture(const TexturePropertyNames& names)
{
    const int offset = FindTextureValueOffset(names.name);
    return offset >= 0 ? offset : AddTexture(names, nullptr);
}

// Scale and offset are left alone, as are the declared dimension and default texture name, so the
// next texture bound here still uses them.
void ShaderPropertySheet::ResetTextureAt(const TexturePropertyNames& names, int slotOffset)
{
    ValueAt<TexEnv>(slotOffset)->Assign(0, 0, 0, names.name);
    SetTexelSize(names, slotOffset, kDefaultTexelSize);
    SetHDRDecode(names, slotOffset, kDefaultHDRDecode);
}

void ShaderPropertySheet::SetTextureFromBinding(const TexturePropertyNames& names,
                                                const TextureBinding* binding)
{
    const int offset = FindOrAddTexture(names);
    if (offset < 0)
        return;
    if (binding == nullptr || binding->textureID == 0)
    {
        ResetTextureAt(names, offset);
        return;
    }
    // A dimension mismatch is only logged, so the side vectors below are written in that case too.
    ValueAt<TexEnv>(offset)->Assign(binding->textureID, binding->dimension, binding->auxiliary, names.name);
    SetTexelSize(names, offset, binding->texelSize);
    SetHDRDecode(names, offset, binding->hdrDecode);
}

void ShaderPropertySheet::SetTextureByIDWithSize(const TexturePropertyNames& names, int32_t textureID,
                                                 int width, int height, float texelSizeX, float texelSizeY)
{
    const int offset = FindOrAddTexture(names);
    if (offset < 0)
        return;
    if (textureID == 0)
    {
        ValueAt<TexEnv>(offset)->Assign(0, 0, 0, names.name);
        SetTexelSize(names, offset, kDefaultTexelSize);
    }
    else
    {
        ValueAt<TexEnv>(offset)->Assign(textureID, 2, 0, names.name);
        // A 256 by 128 texture with matching texel sizes gives (0.00390625, 0.0078125, 256, 128).
        const float texelSize[4] = {texelSizeX, texelSizeY, static_cast<float>(width),
                                    static_cast<float>(height)};
        SetTexelSize(names, offset, texelSize);
    }
    // Applies to both branches: a bare id brings no decode values, and those of an earlier texture
    // must not remain.
    SetHDRDecode(names, offset, kDefaultHDRDecode);
}

void ShaderPropertySheet::SetTextureByID(int32_t name, int32_t textureID, int32_t dimension,
                                         int32_t auxiliary)
{
    int index = FindPropertyIndex(name, kTexture);
    if (index < 0)
    {
        // The new slot's side indexes are all -1, so a later scale, texel size or HDR write adds
        // the vector it needs.
        index = AddProperty(name, kTexture, 1);
        if (index < 0)
            return;
        *ValueAt<TexEnv>(GetValueOffset(index)) = TexEnv::Fresh();
    }
    ValueAt<TexEnv>(GetValueOffset(index))->Assign(textureID, dimension, auxiliary, name);
}

void ShaderPropertySheet::WriteScaleOffset(const TexturePropertyNames& names, int slotOffset, float scaleX,
                                           float scaleY, float offsetX, float offsetY)
{
    // Values a float round-trip leaves next to the identity are stored as the identity, so sheets built
    // from the same material hash alike.
    const float kSnap = 1e-6f;
    // A pair snaps only if both parts are close: (1.0000005, 1) becomes (1, 1), but (1.0000005, 2)
    // is kept as given.
    if (std::fabs(scaleX - 1.0f) <= kSnap && std::fabs(scaleY - 1.0f) <= kSnap)
        scaleX = scaleY = 1.0f;
    // This also turns -0.0 into 0.0, which compare equal but differ in their bytes.
    if (std::fabs(offsetX) <= kSnap && std::fabs(offsetY) <= kSnap)
        offsetX = offsetY = 0.0f;
    const float value[4] = {scaleX, scaleY, offsetX, offsetY};
    SetScaleOffset(names, slotOffset, value);
}

void ShaderPropertySheet::SetTextureScaleAndOffset(const TexturePropertyNames& names, const float scale[2],
                                                   const float offset[2])
{
    const int slotOffset = FindOrAddTexture(names);
    if (slotOffset >= 0)
        WriteScaleOffset(names, slotOffset, scale[0], scale[1], offset[0], offset[1]);
}

void ShaderPropertySheet::SetTextureScaleOffsetComponent(const TexturePropertyNames& names, int component,
                                                         float value)
{
    // Checked before the look-up, so a bad component does not add a texture property.
    if (component < 0 || component > 3)
        return;
    const int slotOffset = FindOrAddTexture(names);
    if (slotOffset < 0)
        return;
    float current[4];
    std::memcpy(current, kDefaultScaleOffset, sizeof(current));
    // A vector made here starts from the default, so setting component 2 to 0.5 on a new texture
    // gives (1, 1, 0.5, 0). If it cannot be made, current keeps the same default and the write
    // below is dropped.
    const int index = FindOrAddSideVector(names, slotOffset, kSideScaleOffset);
    if (index >= 0)
        std::memcpy(current, GetValueAt<float>(GetValueOffset(index)), sizeof(current));
    current[component] = value;
    WriteScaleOffset(names, slotOffset, current[0], current[1], current[2], current[3]);
}

// The slot's side indexes are stored as they stand, so they must count within this sheet's vector
// range, not that of the sheet the slot came from.
void ShaderPropertySheet::SetTexEnv(const TexturePropertyNames& names, const TexEnv& slot)
{
    const int offset = FindOrAddTexture(names);
    if (offset >= 0)
        *ValueAt<TexEnv>(offset) = slot;
}

void ShaderPropertySheet::CopyTextureFrom(const TexturePropertyNames& names, const ShaderPropertySheet& other)
{
    const int otherOffset = other.FindTextureValueOffset(names.name);
    if (otherOffset < 0)
        return;
    const TexEnv source = *other.GetValueAt<TexEnv>(otherOffset);
    // Only the texture's name is passed on, so a texture added here gets side names derived from
    // it.
    const int offset = FindOrAddTexture(TexturePropertyNames(names.name));
    if (offset < 0)
        return;
    // Taken after the add and not used past the copying of vectors below, which may move the
    // buffer again.
    TexEnv* slot = ValueAt<TexEnv>(offset);
    slot->textureID = source.textureID;
    slot->dimension = source.dimension;
    slot->declaredDimension = source.declaredDimension;
    slot->auxiliary = source.auxiliary;
    slot->defaultTextureName = source.defaultTextureName;
    // Found again by name the next time a side vector is written.
    slot->scaleOffsetIndex = slot->texelSizeIndex = slot->hdrDecodeIndex = -1;
    // The source's indexes count in the other sheet's vector range, where relative 2 may be a
    // different vector than here. They serve only to find the vectors there; CopyVectorFrom then
    // matches by name.
    const int32_t sides[] = {source.scaleOffsetIndex, source.texelSizeIndex, source.hdrDecodeIndex};
    for (int32_t relative : sides)
    {
        const int index = other.m_Boundaries[kVector] + relative;
        // Skips sides the source never made (-1) and indexes beyond its vector range.
        if (relative >= 0 && index < other.m_Boundaries[kVector + 1])
            CopyVectorFrom(other, index);
    }
}
