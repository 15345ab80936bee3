#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class ShaderPropertySheet;
struct BuiltinShaderValues;

// One uniform value: scalar, vector or matrix, possibly an array.
struct ValueParameter
{
    enum : uint8_t
    {
        kMatrix = 1 << 0,
        // A matrix declared as an array of four-component rows.
        kMatrixAsRows = 1 << 1,
    };

    int32_t name;
    int32_t index;     // uniform location, or byte offset in the buffer
    int32_t arraySize; // 0: not an array
    int32_t valueType; // 0 float, 1 int, 2 bool, 5 unsigned int
    uint8_t rowCount;
    uint8_t columnCount;
    uint8_t flags;

    // Elements a values buffer holds for it: an array size of 0 is one element.
    uint32_t GetElementCount() const { return arraySize > 0 ? static_cast<uint32_t>(arraySize) : 1u; }
};

struct TextureParameter
{
    int32_t name;
    int32_t index;
    int32_t samplerIndex; // -1 none
    int32_t dimension;    // 1 accepts a texture of any dimension
};

struct UAVParameter
{
    int32_t name;
    int32_t index;
    int32_t originalIndex;
};

struct BufferParameter
{
    int32_t name;
    int32_t index;
    int32_t counterBinding; // -1 none
    int32_t counterOffset;
};

struct ConstantBuffer
{
    enum : int32_t
    {
        kOrdinary = 0,
        // Instancing data ("PlimoInstancing..."): the instanced draw fills it, not the values buffer.
        kInstancing = 1,
        kStereo = 2,
    };

    // Instancing buffers are named "PlimoInstancing..." (the first 15 characters decide).
    static bool IsInstancingName(const char* name);

    int32_t name = -1;
    dynamic_array<ValueParameter> parameters;
    int32_t size = 0;
    int32_t bindIndex = -1;
    int32_t kind = kOrdinary;
    uint32_t scalarCount = 0;
    uint32_t vectorCount = 0;
    uint32_t matrixCount = 0;
};

// Where the program wants one of the per-draw matrices the device sets itself.
struct BuiltinMatrixSlot
{
    int32_t index = -1; // -1: not used
    uint16_t rowCount = 0;
    uint16_t columnCount = 0;
    uint32_t bufferKey = 0; // constant buffer name | size << 16; 0 for a global matrix
    uint8_t rowsFlag = 0;
};

struct ImageBinding
{
    int32_t name;
    uint32_t unit;
};

// Where a value, texture or buffer that did not come from the material sheet lies in a values buffer,
// so that a replayed display list can refresh it. 32 bytes; the last six are never written.
struct GpuProgramPatchRecord
{
    uint64_t streamOffset;
    int32_t name;
    int32_t sourceIndex;
    int32_t textureIndex;
    uint16_t samplerIndex;
    uint16_t foundCount;
    uint16_t elementCount;
    uint8_t unused[6];
};
static_assert(sizeof(GpuProgramPatchRecord) == 32, "patch records are 32 bytes");

struct GpuProgramPatchList
{
    enum
    {
        kScalars = 0,
        kVectors = 1,
        kMatrices = 2,
        kValueKindCount = 3,
    };

    dynamic_array<GpuProgramPatchRecord> values[kValueKindCount];
    dynamic_array<GpuProgramPatchRecord> textures;
    dynamic_array<GpuProgramPatchRecord> buffers;
    uint32_t valueElementCounts[kValueKindCount] = {};
    uint32_t textureCount = 0;
    uint32_t bufferCount = 0;
};

// A replay's fresh value for one patch record, looked up in the sheet and the built-ins the way
// PrepareValues does: values write the record's element count (what the sheet lacks is zero, or identity
// for matrices), textures their 12-byte record, buffers their 4-byte handle.
void WritePatchedValues(int kind, const GpuProgramPatchRecord& record, const BuiltinShaderValues& builtins,
                        const ShaderPropertySheet* sheet, uint8_t* out);
void WritePatchedTexture(const GpuProgramPatchRecord& record, const BuiltinShaderValues& builtins,
                         const ShaderPropertySheet* sheet, uint8_t* out);
void WritePatchedBuffer(const GpuProgramPatchRecord& record, const ShaderPropertySheet* sheet, uint8_t* out);

// The sorted set of plain property names a shader's programs read; tagged built-in ids stay out.
typedef dynamic_array<int32_t> ReferencedPropertyNames;

