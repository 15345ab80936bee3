#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct Matrix4x4f;

// A typed bag of shader property values keyed by property-name ids: floats, vectors, matrices, textures
// and buffer handles, each a single value or an array. Kinds occupy consecutive index ranges in kind
// order; all values share one buffer so a sheet is copied, flattened or read back in a few block copies.
// Reference counted so that one built sheet can be shared with the render thread; no lock: one writer.
class ShaderPropertySheet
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

    // Options of the adding operations: bit 1 adds without looking for the name first.
    enum
    {
        kOptionNoSearch = 1 << 1,
    };

    // The 32-byte texture slot of a texture property, read whole by the render thread.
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
    };

    explicit ShaderPropertySheet(MemLabelIdentifier label = kMemShader);
    ShaderPropertySheet(const ShaderPropertySheet& other, MemLabelIdentifier label);
    ShaderPropertySheet& operator=(const ShaderPropertySheet& other);
    virtual ~ShaderPropertySheet() = default;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The holder that drops the last reference destroys the sheet and frees it under its label.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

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

    // The new property's index; -1 when its values would not fit the 20-bit offset (logged).
    int AddProperty(int32_t name, PropertyKind kind, int arraySize);
    int FindOrAddProperty(int32_t name, PropertyKind kind, int arraySize, int options = 0);

    void SetFloat(int32_t name, float value);
    void SetVector(int32_t name, const float value[4]);
    void SetMatrix(int32_t name, const Matrix4x4f& value);
    void SetBuffer(int32_t name, uint32_t handle);
    // Sets count elements of an array property of kind float, vector or matrix (zeros when data is null);
    // the first size given to a property stays. The property index, or -1 for count 0.
    int SetArray(int32_t name, PropertyKind kind, const void* data, int count);
    // Adds the array property when absent, values not cleared; count 0 adds nothing.
    void AddArrayProperty(int32_t name, PropertyKind kind, int count);
    // Binds a texture by device id; a new property gets a fresh slot and no side vectors.
    void SetTextureByID(int32_t name, int32_t textureID, int32_t dimension, int32_t auxiliary);
    // Overwrites the whole slot, side-vector indexes included; adds the texture property when absent.
    void SetTexEnv(int32_t name, const TexEnv& slot);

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
    uint32_t GetHash() const { return m_Hash; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }

    // The flat form the command stream carries: six boundaries, names, descriptors, values, then both hashes.
    size_t GetFlatSize() const;
    void WriteFlat(void* destination) const;
    // Makes this sheet a view of a flat block, which must outlive it; a block too small for what it
    // declares leaves the sheet empty and returns false.
    bool ReadFlat(const void* block, size_t blockSize);

    static size_t GetElementSize(PropertyKind kind);

private:
    template <typename T>
    T* ValueAt(int offset)
    {
        return reinterpret_cast<T*>(m_Values.data() + offset);
    }
    int CapArrayCount(int32_t name, int count) const;

    MemLabelIdentifier m_Label;
    std::atomic<int> m_RefCount{1};
    int32_t m_Boundaries[kKindCount + 1] = {};
    dynamic_array<uint32_t> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    dynamic_array<uint8_t, 4> m_Values;
    uint32_t m_Hash = 0;
    uint32_t m_LayoutHash = 0;
    bool m_Flag = true;
};
