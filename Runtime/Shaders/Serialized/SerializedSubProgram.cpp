/*
 * Fills the parameter lists of a sub-program through Add calls, either by appending or, between
 * BeginRefill and EndRefill, by overwriting the elements of an earlier fill. During a refill
 * m_Refill counts how many elements of each named list are current; whatever lies beyond is old
 * and is cut off by EndRefill. Vector and matrix parameters go to the constant buffer added last,
 * so global ones have to be added before the first buffer.
 */
#include "Runtime/Shaders/Serialized/SerializedSubProgram.h"

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Shaders/ShaderLab/ShaderErrors.h"

#include <utility>

namespace
{
// Both ends are included, which makes 16 vertex input targets.
enum
{
    kFirstVertexInputTarget = 12,
    kLastVertexInputTarget = 27,
};

// Tells whether a source may feed a target. Targets 12 to 27 and -1 take any source; below them
// the pairs are restricted: 3 to 11 passes, while 0 to 3 and 1 to 1 do not.
bool IsValidChannelBinding(int32_t source, int32_t target)
{
    if (source == 0 && target == 0)
        return true;
    if (target == -1)
        return true;
    if (target >= kFirstVertexInputTarget && target <= kLastVertexInputTarget)
        return true;
    // Sources 1 and 2 are accepted crosswise only: 1 to 2 and 2 to 1.
    if ((source == 1 && target == 2) || (source == 2 && target == 1))
        return true;
    return source >= 3 && source <= 7 && target >= 3 && target <= 11;
}

// Only ever shrinks: a list that was filled to its end or grew during the refill has a count equal
// to its size.
template <class List>
void TrimRefilledList(List& list, uint32_t filled)
{
    if (filled < list.size())
        list.resize_initialized(filled);
}
} // namespace

// Nothing is reserved: most records of a parsed form only name a blob entry and never hold parameters.
SerializedSubProgram::SerializedSubProgram() = default;

// Returns the element to fill next. With three old elements the first three calls of a refill
// reuse them and the fourth appends, raising count and size to 4 together. A reused element still
// has its old contents, and outside a refill the counter is left alone.
template <class List>
typename List::value_type& SerializedSubProgram::NextSlot(List& list, uint32_t& filled)
{
    if (m_Refill.active)
    {
        if (filled < list.size())
            return list[filled++];
        ++filled;
    }
    return *list.emplace_back();
}

// Both only used here, on every parameter a reader stores.
inline SerializedSubProgram::ConstantBuffer* SerializedSubProgram::LastConstantBuffer()
{
    // During a refill the list size includes old buffers: with three left over and one refilled,
    // the last one is element 0, not element 2.
    const size_t count = m_Refill.active ? m_Refill.constantBuffer : m_ConstantBuffers.size();
    return count != 0 ? &m_ConstantBuffers[count - 1] : nullptr;
}

// The two inner counters describe the current buffer only, so its leftovers must go before the
// counters are used for another one. Without a buffer, or outside a refill, the count is 0 and
// nothing happens.
inline void SerializedSubProgram::TrimLastConstantBuffer()
{
    if (m_Refill.constantBuffer == 0)
        return;
    ConstantBuffer& last = m_ConstantBuffers[m_Refill.constantBuffer - 1];
    TrimRefilledList(last.m_VectorParams, m_Refill.bufferVector);
    TrimRefilledList(last.m_MatrixParams, m_Refill.bufferMatrix);
}

// Clears the scalars and the lists that are simply pushed to, but keeps the named lists with their
// elements for reuse. Until EndRefill the sizes of those lists can include old entries and must
// not be relied on.
void SerializedSubProgram::BeginRefill()
{
    m_BlobIndex = kNoBlobEntry;
    m_Channels.m_Channels.clear();
    // AddChannelBinding only ever adds bits to this mask, so it has to start from 0.
    m_Channels.m_SourceMap = 0;
    m_KeywordIndices.clear();
    m_ShaderHardwareTier = 3;
    m_GpuProgramType = 0;
    m_Samplers.clear();
    m_Code.clear();
    m_KeywordSet.Reset();
    m_Refill = RefillCounts();
    m_Refill.active = true;
}

void SerializedSubProgram::EndRefill()
{
    if (!m_Refill.active)
        return;
    // Needs the refill counters and the buffer they point to, so it runs before the counters are
    // reset.
    TrimLastConstantBuffer();
    TrimRefilledList(m_VectorParams, m_Refill.vector);
    TrimRefilledList(m_MatrixParams, m_Refill.matrix);
    TrimRefilledList(m_TextureParams, m_Refill.texture);
    TrimRefilledList(m_BufferParams, m_Refill.buffer);
    TrimRefilledList(m_ConstantBuffers, m_Refill.constantBuffer);
    TrimRefilledList(m_ConstantBufferBindings, m_Refill.constantBufferBinding);
    TrimRefilledList(m_UAVParams, m_Refill.randomWrite);
    // Also turns the refill off, so later Add calls append again.
    m_Refill = RefillCounts();
}

