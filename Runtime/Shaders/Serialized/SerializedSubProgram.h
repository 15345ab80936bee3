#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>
#include <cstring>

namespace ShaderLab
{
class ShaderErrors;
}

// A field held wider in memory than stored ("SInt8" codes kept as int32): reading takes the stored value
// sign-extended, writing stores the low bits.
template <typename Stored, class TransferFunction, typename Held>
void TransferNarrowed(TransferFunction& transfer, Held& value, const char* name)
{
    Stored stored = static_cast<Stored>(value);
    transfer.Transfer(stored, name);
    if (transfer.IsReading() && transfer.DidReadLastField())
        value = static_cast<Held>(stored);
}

struct ShaderBindChannel
{
    DECLARE_SERIALIZE_TYPE("ShaderBindChannel")
    static constexpr uint64_t kMinStreamedSize = 2;
    int32_t source = -1;
    int32_t target = -1;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferNarrowed<int8_t>(transfer, source, "source");
        TransferNarrowed<int8_t>(transfer, target, "target");
    }
};

struct ParserBindChannels
{
    DECLARE_SERIALIZE_TYPE("ParserBindChannels")
    static constexpr uint64_t kMinStreamedSize = 8;
    dynamic_array<ShaderBindChannel> m_Channels{kMemShader};
    int32_t m_SourceMap = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Channels);
        transfer.Align();
        transfer.Align();
        TRANSFER(m_SourceMap);
    }
};

// One compiled variant of one program stage: its keywords, tier, program type, code and parameter
// layout. m_BlobIndex names its entry in the shader's program blob when the code lives there.
struct SerializedSubProgram
{
    DECLARE_SERIALIZE_TYPE("SerializedSubProgram")
    static constexpr uint64_t kMinStreamedSize = 52;
    static constexpr uint32_t kNoBlobEntry = 0xFFFFFFFFu;

