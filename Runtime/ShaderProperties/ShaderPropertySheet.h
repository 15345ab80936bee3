#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

#include <cstddef>
#include <cstdint>

struct Matrix4x4f;

// A typed bag of shader property values keyed by property-name ids: floats, vectors, matrices, textures
// and buffer handles, each a single value or an array. Kinds occupy consecutive index ranges in kind
// order; all values share one buffer so a sheet is copied, hashed, flattened or read back in a few block
// copies. Shared by reference count; no lock: one writer, and nobody writes a sheet others hold.
class ShaderPropertySheet : public ThreadSharedObject<ShaderPropertySheet>
{
public:
    enum PropertyKind
    {
        kFloat = 0,
        kVector = 1,
        kMatrix = 2,
        kTexture = 3,
        kBuffer = 4,
        kKindCount = 5,
    };

    // Descriptor: value offset in bits 0-19, array size in bits 20-29, gamma bit 30, texture side bit 31.
    enum : uint32_t
    {
        kOffsetMask = 0xFFFFF,
        kArraySizeShift = 20,
        kArraySizeMask = 0x3FF,
        kGammaBit = 1u << 30,
        kTextureSideBit = 1u << 31,
        kMaxArraySize = 1023,
        kMaxValueBytes = 1u << 20,
    };

    // Options of the setters: bit 0 marks the value as given in gamma space, bit 1 adds without looking
    // for the name first.
    enum
    {
        kOptionGamma = 1 << 0,
        kOptionNoSearch = 1 << 1,
    };

    // The 32-byte texture slot of a texture property, read whole by the render thread. Side-vector
    // indexes count from the start of the vector range; -1 until the side vector exists.
    struct TexEnv
    {
        int32_t textureID;
        int32_t dimension;
        int32_t declaredDimension;
        int32_t auxiliary;
        int32_t defaultTextureName;
        int32_t scaleOffsetIndex;
        int32_t texelSizeIndex;
        int32_t hdrDecodeIndex;

        static TexEnv Fresh() { return TexEnv{0, 0, 1, 0, -1, -1, -1, -1}; }
        // Writes the texture id, dimension and auxiliary value; a dimension the property does not accept
        // is reported (the texture stays assigned).
        void Assign(int32_t id, int32_t textureDimension, int32_t auxiliaryValue, int32_t propertyName);
    };

    // The texture property's name and the names of its "_ST", "_TexelSize" and "_HDR" side vectors; -1
    // derives a side name from the texture's name.
    struct TexturePropertyNames
    {
        int32_t name;
        int32_t scaleOffsetName = -1;
        int32_t texelSizeName = -1;
        int32_t hdrDecodeName = -1;

        TexturePropertyNames(int32_t textureName) : name(textureName) {}
        TexturePropertyNames(int32_t textureName, int32_t st, int32_t texelSize, int32_t hdr)
            : name(textureName), scaleOffsetName(st), texelSizeName(texelSize), hdrDecodeName(hdr)
        {
        }
    };

    // A texture by description, for code that has no texture object (lights, shadows).
    struct TextureBinding
    {
        int32_t textureID;
        int32_t dimension;
        int32_t auxiliary;
        float texelSize[4];
        float hdrDecode[4];
    };

    // What a shader declares for a texture property: the dimension it accepts, the word stored as the
    // slot's auxiliary value, and the texture used while none is assigned.
    struct TextureDefault
    {
        int32_t declaredDimension;
        int32_t auxiliary;
        int32_t textureName;
    };

    explicit ShaderPropertySheet(MemLabelIdentifier label = kMemShader);
    ShaderPropertySheet(const ShaderPropertySheet& other, MemLabelIdentifier label);
    ShaderPropertySheet(const ShaderPropertySheet& other) : ShaderPropertySheet(other, other.GetMemoryLabel())
    {
    }
    ShaderPropertySheet& operator=(const ShaderPropertySheet& other);
    ~ShaderPropertySheet() override = default;

    // Sheets that carry data besides the properties (per-instance arrays) answer true.
    virtual bool HasDynamicData() const { return false; }

    void Clear(bool keepMemory);
    void ReserveProperties(size_t count);
    void ReserveValues(size_t bytes);

