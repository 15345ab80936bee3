/*
 * Collects what a GPU program reads and arranges it for the values buffer. The Add methods turn
 * names into ids, note plain ids in the caller's sorted name set and append records to the
 * matching list; two per-draw matrices only fill a built-in slot. Values go to the global list or
 * to the list of one constant buffer. Finalize has to follow the last Add, because it sorts the
 * value lists and stores the group counts and the size bound that the value writers rely on.
 */
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <algorithm>
#include <cstring>

namespace
{
void InsertReferencedName(ReferencedPropertyNames* names, int32_t id)
{
    if (names == nullptr || (static_cast<uint32_t>(id) & kBuiltinTagMask) != 0)
        return;
    // The search gives the first id not below the new one, which keeps the set sorted and free of
    // duplicates. With 3 and 9 present, adding 5 inserts it before 9, while adding 9 again changes
    // nothing.
    int32_t* position = std::lower_bound(names->begin(), names->end(), id);
    if (position == names->end() || *position != id)
        names->insert(position, id);
}

int32_t NameId(const char* name, ReferencedPropertyNames* names)
{
    const int32_t id = FastPropertyName::IDFromString(name);
    InsertReferencedName(names, id);
    return id;
}

// Sorts a value list into its scalar, vector and matrix groups and gives the bytes its value section
// takes at most.
uint32_t FinalizeValueList(dynamic_array<ValueParameter>& list, uint32_t& scalars, uint32_t& vectors,
                           uint32_t& matrices)
{
    // Value headers carry a position in this sorted order, so the list must keep it once values
    // are written. The stable sort leaves values of equal shape in the order they were added.
    std::stable_sort(list.begin(), list.end(),
                     [](const ValueParameter& a, const ValueParameter& b)
                     {
                         if (a.rowCount != b.rowCount)
                             return a.rowCount < b.rowCount;
                         if (a.columnCount != b.columnCount)
                             return a.columnCount < b.columnCount;
                         return (a.flags & ValueParameter::kMatrix) < (b.flags & ValueParameter::kMatrix);
                     });
    const uint32_t count = static_cast<uint32_t>(list.size());
    uint32_t i = 0;
    // Counting from the front works only on the sorted list: one-column values lead, and the run
    // up to the first matrix flag is the vectors.
    while (i < count && list[i].columnCount == 1)
        ++i;
    scalars = i;
    while (i < count && (list[i].flags & ValueParameter::kMatrix) == 0)
        ++i;
    vectors = i - scalars;
    matrices = count - i;

    uint32_t bytes = 4; // the section end
    for (uint32_t j = 0; j < count; ++j)
    {
        // A vector takes 16 bytes however few columns it declares, and a matrix takes 64. One
        // float, a vector array of 3 and one matrix give 4 + (4 + 4) + (4 + 48) + (4 + 64) = 132
        // bytes.
        const uint32_t elementBytes = j < scalars ? 4 : j < scalars + vectors ? 16 : 64;
        bytes += 4 + elementBytes * list[j].GetElementCount();
    }
    return bytes;
}
} // namespace

bool ConstantBuffer::IsInstancingName(const char* name)
{
    return name != nullptr && std::strncmp(name, "PlimoInstancing", 15) == 0;
}

GpuProgramParameters::GpuProgramParameters()
{
}

dynamic_array<ValueParameter>* GpuProgramParameters::ValueListFor(int constantBufferIndex, const char* name)
{
    if (constantBufferIndex == -1)
        return &m_ValueParams;
    // Shader data names the buffer by index: one that does not exist must not be written through.
    if (constantBufferIndex < 0 || static_cast<size_t>(constantBufferIndex) >= m_ConstantBuffers.size())
    {
        LogMessage(Format("Shader parameter %s refers to constant buffer %d of %d; it is left out.", name,
                          constantBufferIndex, static_cast<int>(m_ConstantBuffers.size()))
                       .c_str(),
                   0, "", 0, kLogModeError, 0);
        return nullptr;
    }
    // Points into the buffer's own list, so use it before the array of constant buffers changes.
    return &m_ConstantBuffers[constantBufferIndex].parameters;
}