    // Parameter records. m_NameIndex points into the pass's name table in the stored form; the name
    // itself is filled when the pass is read, or directly by the blob reader.
    struct VectorParameter
    {
        DECLARE_SERIALIZE_TYPE("VectorParameter")
        static constexpr uint64_t kMinStreamedSize = 16;
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_ArraySize = 0;
        int32_t m_Type = 0;
        int32_t m_Dim = 0;

        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_NameIndex);
            TRANSFER(m_Index);
            TRANSFER(m_ArraySize);
            TransferNarrowed<int8_t>(transfer, m_Type, "m_Type");
            TransferNarrowed<int8_t>(transfer, m_Dim, "m_Dim");
            transfer.Align();
        }
    };

    struct MatrixParameter
    {
        DECLARE_SERIALIZE_TYPE("MatrixParameter")
        static constexpr uint64_t kMinStreamedSize = 16;
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_ArraySize = 0;
        int32_t m_Type = 0;
        int32_t m_RowCount = 0;

        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_NameIndex);
            TRANSFER(m_Index);
            TRANSFER(m_ArraySize);
            TransferNarrowed<int8_t>(transfer, m_Type, "m_Type");
            TransferNarrowed<int8_t>(transfer, m_RowCount, "m_RowCount");
            transfer.Align();
        }
    };

    struct TextureParameter
    {
        DECLARE_SERIALIZE_TYPE("TextureParameter")
        static constexpr uint64_t kMinStreamedSize = 16;
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_SamplerIndex = 0;
        int32_t m_Dim = 0;

        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_NameIndex);
            TRANSFER(m_Index);
            TRANSFER(m_SamplerIndex);
            TransferNarrowed<int8_t>(transfer, m_Dim, "m_Dim");
            transfer.Align();
        }
    };

    struct BufferBinding
    {
        DECLARE_SERIALIZE_TYPE("BufferBinding")
        static constexpr uint64_t kMinStreamedSize = 8;
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;

        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_NameIndex);
            TRANSFER(m_Index);
        }
    };

    struct ConstantBuffer
    {
        DECLARE_SERIALIZE_TYPE("ConstantBuffer")
        static constexpr uint64_t kMinStreamedSize = 16;
        core::string m_Name;
        int32_t m_NameIndex = -1;
        dynamic_array<MatrixParameter> m_MatrixParams{kMemShader};
        dynamic_array<VectorParameter> m_VectorParams{kMemShader};
        int32_t m_Size = 0;

        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_NameIndex);
            TRANSFER(m_MatrixParams);
            transfer.Align();
            TRANSFER(m_VectorParams);
            transfer.Align();
            TRANSFER(m_Size);
        }
    };

    struct UAVParameter
    {
        DECLARE_SERIALIZE_TYPE("UAVParameter")
        static constexpr uint64_t kMinStreamedSize = 12;
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_OriginalIndex = 0;

        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_NameIndex);
            TRANSFER(m_Index);
            TRANSFER(m_OriginalIndex);
        }
    };

    struct SamplerParameter
    {
        DECLARE_SERIALIZE_TYPE("SamplerParameter")
        static constexpr uint64_t kMinStreamedSize = 8;
        uint32_t sampler = 0;
        int32_t bindPoint = 0;

        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(sampler);
            TRANSFER(bindPoint);
        }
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

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_BlobIndex);
        TRANSFER(m_Channels);
        TRANSFER(m_KeywordIndices);
        transfer.Align();
        TransferNarrowed<int8_t>(transfer, m_ShaderHardwareTier, "m_ShaderHardwareTier");
        TransferNarrowed<int8_t>(transfer, m_GpuProgramType, "m_GpuProgramType");
        transfer.Align();
        TRANSFER(m_VectorParams);
        transfer.Align();
        TRANSFER(m_MatrixParams);
        transfer.Align();
        TRANSFER(m_TextureParams);
        transfer.Align();
        TRANSFER(m_BufferParams);
        transfer.Align();
        TRANSFER(m_ConstantBuffers);
        transfer.Align();
        TRANSFER(m_ConstantBufferBindings);
        transfer.Align();
        TRANSFER(m_UAVParams);
        transfer.Align();
        TRANSFER(m_Samplers);
        transfer.Align();
    }

    // Filling a kept record again, as a reader does entry after entry: BeginRefill puts every field back
    // to a new record's value, the builders then overwrite the parameter lists from the front (each
    // element and name keeps its storage) and EndRefill drops what the new contents did not reach.
    // Between the two the lists may still hold old elements past the ones filled.
    void BeginRefill();
    void EndRefill();

    // A name given to the builders: characters that need not be terminated, so the blob reader can hand
    // over its bytes in place and each name is copied once, into its record.
    struct NameChars
    {
        NameChars(const char* text) : chars(text), length(std::strlen(text)) {}
        NameChars(const core::string& text) : chars(text.data()), length(text.size()) {}
        NameChars(const char* text, size_t size) : chars(text), length(size) {}
        const char* chars;
        size_t length;
    };

    // Builders used by the blob reader; each returns the stored name's characters.
    const char* AddConstantBuffer(NameChars name, int32_t size);
    const char* AddConstantBufferBinding(NameChars name, int32_t index);
    // To the last constant buffer's list, or the global list while there is none.
    const char* AddVectorParam(NameChars name, int32_t index, int32_t arraySize, int32_t type,
                               int32_t dimension);
    const char* AddMatrixParam(NameChars name, int32_t index, int32_t arraySize, int32_t type,
                               int32_t rowCount);
    const char* AddTextureParam(NameChars name, int32_t index, int32_t samplerIndex, int32_t dimension);
    const char* AddRandomWriteParam(NameChars name, int32_t index, int32_t originalIndex);
    const char* AddBufferParam(NameChars name, int32_t index);
    void AddSampler(uint32_t sampler, int32_t bindPoint);
    // With validate, pairs no vertex input can take are refused into the error list ("Invalid channel
    // binding (%d to %d)"). A target of -1 only marks the source as used.
    void AddChannelBinding(int32_t source, int32_t target, bool validate, ShaderLab::ShaderErrors* errors);

private:
    // How far each list is filled during a refill; unused otherwise (the builders append).
    struct RefillCounts
    {
        bool active = false;
        uint32_t vector = 0;
        uint32_t matrix = 0;
        uint32_t texture = 0;
        uint32_t buffer = 0;
        uint32_t constantBuffer = 0;
        uint32_t constantBufferBinding = 0;
        uint32_t randomWrite = 0;
        // The lists of the last constant buffer.
        uint32_t bufferVector = 0;
        uint32_t bufferMatrix = 0;
    };

    template <class List>
    typename List::value_type& NextSlot(List& list, uint32_t& filled);
    // Where the parameters go: the last constant buffer filled, or none.
    ConstantBuffer* LastConstantBuffer();
    void TrimLastConstantBuffer();

    RefillCounts m_Refill;
};