// Each builder sets every field of its element: during a refill the element may be an old one. A name
// just assigned is held privately and terminated, so its characters are handed back as they are.
const char* SerializedSubProgram::AddConstantBuffer(NameChars name, int32_t size)
{
    // Closes the previous buffer before the next one starts: if it held five old vectors and
    // received two, it is cut to two, and counting restarts at 0 for the new buffer.
    if (m_Refill.active)
    {
        TrimLastConstantBuffer();
        m_Refill.bufferVector = 0;
        m_Refill.bufferMatrix = 0;
    }
    ConstantBuffer& buffer = NextSlot(m_ConstantBuffers, m_Refill.constantBuffer);
    buffer.m_Name.assign(name.chars, name.length);
    // Marks the name as given directly, so that resolving the name table does not replace it.
    buffer.m_NameIndex = -1;
    buffer.m_Size = size;
    // The characters belong to the element, so the pointer should not be kept beyond further
    // changes to the list.
    return static_cast<const core::string&>(buffer.m_Name).data();
}

const char* SerializedSubProgram::AddConstantBufferBinding(NameChars name, int32_t index)
{
    BufferBinding& binding = NextSlot(m_ConstantBufferBindings, m_Refill.constantBufferBinding);
    binding.m_Name.assign(name.chars, name.length);
    binding.m_NameIndex = -1;
    binding.m_Index = index;
    return static_cast<const core::string&>(binding.m_Name).data();
}

const char* SerializedSubProgram::AddVectorParam(NameChars name, int32_t index, int32_t arraySize,
                                                 int32_t type, int32_t dimension)
{
    ConstantBuffer* buffer = LastConstantBuffer();
    // Chooses the list and its counter together: the current buffer's vectors with bufferVector,
    // or the global ones with vector. Mixing the pairs would trim the wrong list.
    VectorParameter& parameter = buffer != nullptr ? NextSlot(buffer->m_VectorParams, m_Refill.bufferVector)
                                                   : NextSlot(m_VectorParams, m_Refill.vector);
    parameter.m_Name.assign(name.chars, name.length);
    parameter.m_NameIndex = -1;
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_Type = type;
    parameter.m_Dim = dimension;
    return static_cast<const core::string&>(parameter.m_Name).data();
}

const char* SerializedSubProgram::AddMatrixParam(NameChars name, int32_t index, int32_t arraySize,
                                                 int32_t type, int32_t rowCount)
{
    // Same routing as for vectors, with the matrix lists and counters.
    ConstantBuffer* buffer = LastConstantBuffer();
    MatrixParameter& parameter = buffer != nullptr ? NextSlot(buffer->m_MatrixParams, m_Refill.bufferMatrix)
                                                   : NextSlot(m_MatrixParams, m_Refill.matrix);
    parameter.m_Name.assign(name.chars, name.length);
    parameter.m_NameIndex = -1;
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_Type = type;
    parameter.m_RowCount = rowCount;
    return static_cast<const core::string&>(parameter.m_Name).data();
}

const char* SerializedSubProgram::AddTextureParam(NameChars name, int32_t index,
                                                  int32_t samplerIndex, int32_t dimension)
{
    TextureParameter& parameter = NextSlot(m_TextureParams, m_Refill.texture);
    parameter.m_Name.assign(name.chars, name.length);
    parameter.m_NameIndex = -1;
    parameter.m_Index = index;
    parameter.m_SamplerIndex = samplerIndex;
    parameter.m_Dim = dimension;
    return static_cast<const core::string&>(parameter.m_Name).data();
}

const char* SerializedSubProgram::AddRandomWriteParam(NameChars name, int32_t index,
                                                      int32_t originalIndex)
{
    UAVParameter& parameter = NextSlot(m_UAVParams, m_Refill.randomWrite);
    parameter.m_Name.assign(name.chars, name.length);
    parameter.m_NameIndex = -1;
    parameter.m_Index = index;
    parameter.m_OriginalIndex = originalIndex;
    return static_cast<const core::string&>(parameter.m_Name).data();
}

const char* SerializedSubProgram::AddBufferParam(NameChars name, int32_t index)
{
    BufferBinding& binding = NextSlot(m_BufferParams, m_Refill.buffer);
    binding.m_Name.assign(name.chars, name.length);
    binding.m_NameIndex = -1;
    binding.m_Index = index;
    return static_cast<const core::string&>(binding.m_Name).data();
}

void SerializedSubProgram::AddSampler(uint32_t sampler, int32_t bindPoint)
{
    // Samplers have no name to reuse and BeginRefill empties the list, so a plain push serves both
    // modes.
    m_Samplers.push_back(SamplerParameter{sampler, bindPoint});
}

// Binds a source to a target, keeping at most one channel per target. With validate set, a
// rejected pair changes nothing and is reported only if errors is given.
void SerializedSubProgram::AddChannelBinding(int32_t source, int32_t target, bool validate,
                                             ShaderLab::ShaderErrors* errors)
{
    if (validate && !IsValidChannelBinding(source, target))
    {
        if (errors != nullptr)
            errors->AddError(Format("Invalid channel binding (%d to %d)", source, target), 0, false);
        return;
    }
    // The source mask has 32 bits; sources beyond them still bind but mark nothing.
    if (source >= 0 && source < 32)
        m_Channels.m_SourceMap |= 1 << source;
    // Target -1 only marks the source as used; no channel is stored for it.
    if (target == -1)
        return;
    for (ShaderBindChannel& channel : m_Channels.m_Channels)
    {
        if (channel.target == target)
        {
            // A later binding of the same target wins: 3 to 4 followed by 5 to 4 leaves one
            // channel, 5 to 4.
            channel.source = source;
            return;
        }
    }
    m_Channels.m_Channels.push_back(ShaderBindChannel{source, target});
}
