#include "Runtime/Shaders/Serialized/SerializedSubProgram.h"

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Shaders/ShaderLab/ShaderErrors.h"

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

SerializedSubProgram::SerializedSubProgram()
{
    m_VectorParams.reserve(8);
    m_MatrixParams.reserve(4);
    m_TextureParams.reserve(4);
}

void SerializedSubProgram::ClearKeepingStorage()
{
    m_BlobIndex = kNoBlobEntry;
    m_Channels.m_Channels.clear();
    m_Channels.m_SourceMap = 0;
    m_KeywordIndices.clear();
    m_ShaderHardwareTier = 3;
    m_GpuProgramType = 0;
    m_VectorParams.clear();
    m_MatrixParams.clear();
    m_TextureParams.clear();
    m_BufferParams.clear();
    m_ConstantBuffers.clear();
    m_ConstantBufferBindings.clear();
    m_UAVParams.clear();
    m_Samplers.clear();
    m_Code.clear();
    m_KeywordSet.Reset();
}

const char* SerializedSubProgram::AddConstantBuffer(const core::string& name, int32_t size)
{
    ConstantBuffer& buffer = *m_ConstantBuffers.emplace_back();
    buffer.m_Name = name;
    buffer.m_Size = size;
    return buffer.m_Name.c_str();
}

const char* SerializedSubProgram::AddConstantBufferBinding(const core::string& name, int32_t index)
{
    BufferBinding& binding = *m_ConstantBufferBindings.emplace_back();
    binding.m_Name = name;
    binding.m_Index = index;
    return binding.m_Name.c_str();
}

const char* SerializedSubProgram::AddVectorParam(const core::string& name, int32_t index, int32_t arraySize,
                                                 int32_t type, int32_t dimension)
{
    dynamic_array<VectorParameter>& list =
        m_ConstantBuffers.empty() ? m_VectorParams : m_ConstantBuffers.back().m_VectorParams;
    VectorParameter& parameter = *list.emplace_back();
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_Type = type;
    parameter.m_Dim = dimension;
    return parameter.m_Name.c_str();
}

const char* SerializedSubProgram::AddMatrixParam(const core::string& name, int32_t index, int32_t arraySize,
                                                 int32_t type, int32_t rowCount)
{
    dynamic_array<MatrixParameter>& list =
        m_ConstantBuffers.empty() ? m_MatrixParams : m_ConstantBuffers.back().m_MatrixParams;
    MatrixParameter& parameter = *list.emplace_back();
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_Type = type;
    parameter.m_RowCount = rowCount;
    return parameter.m_Name.c_str();
}

const char* SerializedSubProgram::AddTextureParam(const core::string& name, int32_t index,
                                                  int32_t samplerIndex, int32_t dimension)
{
    TextureParameter& parameter = *m_TextureParams.emplace_back();
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_SamplerIndex = samplerIndex;
    parameter.m_Dim = dimension;
    return parameter.m_Name.c_str();
}

const char* SerializedSubProgram::AddRandomWriteParam(const core::string& name, int32_t index,
                                                      int32_t originalIndex)
{
    UAVParameter& parameter = *m_UAVParams.emplace_back();
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_OriginalIndex = originalIndex;
    return parameter.m_Name.c_str();
}

const char* SerializedSubProgram::AddBufferParam(const core::string& name, int32_t index)
{
    BufferBinding& binding = *m_BufferParams.emplace_back();
    binding.m_Name = name;
    binding.m_Index = index;
    return binding.m_Name.c_str();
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