void GpuProgramParameters::AddValueParam(const char* name, int index, int arraySize, int valueType, int dimension,
                                         int constantBufferIndex, ReferencedPropertyNames* names)
{
    // A plain value is one row with as many columns as its dimension: 1 sorts among the scalars, 4
    // among the vectors.
    const ValueParameter parameter = {NameId(name, names), index,
                                      arraySize,           valueType,
                                      1,                   static_cast<uint8_t>(dimension),
                                      0};
    if (dynamic_array<ValueParameter>* list = ValueListFor(constantBufferIndex, name))
        list->push_back(parameter);
}

void GpuProgramParameters::AddMatrixParam(const char* name, int index, int arraySize, int valueType, int rowCount,
                                          int columnCount, int constantBufferIndex, int flags,
                                          ReferencedPropertyNames* names)
{
    // Resolving the list first means a bad buffer index leaves the built-in slots and the name set
    // untouched, and makes the buffer access below stay in range.
    dynamic_array<ValueParameter>* list = ValueListFor(constantBufferIndex, name);
    if (list == nullptr)
        return;
    int slot = -1;
    if (FindBuiltinPerDrawMatrixParam(name, &slot))
    {
        BuiltinMatrixSlot& builtin = m_BuiltinMatrixSlots[slot];
        builtin.index = index;
        builtin.rowCount = static_cast<uint16_t>(rowCount);
        builtin.columnCount = static_cast<uint16_t>(columnCount);
        builtin.rowsFlag = (flags & ValueParameter::kMatrixAsRows) != 0 ? 1 : 0;
        if (constantBufferIndex != -1)
        {
            const ConstantBuffer& buffer = m_ConstantBuffers[constantBufferIndex];
            // A buffer with name 5 and size 64 gives the key 0x00400005.
            builtin.bufferKey = static_cast<uint32_t>(buffer.name) | (static_cast<uint32_t>(buffer.size) << 16);
        }
        // Object-to-world and world-to-object are set per draw by the device, never from properties.
        if (slot <= 1)
            return;
    }
    // Built-in matrices from slot 2 upwards get here too, so they are held in their slot and also
    // listed as values.
    const ValueParameter parameter = {NameId(name, names),
                                      index,
                                      arraySize,
                                      valueType,
                                      static_cast<uint8_t>(rowCount),
                                      static_cast<uint8_t>(columnCount),
                                      static_cast<uint8_t>(flags)};
    list->push_back(parameter);
}

void GpuProgramParameters::AddMatrixParamDefault(const char* name, int index, int arraySize, int valueType,
                                                 int rowCount, int columnCount, int constantBufferIndex,
                                                 ReferencedPropertyNames* names)
{
    AddMatrixParam(name, index, arraySize, valueType, rowCount, columnCount, constantBufferIndex,
                   ValueParameter::kMatrix, names);
}

void GpuProgramParameters::AddTextureParam(const char* name, int index, int samplerIndex, int dimension,
                                           ReferencedPropertyNames* names)
{
    m_TextureParams.push_back(TextureParameter{NameId(name, names), index, samplerIndex, dimension});
}

void GpuProgramParameters::AddUAVParam(const char* name, int index, int originalIndex,
                                       ReferencedPropertyNames* names)
{
    m_UAVParams.push_back(UAVParameter{NameId(name, names), index, originalIndex});
}

void GpuProgramParameters::AddBufferParam(const char* name, int index, ReferencedPropertyNames* names,
                                          int counterBinding, int counterOffset)
{
    m_BufferParams.push_back(BufferParameter{NameId(name, names), index, counterBinding, counterOffset});
}

void GpuProgramParameters::Finalize()
{
    // A value added after this would be missing from the group counts and from the bound.
    uint32_t bound = FinalizeValueList(m_ValueParams, m_ScalarCount, m_VectorCount, m_MatrixCount);
    for (ConstantBuffer& buffer : m_ConstantBuffers)
        bound += FinalizeValueList(buffer.parameters, buffer.scalarCount, buffer.vectorCount, buffer.matrixCount);
    // A texture record takes 12 bytes and a sampler entry 8. PrepareValues writes 8 bytes for a
    // buffer, well within the 20 reserved. The final 12 bytes are the texture count, the buffer
    // end mark and the sampler count.
    bound += 12 * static_cast<uint32_t>(m_TextureParams.size()) + 20 * static_cast<uint32_t>(m_BufferParams.size()) +
             8 * static_cast<uint32_t>(m_Samplers.size()) + 12;
    m_ValuesSizeBound = bound;
}
