#include "Runtime/Shaders/Serialized/SerializedSubProgram.h"

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Shaders/ShaderLab/ShaderErrors.h"

#include <utility>

namespace
{
enum
{
    kFirstVertexInputTarget = 12,
    kLastVertexInputTarget = 27,
};

bool IsValidChannelBinding(int32_t source, int32_t target)
{
    if (source == 0 && target == 0)
        return true;
    if (target == -1)
        return true;
    if (target >= kFirstVertexInputTarget && target <= kLastVertexInputTarget)
        return true;
    if ((source == 1 && target == 2) || (source == 2 && target == 1))
        return true;
    return source >= 3 && source <= 7 && target >= 3 && target <= 11;
}
} // namespace

// Nothing is reserved: most records of a parsed form only name a blob entry and never hold parameters.
SerializedSubProgram::SerializedSubProgram() = default;

template <class List>
void SerializedSubProgram::KeepNamesAndClear(List& list)
{
    for (auto& parameter : list)
    {
        if (parameter.m_Name.owns_data())
            m_SpareNames.emplace_back(std::move(parameter.m_Name));
    }
    list.clear();
}

const char* SerializedSubProgram::StoreName(core::string& target, NameChars name)
{
    if (name.length > core::string::kInlineCapacity && !m_SpareNames.empty())
    {
        target = std::move(m_SpareNames.back());
        m_SpareNames.pop_back();
    }
    target.assign(name.chars, name.length);
    // Just assigned, so held privately and terminated.
    return static_cast<const core::string&>(target).data();
}

void SerializedSubProgram::ClearKeepingStorage()
{
    m_BlobIndex = kNoBlobEntry;
    m_Channels.m_Channels.clear();
    m_Channels.m_SourceMap = 0;
    m_KeywordIndices.clear();
    m_ShaderHardwareTier = 3;
    m_GpuProgramType = 0;
    KeepNamesAndClear(m_VectorParams);
    KeepNamesAndClear(m_MatrixParams);
    KeepNamesAndClear(m_TextureParams);
    KeepNamesAndClear(m_BufferParams);
    for (ConstantBuffer& buffer : m_ConstantBuffers)
    {
        buffer.m_NameIndex = -1;
        KeepNamesAndClear(buffer.m_MatrixParams);
        KeepNamesAndClear(buffer.m_VectorParams);
        buffer.m_Size = 0;
        m_SpareConstantBuffers.emplace_back(std::move(buffer));
    }
    m_ConstantBuffers.clear();
    KeepNamesAndClear(m_ConstantBufferBindings);
    KeepNamesAndClear(m_UAVParams);
    m_Samplers.clear();
    m_Code.clear();
    m_KeywordSet.Reset();
}

const char* SerializedSubProgram::AddConstantBuffer(NameChars name, int32_t size)
{
    ConstantBuffer* reused = nullptr;
    if (!m_SpareConstantBuffers.empty())
    {
        reused = m_ConstantBuffers.emplace_back(std::move(m_SpareConstantBuffers.back()));
        m_SpareConstantBuffers.pop_back();
    }
    ConstantBuffer& buffer = reused != nullptr ? *reused : *m_ConstantBuffers.emplace_back();
    const char* stored = StoreName(buffer.m_Name, name);
    buffer.m_Size = size;
    return stored;
}

const char* SerializedSubProgram::AddConstantBufferBinding(NameChars name, int32_t index)
{
    BufferBinding& binding = *m_ConstantBufferBindings.emplace_back();
    const char* stored = StoreName(binding.m_Name, name);
    binding.m_Index = index;
    return stored;
}

const char* SerializedSubProgram::AddVectorParam(NameChars name, int32_t index, int32_t arraySize,
                                                 int32_t type, int32_t dimension)
{
    dynamic_array<VectorParameter>& list =
        m_ConstantBuffers.empty() ? m_VectorParams : m_ConstantBuffers.back().m_VectorParams;
    VectorParameter& parameter = *list.emplace_back();
    const char* stored = StoreName(parameter.m_Name, name);
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_Type = type;
    parameter.m_Dim = dimension;
    return stored;
}

const char* SerializedSubProgram::AddMatrixParam(NameChars name, int32_t index, int32_t arraySize,
                                                 int32_t type, int32_t rowCount)
{
    dynamic_array<MatrixParameter>& list =
        m_ConstantBuffers.empty() ? m_MatrixParams : m_ConstantBuffers.back().m_MatrixParams;
    MatrixParameter& parameter = *list.emplace_back();
    const char* stored = StoreName(parameter.m_Name, name);
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_Type = type;
    parameter.m_RowCount = rowCount;
    return stored;
}

const char* SerializedSubProgram::AddTextureParam(NameChars name, int32_t index,
                                                  int32_t samplerIndex, int32_t dimension)
{
    TextureParameter& parameter = *m_TextureParams.emplace_back();
    const char* stored = StoreName(parameter.m_Name, name);
    parameter.m_Index = index;
    parameter.m_SamplerIndex = samplerIndex;
    parameter.m_Dim = dimension;
    return stored;
}

const char* SerializedSubProgram::AddRandomWriteParam(NameChars name, int32_t index,
                                                      int32_t originalIndex)
{
    UAVParameter& parameter = *m_UAVParams.emplace_back();
    const char* stored = StoreName(parameter.m_Name, name);
    parameter.m_Index = index;
    parameter.m_OriginalIndex = originalIndex;
    return stored;
}

const char* SerializedSubProgram::AddBufferParam(NameChars name, int32_t index)
{
    BufferBinding& binding = *m_BufferParams.emplace_back();
    const char* stored = StoreName(binding.m_Name, name);
    binding.m_Index = index;
    return stored;
}

void SerializedSubProgram::AddSampler(uint32_t sampler, int32_t bindPoint)
{
    m_Samplers.push_back(SamplerParameter{sampler, bindPoint});
}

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
    if (target == -1)
        return;
    for (ShaderBindChannel& channel : m_Channels.m_Channels)
    {
        if (channel.target == target)
        {
            channel.source = source;
            return;
        }
    }
    m_Channels.m_Channels.push_back(ShaderBindChannel{source, target});
}