    // Linear within the kind's range; inline because every draw's values are found through it.
    int FindPropertyIndex(int32_t name, PropertyKind kind) const
    {
        const uint32_t key = static_cast<uint32_t>(name);
        const uint32_t* names = m_Names.data();
        for (int i = m_Boundaries[kind], end = m_Boundaries[kind + 1]; i < end; ++i)
            if (names[i] == key)
                return i;
        return -1;
    }
    // Value offset of the kind's property of that name, or -1.
    int FindValueOffset(int32_t name, PropertyKind kind) const
    {
        const int index = FindPropertyIndex(name, kind);
        return index < 0 ? -1 : GetValueOffset(index);
    }
    int FindFloatValueOffset(int32_t name) const { return FindValueOffset(name, kFloat); }
    int FindVectorValueOffset(int32_t name) const { return FindValueOffset(name, kVector); }
    int FindMatrixValueOffset(int32_t name) const { return FindValueOffset(name, kMatrix); }
    int FindTextureValueOffset(int32_t name) const { return FindValueOffset(name, kTexture); }
    int FindBufferValueOffset(int32_t name) const { return FindValueOffset(name, kBuffer); }
    bool HasProperty(int32_t name) const;

    // The new property's index; -1 when its values would take the buffer past the 20-bit offsets (an
    // error is logged and the sheet is unchanged). Callers treat -1 as absent.
    int AddProperty(int32_t name, PropertyKind kind, int arraySize);
    int FindOrAddProperty(int32_t name, PropertyKind kind, int arraySize, int options = 0);

    // A float already present and not marked gamma is written in place; anything else (adding, gamma
    // marks, conversion) goes the full way. Material setters run this on every call.
    void SetFloat(int32_t name, float value, int options = 0)
    {
        if ((options & (kOptionGamma | kOptionNoSearch)) == 0)
        {
            const int index = FindPropertyIndex(name, kFloat);
            if (index >= 0 && (m_Descriptors[index] & kGammaBit) == 0)
            {
                *ValueAt<float>(GetValueOffset(index)) = value;
                return;
            }
        }
        SetFloatFull(name, value, options);
    }
    void SetVector(int32_t name, const float value[4], int options = 0);
    void SetVector(int32_t name, const Vector4f& value, int options = 0)
    {
        SetVector(name, &value.x, options);
    }
    // Changes one component; an absent vector starts from defaultValue (given in gamma space with
    // kOptionGamma).
    void SetVectorComponent(int32_t name, int component, const float defaultValue[4], int options,
                            float value);
    void SetMatrix(int32_t name, const Matrix4x4f& value, int options = 0);
    void SetBuffer(int32_t name, uint32_t handle, int options = 0);
    // Sets count elements of an array property of kind float, vector or matrix (zeros when data is null);
    // the first size given to a property stays. The property index, or -1 for count 0.
    int SetArray(int32_t name, PropertyKind kind, const void* data, int count);
    // Adds the array property when absent, values not cleared; count 0 adds nothing.
    void ReserveArray(int32_t name, PropertyKind kind, int count);

    // Stored values read back as they were given: gamma values return to gamma in a linear project.
    float GetFloat(int index) const;
    Vector4f GetVector(int index) const;
    // Sets this sheet's vector of that property's name to the other sheet's stored value, with its
    // gamma and texture-side marks.
    void CopyVectorFrom(const ShaderPropertySheet& other, int index);

    // Texture properties (slot plus "_ST", "_TexelSize" and "_HDR" side vectors). Operations that take
    // texture objects live with the textures and come through these.
    int FindOrAddTexture(const TexturePropertyNames& names);
    // Adds the texture property and its three side vectors; the slot's value offset, or -1.
    int AddTexture(const TexturePropertyNames& names, const TextureDefault* textureDefault);
    // No binding, or one with texture id 0, unbinds: texel size and HDR values go back to their defaults.
    void SetTextureFromBinding(const TexturePropertyNames& names, const TextureBinding* binding);
    // A 2D texture known only by its device id.
    void SetTextureByIDWithSize(const TexturePropertyNames& names, int32_t textureID, int width, int height,
                                float texelSizeX, float texelSizeY);
    // Binds by device id without touching side vectors; a new property gets none.
    void SetTextureByID(int32_t name, int32_t textureID, int32_t dimension, int32_t auxiliary);
    // Scale and offset within 1e-6 of (1, 1) and (0, 0) are stored exactly as those.
    void SetTextureScaleAndOffset(const TexturePropertyNames& names, const float scale[2],
                                  const float offset[2]);
    // Components 0 and 1 are scale x and y, 2 and 3 offset x and y.
    void SetTextureScaleOffsetComponent(const TexturePropertyNames& names, int component, float value);
    // Overwrites the whole slot, side-vector indexes included.
    void SetTexEnv(const TexturePropertyNames& names, const TexEnv& slot);
    // Copies the texture property of that name and its side vectors from a sheet that holds it.
    void CopyTextureFrom(const TexturePropertyNames& names, const ShaderPropertySheet& other);
    // Side-vector writers of the slot at slotOffset (from FindOrAddTexture).
    void SetScaleOffset(const TexturePropertyNames& names, int slotOffset, const float value[4]);
    void SetTexelSize(const TexturePropertyNames& names, int slotOffset, const float value[4]);
    void SetHDRDecode(const TexturePropertyNames& names, int slotOffset, const float value[4]);
    TexEnv* GetTexEnvAt(int slotOffset) { return ValueAt<TexEnv>(slotOffset); }