// What a GPU program reads: its uniform values, constant buffers, textures, buffers and samplers, each
// with the property name it is fed from and the slot it goes to. Built once, read-only after Finalize.
// At draw time PrepareValues turns the current properties into the values buffer, the one flat,
// little-endian block that the back ends and the threaded client read:
//   a value section per list (globals, then each constant buffer): per value a header
//     (element count << 16 | position) and its elements (4, 16 or 64 bytes each), ending 0x0000FFFF;
//   the texture count and 12-byte records {index, sampler index, texture id};
//   per buffer {position, handle}, ending 0xFFFFFFFF;
//   the sampler count and 8-byte sampler entries.
class GpuProgramParameters
{
public:
    GpuProgramParameters();

    // A constant-buffer index of -1 adds to the global list, any other must name an existing buffer;
    // names may be null.
    void AddValueParam(const char* name, int index, int arraySize, int valueType, int dimension,
                       int constantBufferIndex, ReferencedPropertyNames* names);
    // The per-draw object-to-world and world-to-object matrices only fill their built-in slot.
    void AddMatrixParam(const char* name, int index, int arraySize, int valueType, int rowCount, int columnCount,
                        int constantBufferIndex, int flags, ReferencedPropertyNames* names);
    void AddMatrixParamDefault(const char* name, int index, int arraySize, int valueType, int rowCount,
                               int columnCount, int constantBufferIndex, ReferencedPropertyNames* names);
    void AddTextureParam(const char* name, int index, int samplerIndex, int dimension,
                         ReferencedPropertyNames* names);
    void AddUAVParam(const char* name, int index, int originalIndex, ReferencedPropertyNames* names);
    void AddBufferParam(const char* name, int index, ReferencedPropertyNames* names, int counterBinding = -1,
                        int counterOffset = -1);
    void Finalize();

    // Appends the values buffer, reading built-ins from the current device.
    void PrepareValues(const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* globalSheet,
                       dynamic_array<uint8_t>& output, uint64_t streamBaseOffset, GpuProgramPatchList* patches,
                       bool* outTextureFallback) const;
    void PrepareValues(const BuiltinShaderValues& builtins, const ShaderPropertySheet* materialSheet,
                       const ShaderPropertySheet* globalSheet, dynamic_array<uint8_t>& output,
                       uint64_t streamBaseOffset, GpuProgramPatchList* patches, bool* outTextureFallback) const;
    // A values buffer of only what the sheet holds.
    void PrepareValuesFromSheet(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& output) const;

    uint32_t GetScalarCount() const { return m_ScalarCount; }
    uint32_t GetVectorCount() const { return m_VectorCount; }
    uint32_t GetMatrixCount() const { return m_MatrixCount; }
    // Never below what PrepareValues writes: the threaded client lets it write in place into this many bytes.
    uint32_t GetValuesSizeBound() const { return m_ValuesSizeBound; }

    const dynamic_array<ValueParameter>& GetValueParams() const { return m_ValueParams; }
    const dynamic_array<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const dynamic_array<UAVParameter>& GetUAVParams() const { return m_UAVParams; }
    const dynamic_array<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    // Sampler entries: bind point in the low half, sampler word in the high half.
    dynamic_array<uint64_t>& GetSamplers() { return m_Samplers; }
    const dynamic_array<uint64_t>& GetSamplers() const { return m_Samplers; }
    dynamic_array<ConstantBuffer>& GetConstantBuffers() { return m_ConstantBuffers; }
    const dynamic_array<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    dynamic_array<ImageBinding>& GetImageBindings() { return m_ImageBindings; }
    dynamic_array<int32_t>& GetAtomicCounterBindings() { return m_AtomicCounterBindings; }
    const BuiltinMatrixSlot& GetBuiltinMatrixSlot(int slot) const { return m_BuiltinMatrixSlots[slot]; }

private:
    dynamic_array<ValueParameter>* ValueListFor(int constantBufferIndex, const char* name);

    uint32_t m_ScalarCount = 0;
    uint32_t m_VectorCount = 0;
    uint32_t m_MatrixCount = 0;
    uint32_t m_ValuesSizeBound = 0;
    dynamic_array<ValueParameter> m_ValueParams;
    dynamic_array<TextureParameter> m_TextureParams;
    dynamic_array<UAVParameter> m_UAVParams;
    dynamic_array<BufferParameter> m_BufferParams;
    dynamic_array<uint64_t> m_Samplers;
    dynamic_array<ConstantBuffer> m_ConstantBuffers;
    dynamic_array<ImageBinding> m_ImageBindings;
    dynamic_array<int32_t> m_AtomicCounterBindings;
    BuiltinMatrixSlot m_BuiltinMatrixSlots[6];
};
