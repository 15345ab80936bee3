#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"

#include <cstdint>

namespace ShaderLab
{
class ShaderErrors;
}

struct ShaderBindChannel
{
    int32_t source = -1;
    int32_t target = -1;
};

struct ParserBindChannels
{
    dynamic_array<ShaderBindChannel> m_Channels{kMemShader};
    int32_t m_SourceMap = 0;
};

// One compiled variant of one program stage: its keywords, tier, program type, code and parameter
// layout. m_BlobIndex names its entry in the shader's program blob when the code lives there.
struct SerializedSubProgram
{
    static constexpr uint32_t kNoBlobEntry = 0xFFFFFFFFu;

    // Parameter records. m_NameIndex points into the pass's name table in the stored form; the name
    // itself is filled when the pass is read, or directly by the blob reader.
    struct VectorParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_ArraySize = 0;
        int32_t m_Type = 0;
        int32_t m_Dim = 0;
    };

    struct MatrixParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_ArraySize = 0;
        int32_t m_Type = 0;
        int32_t m_RowCount = 0;
    };

    struct TextureParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_SamplerIndex = 0;
        int32_t m_Dim = 0;
    };

    struct BufferBinding
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
    };

    struct ConstantBuffer
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        dynamic_array<MatrixParameter> m_MatrixParams{kMemShader};
        dynamic_array<VectorParameter> m_VectorParams{kMemShader};
        int32_t m_Size = 0;
    };

    struct UAVParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_OriginalIndex = 0;
    };

    struct SamplerParameter
    {
        uint32_t sampler = 0;
        int32_t bindPoint = 0;
    };

    SerializedSubProgram();

    uint32_t m_BlobIndex = kNoBlobEntry;
    ParserBindChannels m_Channels;
    dynamic_array<uint16_t> m_KeywordIndices{kMemShader};
    int32_t m_ShaderHardwareTier = 3;
    int32_t m_GpuProgramType = 0;
    dynamic_array<VectorParameter> m_VectorParams{kMemShader};
    dynamic_array<MatrixParameter> m_MatrixParams{kMemShader};
    dynamic_array<TextureParameter> m_TextureParams{kMemShader};
    dynamic_array<BufferBinding> m_BufferParams{kMemShader};
    dynamic_array<ConstantBuffer> m_ConstantBuffers{kMemShader};
    dynamic_array<BufferBinding> m_ConstantBufferBindings{kMemShader};
    dynamic_array<UAVParameter> m_UAVParams{kMemShader};
    dynamic_array<SamplerParameter> m_Samplers{kMemShader};

    // Never stored in the parsed form: code from a blob entry, keywords by global index.
    dynamic_array<uint8_t> m_Code{kMemShader};
    ShaderKeywordSet m_KeywordSet;

    // Builders used by the blob reader; each returns the stored name's characters.
    const char* AddConstantBuffer(const core::string& name, int32_t size);
    const char* AddConstantBufferBinding(const core::string& name, int32_t index);
    // To the last constant buffer's list, or the global list while there is none.
    const char* AddVectorParam(const core::string& name, int32_t index, int32_t arraySize, int32_t type,
                               int32_t dimension);
    const char* AddMatrixParam(const core::string& name, int32_t index, int32_t arraySize, int32_t type,
                               int32_t rowCount);
    const char* AddTextureParam(const core::string& name, int32_t index, int32_t samplerIndex,
                                int32_t dimension);
    const char* AddRandomWriteParam(const core::string& name, int32_t index, int32_t originalIndex);
    const char* AddBufferParam(const core::string& name, int32_t index);
    void AddSampler(uint32_t sampler, int32_t bindPoint);
    // With validate, pairs no vertex input can take are refused into the error list ("Invalid channel
    // binding (%d to %d)"). A target of -1 only marks the source as used.
    void AddChannelBinding(int32_t source, int32_t target, bool validate, ShaderLab::ShaderErrors* errors);
};