    int GetRangeStart(PropertyKind kind) const { return m_Boundaries[kind]; }
    int GetRangeEnd(PropertyKind kind) const { return m_Boundaries[kind + 1]; }
    int GetPropertyCount() const { return m_Boundaries[kKindCount]; }
    int32_t GetName(int index) const { return static_cast<int32_t>(m_Names[index]); }
    uint32_t GetDescriptor(int index) const { return m_Descriptors[index]; }
    static int OffsetOf(uint32_t descriptor) { return static_cast<int>(descriptor & kOffsetMask); }
    static int ArraySizeOf(uint32_t descriptor)
    {
        return static_cast<int>((descriptor >> kArraySizeShift) & kArraySizeMask);
    }
    int GetValueOffset(int index) const { return OffsetOf(m_Descriptors[index]); }
    int GetArraySize(int index) const { return ArraySizeOf(m_Descriptors[index]); }
    const uint8_t* GetValueData() const { return m_Values.data(); }
    size_t GetValueSize() const { return m_Values.size(); }
    template <typename T>
    const T* GetValueAt(int offset) const
    {
        return reinterpret_cast<const T*>(m_Values.data() + offset);
    }
    bool GetFlag() const { return m_Flag; }

    // Computes and stores both hashes (names, then descriptors, then values, each seeding the next);
    // 0 for an empty sheet. Setters do not keep them current.
    uint32_t ComputeHash();
    uint32_t GetHash() const { return m_Hash; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }

    // The flat form the command stream carries: six boundaries, names, descriptors, values, then both hashes.
    size_t GetFlatSize() const;
    void WriteFlat(void* destination) const;
    // Makes this sheet a view of a flat block, which must outlive it and is never freed through it; a
    // block too small for what it declares leaves the sheet empty and returns false.
    bool ReadFlat(const void* block, size_t blockSize);

    static size_t GetElementSize(PropertyKind kind);

private:
    template <typename T>
    T* ValueAt(int offset)
    {
        return reinterpret_cast<T*>(m_Values.data() + offset);
    }
    void SetFloatFull(int32_t name, float value, int options);
    int CapArrayCount(int32_t name, int count) const;
    // Finds or adds the float or vector, marks it gamma for kOptionGamma; whether its values convert.
    int FindOrAddColorProperty(int32_t name, PropertyKind kind, int options, bool* convert);
    // The side vector's index relative to the vector range, made (and marked) when absent; -1 when it
    // does not fit.
    int AddSideVector(int32_t textureName, int32_t sideName, const char* suffix);
    // The side vector's property index, found again by name (and marked) when the slot has no index
    // for it; -1 when it does not fit or the slot names a vector this sheet lacks.
    int FindOrAddSideVector(const TexturePropertyNames& names, int slotOffset, int side);
    void SetSideVector(const TexturePropertyNames& names, int slotOffset, int side, const float value[4]);
    // Unbound texture: no id, default texel size and HDR values.
    void ResetTextureAt(const TexturePropertyNames& names, int slotOffset);
    void WriteScaleOffset(const TexturePropertyNames& names, int slotOffset, float scaleX, float scaleY,
                          float offsetX, float offsetY);

    int32_t m_Boundaries[kKindCount + 1] = {};
    dynamic_array<uint32_t> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    dynamic_array<uint8_t, 4> m_Values;
    uint32_t m_Hash = 0;
    uint32_t m_LayoutHash = 0;
    bool m_Flag = true;
};

// The sRGB curve as property sheets convert colours given in gamma space. Not inverses outside 0..1:
// negative values come back as 0.
float GammaToLinear(float value);
float LinearToGamma(float value);
