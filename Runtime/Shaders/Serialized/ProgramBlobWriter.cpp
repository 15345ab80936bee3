/*
 * Writes program blobs in the layout that the ProgramBlob readers parse. WriteProgramBlobEntry
 * turns one sub-program into an entry, appending words and padded bytes through EntryBuilder;
 * WriteProgramBlob then joins finished entries behind an offset table. Entries carry no field
 * tags, so a change in the order or number of words here needs the same change in the reader.
 * Padding and offsets count from the start of the output array, so both functions rely on it being
 * empty at first.
 */
#include "Runtime/Shaders/Serialized/ProgramBlobWriter.h"

#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/Shaders/Serialized/ProgramBlob.h"
#include "Runtime/Shaders/Serialized/SerializedSubProgram.h"

#include <cstring>

namespace ProgramBlob
{
namespace
{
using VectorParameter = SerializedSubProgram::VectorParameter;
using MatrixParameter = SerializedSubProgram::MatrixParameter;
using TextureParameter = SerializedSubProgram::TextureParameter;
using BufferBinding = SerializedSubProgram::BufferBinding;
using ConstantBuffer = SerializedSubProgram::ConstantBuffer;
using UAVParameter = SerializedSubProgram::UAVParameter;
using SamplerParameter = SerializedSubProgram::SamplerParameter;

// Vectors and matrices share one count and one six-word form; the fourth word tells them apart. A
// vector is stored as 1 row of m_Dim columns, so type 0, dimension 3, array size 0, index 16
// becomes 0, 1, 3, 0, 0, 16.
void WriteMembers(EntryBuilder& builder, const dynamic_array<VectorParameter>& vectors,
                  const dynamic_array<MatrixParameter>& matrices)
{
    builder.Word(static_cast<uint32_t>(vectors.size() + matrices.size()));
    for (const VectorParameter& vector : vectors)
    {
        builder.String(vector.m_Name);
        for (int32_t value : {vector.m_Type, 1, vector.m_Dim, 0, vector.m_ArraySize, vector.m_Index})
            builder.Word(static_cast<uint32_t>(value));
    }
    for (const MatrixParameter& matrix : matrices)
    {
        builder.String(matrix.m_Name);
        for (int32_t value : {matrix.m_Type, matrix.m_RowCount, 4, 1, matrix.m_ArraySize, matrix.m_Index})
            builder.Word(static_cast<uint32_t>(value));
    }
}

void WriteBinding(EntryBuilder& builder, const core::string& name, uint32_t kind, int32_t index,
                  uint32_t extra)
{
    builder.String(name);
    builder.Word(kind);
    builder.Word(static_cast<uint32_t>(index));
    builder.Word(extra);
}
} // namespace

void EntryBuilder::Word(uint32_t value)
{
    // Stores the word in the machine's own byte order, matching the plain copy in ReadWord.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    m_Out.insert(m_Out.end(), bytes, bytes + sizeof(value));
}

void EntryBuilder::String(const char* text, size_t length)
{
    // The length is stored without padding; the reader works out the padded size itself.
    Word(static_cast<uint32_t>(length));
    PaddedBytes(text, length);
}

void EntryBuilder::PaddedBytes(const void* bytes, size_t length)
{
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    m_Out.insert(m_Out.end(), begin, begin + length);
    // Tests the size of the whole output, which equals padding this piece as long as it began at a
    // multiple of 4. Five bytes then get three zeros, and an empty piece gets none.
    while (m_Out.size() % 4 != 0)
        m_Out.push_back(0);
}

void WriteProgramBlobEntry(const SerializedSubProgram& program, dynamic_array<uint8_t>& out)
{
    EntryBuilder builder(out);
    builder.Word(kEntryMagic);
    builder.Word(static_cast<uint32_t>(program.m_GpuProgramType));
    // Fills the four words the reader skips after the magic and the type.
    for (int i = 0; i < 4; ++i)
        builder.Word(0);

    uint32_t keywordCount = 0;
    // The count precedes the names, so the set is walked twice with the same test.
    for (int index = 0; index < 256; ++index)
        keywordCount += program.m_KeywordSet.IsEnabled(index) ? 1 : 0;
    builder.Word(keywordCount);
    for (int index = 0; index < 256; ++index)
    {
        if (!program.m_KeywordSet.IsEnabled(index))
            continue;
        const char* name = ShaderKeywords::GetName(index);
        // An index without a name still writes a string, of length 0, so the number of strings
        // matches the count.
        builder.String(name != nullptr ? name : "", name != nullptr ? std::strlen(name) : 0);
    }

    builder.Word(static_cast<uint32_t>(program.m_Code.size()));
    builder.PaddedBytes(program.m_Code.data(), program.m_Code.size());

    builder.Word(static_cast<uint32_t>(program.m_Channels.m_SourceMap));
    builder.Word(static_cast<uint32_t>(program.m_Channels.m_Channels.size()));
    for (const ShaderBindChannel& channel : program.m_Channels.m_Channels)
    {
        builder.Word(static_cast<uint32_t>(channel.source));
        builder.Word(static_cast<uint32_t>(channel.target));
    }

    // The parameters outside constant buffers form block 0, hence the extra 1: two constant
    // buffers give a count of 3.
    builder.Word(static_cast<uint32_t>(1 + program.m_ConstantBuffers.size()));
    builder.String("$Globals", 8);
    builder.Word(0);
    WriteMembers(builder, program.m_VectorParams, program.m_MatrixParams);
    for (const ConstantBuffer& buffer : program.m_ConstantBuffers)
    {
        builder.String(buffer.m_Name);
        builder.Word(static_cast<uint32_t>(buffer.m_Size));
        WriteMembers(builder, buffer.m_VectorParams, buffer.m_MatrixParams);
    }

    // Must cover exactly the lists written below, because the reader takes this many bindings and
    // no more.
    builder.Word(static_cast<uint32_t>(
        program.m_TextureParams.size() + program.m_ConstantBufferBindings.size() +
        program.m_BufferParams.size() + program.m_UAVParams.size() + program.m_Samplers.size()));
    for (const TextureParameter& texture : program.m_TextureParams)
    {
        // No sampler becomes 24 set bits, which the reader turns back into -1. Sampler 3 with
        // dimension 2 packs to 0x302; the mask keeps the dimension out of the sampler's bits.
        const uint32_t sampler =
            texture.m_SamplerIndex < 0 ? 0xFFFFFFu : static_cast<uint32_t>(texture.m_SamplerIndex);
        WriteBinding(builder, texture.m_Name, 0, texture.m_Index,
                     (sampler << 8) | (static_cast<uint32_t>(texture.m_Dim) & 0xFF));
    }
    for (const BufferBinding& binding : program.m_ConstantBufferBindings)
        WriteBinding(builder, binding.m_Name, 1, binding.m_Index, 0);
    for (const BufferBinding& binding : program.m_BufferParams)
        WriteBinding(builder, binding.m_Name, 2, binding.m_Index, 0);
    for (const UAVParameter& parameter : program.m_UAVParams)
        WriteBinding(builder, parameter.m_Name, 3, parameter.m_Index,
                     static_cast<uint32_t>(parameter.m_OriginalIndex));
    for (const SamplerParameter& sampler : program.m_Samplers)
        WriteBinding(builder, core::string(), 4, sampler.bindPoint, sampler.sampler);
}

void WriteProgramBlob(const dynamic_array<uint8_t>* entries, size_t count, dynamic_array<uint8_t>& out)
{
    EntryBuilder builder(out);
    builder.Word(static_cast<uint32_t>(count));
    // The first entry starts right after the table. Entries of 40 and 24 bytes have a table of 4 +
    // 16 = 20 bytes, so their offsets are 20 and 60.
    uint32_t offset = static_cast<uint32_t>(4 + 8 * count);
    for (size_t i = 0; i < count; ++i)
    {
        builder.Word(offset);
        builder.Word(static_cast<uint32_t>(entries[i].size()));
        offset += static_cast<uint32_t>(entries[i].size());
    }
    // The entries follow in table order without gaps, as the offsets assume.
    for (size_t i = 0; i < count; ++i)
        out.insert(out.end(), entries[i].begin(), entries[i].end());
}
} // namespace ProgramBlob
