// Program blobs: the entry table, the entry parse with its builders, the blob writer, the platform
// choice and the decompression of a platform's run; and the default-texture descriptor.
#include "Runtime/Core/Compression/Lz4Compressor.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/Shaders/Serialized/ProgramBlob.h"
#include "Runtime/Shaders/Serialized/ProgramBlobWriter.h"
#include "Runtime/Shaders/Serialized/SerializedProperty.h"
#include "Runtime/Shaders/Serialized/SerializedSubProgram.h"
#include "Runtime/Shaders/Serialized/ShaderPlatform.h"
#include "Runtime/Shaders/ShaderLab/DefaultTextureDesc.h"
#include "Runtime/Shaders/ShaderLab/ShaderErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

using ProgramBlob::EntryBuilder;

namespace
{
// A record returned by ReadProgramBlobEntry belongs to the caller and is released with
// PLIMO_DELETE under kMemShader. The default deleter of unique_ptr would use plain delete, so the
// pointer type carries this one.
struct SubProgramDeleter
{
    void operator()(SerializedSubProgram* program) const { PLIMO_DELETE(program, kMemShader); }
};
using SubProgramPtr = std::unique_ptr<SerializedSubProgram, SubProgramDeleter>;

// The length is separate from the array so that a test can present a cut-off entry. A refused
// entry comes back as a null pointer.
SubProgramPtr Parse(const dynamic_array<uint8_t>& entry, size_t length)
{
    return SubProgramPtr(ProgramBlob::ReadProgramBlobEntry(entry.data(), entry.data() + length));
}
SubProgramPtr Parse(const dynamic_array<uint8_t>& entry)
{
    return Parse(entry, entry.size());
}

// magic, type, four skipped words
void Header(EntryBuilder& builder, uint32_t type)
{
    // Six words make 24 bytes, so the keyword count that follows starts at byte 24.
    for (uint32_t word : {ProgramBlob::kEntryMagic, type, 0u, 0u, 0u, 0u})
        builder.Word(word);
}

// A sub-program with something in every list the entry carries.
SerializedSubProgram FullProgram()
{
    SerializedSubProgram program;
    program.m_GpuProgramType = 4;
    program.m_KeywordSet.Enable(ShaderKeywords::GetOrCreate("BLOB_KEYWORD_ONE"));
    program.m_KeywordSet.Enable(ShaderKeywords::GetOrCreate("BLOB_KEYWORD_TWO"));
    const char code[] = "#version 300 es";
    // The text has 15 characters and the terminating zero is left out. 15 is not a multiple of
    // four, so the round trip also covers code that needs padding.
    program.m_Code.assign(reinterpret_cast<const uint8_t*>(code),
                          reinterpret_cast<const uint8_t*>(code) + 15);
    program.AddChannelBinding(0, 12, false, nullptr);
    program.AddChannelBinding(3, 15, false, nullptr);
    // Order matters from here on: the vector and matrix added before AddConstantBuffer are
    // globals, while the two added after it land in PlimoPerDraw.
    program.AddVectorParam("_Color", 0, 1, 0, 4);
    program.AddMatrixParam("plimo_MatrixVP", 16, 1, 0, 4);
    program.AddConstantBuffer("PlimoPerDraw", 136);
    program.AddVectorParam("_MainTex_ST", 128, 1, 0, 4);
    program.AddMatrixParam("plimo_ObjectToWorld", 0, 2, 0, 3);
    program.AddTextureParam("_MainTex", 0, 3, 2);
    program.AddTextureParam("_NoSampler", 1, -1, 4);
    program.AddConstantBufferBinding("PlimoPerDraw", 1);
    program.AddBufferParam("_Points", 2);
    program.AddRandomWriteParam("_Output", 5, 6);
    program.AddSampler(2, 7);
    return program;
}

// Writes the full record, parses the bytes and compares the lists one by one. The numbers expected
// below are those given to the builders in FullProgram, so a change there has to be repeated here.
TEST(ProgramBlobEntry, AWrittenEntryReadsBackWithEveryList)
{
    const SerializedSubProgram written = FullProgram();
    dynamic_array<uint8_t> entry(kMemShader);
    ProgramBlob::WriteProgramBlobEntry(written, entry);
    EXPECT_EQ(ProgramBlob::PeekProgramBlobEntryType(entry.data(), entry.data() + entry.size()), 4u);

    SubProgramPtr read = Parse(entry);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_GpuProgramType, 4);
    EXPECT_EQ(read->m_KeywordSet, written.m_KeywordSet);
    ASSERT_EQ(read->m_Code.size(), 15u);
    EXPECT_EQ(std::string(read->m_Code.begin(), read->m_Code.end()), "#version 300 es");
    ASSERT_EQ(read->m_Channels.m_Channels.size(), 2u);
    EXPECT_EQ(read->m_Channels.m_Channels[1].source, 3);
    EXPECT_EQ(read->m_Channels.m_Channels[1].target, 15);
    // Sources 0 and 3 are bound, so bits 0 and 3 are set: 1 + 8 = 0x9.
    EXPECT_EQ(read->m_Channels.m_SourceMap, 0x9);
    // The first block holds the globals whatever its name; the second is the first constant buffer.
    ASSERT_EQ(read->m_VectorParams.size(), 1u);
    EXPECT_EQ(read->m_VectorParams[0].m_Name, "_Color");
    EXPECT_EQ(read->m_VectorParams[0].m_Dim, 4);
    // The parse fills in the name and leaves the name index at -1.
    EXPECT_EQ(read->m_VectorParams[0].m_NameIndex, -1);
    ASSERT_EQ(read->m_MatrixParams.size(), 1u);
    EXPECT_EQ(read->m_MatrixParams[0].m_Index, 16);
    EXPECT_EQ(read->m_MatrixParams[0].m_RowCount, 4);
    ASSERT_EQ(read->m_ConstantBuffers.size(), 1u);
    const SerializedSubProgram::ConstantBuffer& buffer = read->m_ConstantBuffers[0];
    EXPECT_EQ(buffer.m_Name, "PlimoPerDraw");
    EXPECT_EQ(buffer.m_Size, 136);
    ASSERT_EQ(buffer.m_VectorParams.size(), 1u);
    EXPECT_EQ(buffer.m_VectorParams[0].m_Index, 128);
    ASSERT_EQ(buffer.m_MatrixParams.size(), 1u);
    EXPECT_EQ(buffer.m_MatrixParams[0].m_ArraySize, 2);
    EXPECT_EQ(buffer.m_MatrixParams[0].m_RowCount, 3);
    ASSERT_EQ(read->m_TextureParams.size(), 2u);
    EXPECT_EQ(read->m_TextureParams[0].m_SamplerIndex, 3);
    EXPECT_EQ(read->m_TextureParams[0].m_Dim, 2);
    // The missing sampler has to survive as a signed -1, although the entry packs it into one word
    // with the dimension.
    EXPECT_EQ(read->m_TextureParams[1].m_SamplerIndex, -1);
    EXPECT_EQ(read->m_TextureParams[1].m_Dim, 4);
    ASSERT_EQ(read->m_ConstantBufferBindings.size(), 1u);
    EXPECT_EQ(read->m_ConstantBufferBindings[0].m_Index, 1);
    ASSERT_EQ(read->m_BufferParams.size(), 1u);
    EXPECT_EQ(read->m_BufferParams[0].m_Name, "_Points");
    ASSERT_EQ(read->m_UAVParams.size(), 1u);
    // AddRandomWriteParam was given 5 and 6; the second number is the original index.
    EXPECT_EQ(read->m_UAVParams[0].m_OriginalIndex, 6);
    ASSERT_EQ(read->m_Samplers.size(), 1u);
    EXPECT_EQ(read->m_Samplers[0].sampler, 2u);
    EXPECT_EQ(read->m_Samplers[0].bindPoint, 7);

    // Every read must fit: any shorter run of the same bytes is refused.
    for (size_t length = 0; length < entry.size(); ++length)
        EXPECT_EQ(Parse(entry, length), nullptr) << length;
}

TEST(ProgramBlobEntry, TheSmallestEntryCarriesOnlyItsType)
{
    dynamic_array<uint8_t> entry(kMemShader);
    EntryBuilder builder(entry);
    Header(builder, 7);
    for (int i = 0; i < 6; ++i)
        builder.Word(0);
    // Six header words and six zero words, 12 x 4 = 48 bytes. The zeros are the keyword count,
    // code length, source map, channel count, block count and binding count.
    ASSERT_EQ(entry.size(), 48u);
    SubProgramPtr read = Parse(entry);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_GpuProgramType, 7);
    EXPECT_TRUE(read->m_Code.empty());
    EXPECT_EQ(read->m_KeywordSet, ShaderKeywordSet());
    EXPECT_EQ(read->m_Channels.m_SourceMap, 0);
    // The entry holds neither the blob index nor the hardware tier, so these are the values the
    // reader itself puts in a parsed record.
    EXPECT_EQ(read->m_BlobIndex, SerializedSubProgram::kNoBlobEntry);
    EXPECT_EQ(read->m_ShaderHardwareTier, 3);
}

// One record read into entry after entry holds each entry as a new record would, nothing of the last.
TEST(ProgramBlobEntry, AKeptRecordReadsEachEntryAfresh)
{
    dynamic_array<uint8_t> full(kMemShader);
    ProgramBlob::WriteProgramBlobEntry(FullProgram(), full);
    dynamic_array<uint8_t> smallest(kMemShader);
    EntryBuilder builder(smallest);
    Header(builder, 7);
    for (int i = 0; i < 6; ++i)
        builder.Word(0);

    SerializedSubProgram kept;
    // These two fields are not part of an entry. They start at values other than the expected
    // kNoBlobEntry and 3, so the checks below fail if the reader resets just the lists.
    kept.m_BlobIndex = 5;
    kept.m_ShaderHardwareTier = 1;
    ASSERT_TRUE(ProgramBlob::ReadProgramBlobEntry(full.data(), full.data() + full.size(), kept));
    // The smallest entry follows the full one on purpose: its lists are empty, so whatever the
    // reader failed to clear would still be there.
    ASSERT_TRUE(ProgramBlob::ReadProgramBlobEntry(smallest.data(), smallest.data() + smallest.size(), kept));
    EXPECT_EQ(kept.m_GpuProgramType, 7);
    EXPECT_TRUE(kept.m_Code.empty());
    EXPECT_EQ(kept.m_KeywordSet, ShaderKeywordSet());
    EXPECT_EQ(kept.m_Channels.m_SourceMap, 0);
    EXPECT_TRUE(kept.m_Channels.m_Channels.empty());
    EXPECT_EQ(kept.m_BlobIndex, SerializedSubProgram::kNoBlobEntry);
    EXPECT_EQ(kept.m_ShaderHardwareTier, 3);
    EXPECT_TRUE(kept.m_VectorParams.empty() && kept.m_MatrixParams.empty() && kept.m_TextureParams.empty());
    EXPECT_TRUE(kept.m_BufferParams.empty() && kept.m_ConstantBuffers.empty() &&
                kept.m_ConstantBufferBindings.empty() && kept.m_UAVParams.empty() && kept.m_Samplers.empty());

    // Read again, the full entry writes back byte for byte.
    ASSERT_TRUE(ProgramBlob::ReadProgramBlobEntry(full.data(), full.data() + full.size(), kept));
    dynamic_array<uint8_t> rewritten(kMemShader);
    ProgramBlob::WriteProgramBlobEntry(kept, rewritten);
    EXPECT_EQ(std::vector<uint8_t>(full.begin(), full.end()),
              std::vector<uint8_t>(rewritten.begin(), rewritten.end()));

    // A malformed entry reports failure; entries read afterwards are whole again.
    for (size_t cut : {size_t(20), full.size() / 2, full.size() - 4})
    {
        // The cuts fall inside the 24-byte header, in the middle, and one word before the end.
        // What a refused read leaves in the record is not checked, just that the next good read
        // replaces it completely.
        EXPECT_FALSE(ProgramBlob::ReadProgramBlobEntry(full.data(), full.data() + cut, kept)) << cut;
        ASSERT_TRUE(ProgramBlob::ReadProgramBlobEntry(full.data(), full.data() + full.size(), kept));
        // Emptied so that the comparison sees the bytes of this round alone.
        rewritten.clear();
        ProgramBlob::WriteProgramBlobEntry(kept, rewritten);
        EXPECT_EQ(std::vector<uint8_t>(full.begin(), full.end()),
                  std::vector<uint8_t>(rewritten.begin(), rewritten.end()))
            << cut;
    }
}

// A kept record hands the constant buffers and long names of one entry to the next: whatever order
// entries come in, each reads back exactly as written, with nothing of an earlier buffer or name left.
TEST(ProgramBlobEntry, AKeptRecordReusesBuffersAndNamesWithoutCarryOver)
{
    // The three records differ in what a reused one could leak. This one has two buffers, a global
    // matrix, a texture and a random-write parameter; the next has one buffer, a buffer parameter
    // and a binding; the last has nothing in its lists.
    SerializedSubProgram twoBuffers;
    twoBuffers.m_GpuProgramType = 4;
    twoBuffers.AddMatrixParam("plimo_GlobalMatrixWithALongName", 0, 1, 0, 4);
    twoBuffers.AddConstantBuffer("PlimoFirstLongBufferName", 96);
    twoBuffers.AddMatrixParam("plimo_ObjectToWorld", 0, 1, 0, 4);
    twoBuffers.AddVectorParam("_AVeryLongVectorName", 64, 2, 0, 4);
    twoBuffers.AddConstantBuffer("PlimoSecondLongBufferName", 32);
    twoBuffers.AddVectorParam("_Tint", 0, 1, 0, 4);
    twoBuffers.AddTextureParam("_TextureWithALongName", 0, 0, 2);
    twoBuffers.AddRandomWriteParam("_RandomWriteWithALongName", 1, 2);

    SerializedSubProgram oneBuffer;
    oneBuffer.m_GpuProgramType = 4;
    oneBuffer.AddConstantBuffer("Short", 16);
    // This buffer has a vector and no matrix, while the first buffer of twoBuffers has both.
    // Reusing that buffer must therefore drop plimo_ObjectToWorld. The longer vector name makes
    // the stored string grow here and shrink again when entry 0 returns.
    oneBuffer.AddVectorParam("_AMuchLongerVectorNameThanAnyBefore", 0, 1, 0, 3);
    oneBuffer.AddBufferParam("_BufferNamedAtLength", 3);
    oneBuffer.AddConstantBufferBinding("Short", 2);

    SerializedSubProgram none;
    none.m_GpuProgramType = 7;

    dynamic_array<uint8_t> entries[3] = {dynamic_array<uint8_t>(kMemShader), dynamic_array<uint8_t>(kMemShader),
                                         dynamic_array<uint8_t>(kMemShader)};
    ProgramBlob::WriteProgramBlobEntry(twoBuffers, entries[0]);
    ProgramBlob::WriteProgramBlobEntry(oneBuffer, entries[1]);
    ProgramBlob::WriteProgramBlobEntry(none, entries[2]);

    // Numbers are indices into entries. The orders go from two buffers to one and back, from one
    // to two and back, through the empty entry, and over the same entry twice in a row. Every
    // order starts with a new record.
    const std::vector<std::vector<int>> orders = {{0, 1, 0}, {1, 0, 1}, {0, 2, 1, 0}, {0, 0, 1, 1, 2, 0}};
    for (const std::vector<int>& order : orders)
    {
        SerializedSubProgram kept;
        for (size_t step = 0; step < order.size(); ++step)
        {
            const dynamic_array<uint8_t>& entry = entries[order[step]];
            ASSERT_TRUE(ProgramBlob::ReadProgramBlobEntry(entry.data(), entry.data() + entry.size(), kept));
            dynamic_array<uint8_t> rewritten(kMemShader);
            ProgramBlob::WriteProgramBlobEntry(kept, rewritten);
            // Writing the record out again compares the whole content in one step: a leftover
            // parameter, buffer or name character would change the bytes.
            EXPECT_EQ(std::vector<uint8_t>(entry.begin(), entry.end()),
                      std::vector<uint8_t>(rewritten.begin(), rewritten.end()))
                << "entry " << order[step] << " at step " << step;
        }
        if (order.back() == 0)
        {
            ASSERT_EQ(kept.m_ConstantBuffers.size(), 2u);
            // c_str compares up to the terminator. In the order 0, 1, 0 this string last held the
            // longer _AMuchLongerVectorNameThanAnyBefore, so a terminator left in the wrong place
            // would show its tail.
            EXPECT_STREQ(kept.m_ConstantBuffers[0].m_VectorParams[0].m_Name.c_str(), "_AVeryLongVectorName");
            EXPECT_STREQ(kept.m_ConstantBuffers[1].m_Name.c_str(), "PlimoSecondLongBufferName");
            // PlimoSecondLongBufferName was built with a vector alone, so a matrix here would have
            // come from another buffer.
            EXPECT_EQ(kept.m_ConstantBuffers[1].m_MatrixParams.size(), 0u);
        }
    }
}

TEST(ProgramBlobEntry, MagicAndLengthAreCheckedBeforeAnythingIsRead)
{
    dynamic_array<uint8_t> entry(kMemShader);
    EntryBuilder builder(entry);
    Header(builder, 5);
    for (int i = 0; i < 6; ++i)
        builder.Word(0);
    // Magic and type take four bytes each, so 8 bytes are enough to peek at the type and 7 are
    // not. A peek that is refused gives 0.
    EXPECT_EQ(ProgramBlob::PeekProgramBlobEntryType(entry.data(), entry.data() + 7), 0u);
    EXPECT_EQ(ProgramBlob::PeekProgramBlobEntryType(entry.data(), entry.data() + 8), 5u);
    EXPECT_EQ(Parse(entry, 7), nullptr);
    // Flips one bit of the magic. The entry still has its full length, so the two refusals below
    // come from the magic alone.
    entry[0] ^= 1;
    EXPECT_EQ(ProgramBlob::PeekProgramBlobEntryType(entry.data(), entry.data() + entry.size()), 0u);
    EXPECT_EQ(Parse(entry), nullptr);
}

// Builds an entry by hand, word by word, to reach forms that the builders and the writer would not
// produce, such as an unknown binding kind. The words must keep the order in which the reader
// takes them.
TEST(ProgramBlobEntry, CodePaddingChannelsAndUnknownBindings)
{
    dynamic_array<uint8_t> entry(kMemShader);
    EntryBuilder builder(entry);
    Header(builder, 4);
    builder.Word(0);
    // Five bytes of code are followed by padding. If the reader did not skip it, the source map
    // and everything after it would be read from the wrong place.
    builder.Word(5);
    builder.PaddedBytes("abcde", 5);
    builder.Word(0x100); // source map, OR-ed in after the pairs
    builder.Word(3);
    // Three source and target pairs: 1 to 14, 2 to 14, and 4 to -1.
    for (uint32_t word : {1u, 14u, 2u, 14u, 4u, 0xFFFFFFFFu})
        builder.Word(word);
    builder.Word(0);
    builder.Word(4);
    const struct
    {
        const char* name;
        // For kind 0, a texture, extra holds the dimension in its low byte and the signed sampler
        // index above it: 3 * 256 + 5 gives sampler 3 and dimension 5, and 0xFFFFFF02 gives
        // sampler -1 and dimension 2. For kind 4, a sampler, index is the bind point. Kind 9 is
        // unknown; its words must still be consumed, or _B after it would be misread.
        uint32_t kind, index, extra;
    } bindings[] = {
        {"_A", 0, 0, 0xFFFFFF02u}, {"_Skipped", 9, 1, 1}, {"_B", 0, 1, 3 * 256 + 5}, {"", 4, 7, 2}};
    for (const auto& binding : bindings)
    {
        builder.String(binding.name, std::strlen(binding.name));
        builder.Word(binding.kind);
        builder.Word(binding.index);
        builder.Word(binding.extra);
    }
    SubProgramPtr read = Parse(entry);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_Code.size(), 5u);
    // Two pairs with one target keep the later source; target -1 only marks its source.
    ASSERT_EQ(read->m_Channels.m_Channels.size(), 1u);
    EXPECT_EQ(read->m_Channels.m_Channels[0].source, 2);
    // 0x100 comes from the stored map and bits 1, 2 and 4 from the sources of the pairs, 0x116
    // together. Source 1 keeps its bit although source 2 took over its target.
    EXPECT_EQ(read->m_Channels.m_SourceMap, 0x100 | 0x2 | 0x4 | 0x10);
    ASSERT_EQ(read->m_TextureParams.size(), 2u);
    EXPECT_EQ(read->m_TextureParams[0].m_SamplerIndex, -1);
    EXPECT_EQ(read->m_TextureParams[0].m_Dim, 2);
    EXPECT_EQ(read->m_TextureParams[1].m_SamplerIndex, 3);
    EXPECT_EQ(read->m_TextureParams[1].m_Dim, 5);
    ASSERT_EQ(read->m_Samplers.size(), 1u);
    EXPECT_EQ(read->m_Samplers[0].bindPoint, 7);
}

TEST(ProgramBlobEntry, CountsFarBeyondTheEntryFailWithoutReserving)
{
    // Each round plants a huge value in one place and leaves the others at zero, so a refusal
    // points to that one check. The message prints the round.
    for (int item = 0; item < 4; ++item)
    {
        dynamic_array<uint8_t> entry(kMemShader);
        EntryBuilder builder(entry);
        Header(builder, 4);
        // keywords, code length, (source map, channels), blocks: one of them claims 4 billion.
        builder.Word(item == 0 ? 0xFFFFFFFFu : 0);
        // 0xFFFFFFF0 is a multiple of four, so rounding the length up to a whole word leaves it
        // huge instead of wrapping it to zero.
        builder.Word(item == 1 ? 0xFFFFFFF0u : 0);
        // The source map is a bit mask and not a count, so it stays zero in all rounds.
        builder.Word(0);
        builder.Word(item == 2 ? 0xFFFFFFFFu : 0);
        builder.Word(item == 3 ? 0xFFFFFFFFu : 0);
        builder.Word(0);
        EXPECT_EQ(Parse(entry), nullptr) << item;
    }
}

TEST(ProgramBlobTable, EntriesAreFoundOnlyWhereTheyFit)
{
    dynamic_array<uint8_t> entries[2] = {dynamic_array<uint8_t>(kMemShader),
                                         dynamic_array<uint8_t>(kMemShader)};
    ProgramBlob::WriteProgramBlobEntry(FullProgram(), entries[0]);
    // The second entry is a lone magic word, too short to parse. FindEntry still reports it as
    // found, because it checks where an entry lies and not what it holds.
    EntryBuilder(entries[1]).Word(ProgramBlob::kEntryMagic);
    dynamic_array<uint8_t> blob(kMemShader);
    ProgramBlob::WriteProgramBlob(entries, 2, blob);

    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    ASSERT_EQ(ProgramBlob::FindEntry(blob.data(), blob.size(), 0, &start, &end), ProgramBlob::kEntryFound);
    // The table is a count word and two words for each entry, 4 + 2 x 8 = 20 bytes, and the first
    // entry follows it directly.
    EXPECT_EQ(start, blob.data() + 20);
    EXPECT_EQ(static_cast<size_t>(end - start), entries[0].size());
    ASSERT_EQ(ProgramBlob::FindEntry(blob.data(), blob.size(), 1, &start, &end), ProgramBlob::kEntryFound);
    // The last entry ends exactly where the blob does, which is allowed; one byte more is refused
    // below.
    EXPECT_EQ(end, blob.data() + blob.size());

    // Returns a copy of the blob with one table word replaced. Byte 0 is the count, byte 4 the
    // offset of entry 0, byte 8 its length, and byte 12 the offset of entry 1.
    const auto patched = [&](size_t at, uint32_t value)
    {
        dynamic_array<uint8_t> copy(blob);
        std::memcpy(copy.data() + at, &value, 4);
        return copy;
    };
    // Missing means that the table has no such index, or that the blob is empty; damaged means
    // that the table or the entry does not fit in size bytes. The count 0x20000001 shows why the
    // sum needs more than 32 bits: 8 times it is 0x100000008, which would wrap to 8 and seem to
    // fit.
    const struct
    {
        dynamic_array<uint8_t> bytes;
        size_t size;
        uint32_t index;
        ProgramBlob::EntryLookup expected;
    } cases[] = {
        {dynamic_array<uint8_t>(kMemShader), 0, 0, ProgramBlob::kEntryMissing},
        {blob, 3, 0, ProgramBlob::kEntryDamaged},
        {blob, blob.size(), 2, ProgramBlob::kEntryMissing},
        {blob, blob.size(), 0xFFFFFFFFu, ProgramBlob::kEntryMissing},
        // A count whose table passes the end, even where 8 x count wraps in 32 bits.
        {patched(0, 0x20000001u), blob.size(), 0, ProgramBlob::kEntryDamaged},
        {patched(0, 1000), blob.size(), 0, ProgramBlob::kEntryDamaged},
        // Offset + length past the end, also where the sum wraps in 32 bits.
        {patched(8, static_cast<uint32_t>(blob.size() - 20 + 1)), blob.size(), 0, ProgramBlob::kEntryDamaged},
        {patched(4, 0xFFFFFFF0u), blob.size(), 0, ProgramBlob::kEntryDamaged},
        {patched(12, static_cast<uint32_t>(blob.size())), blob.size(), 1, ProgramBlob::kEntryDamaged},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramBlob::FindEntry(c.bytes.data(), c.size, c.index, &start, &end), c.expected)
            << &c - cases;
}

// Parameters added before the first AddConstantBuffer become globals, and later ones go to the
// buffer added last. Callers must therefore finish the globals, and then each buffer, before they
// start the next.
TEST(SerializedSubProgramBuilders, ParametersGoToTheLastConstantBuffer)
{
    SerializedSubProgram program;
    // The builder returns the parameter's name as a C string.
    EXPECT_STREQ(program.AddVectorParam("_Before", 0, 1, 0, 4), "_Before");
    program.AddConstantBuffer("First", 16);
    program.AddConstantBuffer("Second", 32);
    program.AddVectorParam("_After", 0, 1, 0, 2);
    program.AddMatrixParam("_AfterMatrix", 16, 1, 0, 4);
    ASSERT_EQ(program.m_VectorParams.size(), 1u);
    EXPECT_TRUE(program.m_ConstantBuffers[0].m_VectorParams.empty());
    ASSERT_EQ(program.m_ConstantBuffers[1].m_VectorParams.size(), 1u);
    EXPECT_EQ(program.m_ConstantBuffers[1].m_VectorParams[0].m_Dim, 2);
    EXPECT_EQ(program.m_ConstantBuffers[1].m_MatrixParams.size(), 1u);
    EXPECT_TRUE(program.m_MatrixParams.empty());
}

// The rows probe both sides of the limits: source 7 passes with target 3 where source 8 fails, and
// target 27 passes with source 5 where 28 fails. Sources 1 and 2 pass with targets 2 and 1, while
// 1 to 3 and 2 to 2 are refused.
TEST(SerializedSubProgramBuilders, ValidatedChannelBindings)
{
    const struct
    {
        int source, target;
        bool valid;
    } cases[] = {{0, 0, true},  {3, 11, true}, {3, 12, true}, {5, 27, true}, {5, 28, false},
                 {1, 2, true},  {2, 1, true},  {1, 3, false}, {8, 3, false}, {7, 3, true},
                 {4, -1, true}, {2, 2, false}, {3, 2, false}};
    for (const auto& c : cases)
    {
        // A new record and a new error list for each row, so that no earlier binding or message
        // affects the result.
        SerializedSubProgram program;
        ShaderLab::ShaderErrors errors;
        program.AddChannelBinding(c.source, c.target, true, &errors);
        EXPECT_EQ(errors.HasErrorsOrWarnings(), !c.valid) << c.source << " to " << c.target;
        // A refused binding leaves the record untouched. An accepted one sets the bit of its
        // source, so source 3 gives 8.
        EXPECT_EQ(program.m_Channels.m_SourceMap, c.valid ? 1 << c.source : 0)
            << c.source << " to " << c.target;
        // Target -1 is valid but adds no channel: 4 to -1 sets bit 4 of the map and leaves the
        // list empty.
        EXPECT_EQ(program.m_Channels.m_Channels.size(), c.valid && c.target != -1 ? 1u : 0u);
        if (!c.valid)
        {
            char expected[64];
            std::snprintf(expected, sizeof(expected), "Invalid channel binding (%d to %d)", c.source,
                          c.target);
            ASSERT_EQ(errors.GetErrors().size(), 1u);
            EXPECT_EQ(errors.GetErrors().begin()->message, expected);
            // HasErrorsOrWarnings is true for both kinds, so the message itself is checked to be
            // an error.
            EXPECT_FALSE(errors.GetErrors().begin()->warning);
        }
    }
    // Unvalidated, the same target takes the later source.
    SerializedSubProgram program;
    // With validation off, 8 to 3 is accepted, though the table above has it refused, and no error
    // list is needed. Source 9 then takes the target, while the bit of source 8 stays in the map.
    program.AddChannelBinding(8, 3, false, nullptr);
    program.AddChannelBinding(9, 3, false, nullptr);
    ASSERT_EQ(program.m_Channels.m_Channels.size(), 1u);
    EXPECT_EQ(program.m_Channels.m_Channels[0].source, 9);
    EXPECT_EQ(program.m_Channels.m_SourceMap, (1 << 8) | (1 << 9));
}

TEST(DefaultTextureDescriptor, TakesTheDimensionAndTheDefaultsName)
{
    SerializedTextureProperty property;
    property.m_DefaultName = "_BlobDefaultTexture";
    property.m_TexDim = 3;
    const ShaderLab::DefaultTextureDesc desc(property);
    // The descriptor names its default texture and holds no texture ID, so the ID is 0.
    EXPECT_EQ(desc.textureID, 0);
    EXPECT_EQ(desc.texDim, 3);
    EXPECT_EQ(desc.defaultName, FastPropertyName::IDFromString("_BlobDefaultTexture"));
    const ShaderPropertySheet::TextureDefault textureDefault = desc.ToTextureDefault();
    EXPECT_EQ(textureDefault.declaredDimension, 3);
    EXPECT_EQ(textureDefault.auxiliary, 0);
    EXPECT_EQ(textureDefault.textureName, desc.defaultName);
}

TEST(ShaderPlatformChoice, RendererKindsPickTheirPlatform)
{
    // The last four rows include kinds that share a result: 0, 23 and -1 all give platform 20,
    // while 22 gives 19.
    const struct
    {
        int renderer;
        uint32_t platform;
    } table[] = {{8, 5}, {11, 9}, {17, 15}, {16, 14}, {0, 20}, {22, 19}, {23, 20}, {-1, 20}};
    for (const auto& row : table)
        EXPECT_EQ(ShaderPlatform::GetShaderPlatformForRenderer(row.renderer), row.platform) << row.renderer;

    LogCapture log;
    const uint32_t both[] = {5, 14};
    // The result is a position in the list and not a platform number: renderer 16 wants platform
    // 14, which is at index 1, and renderer 8 wants 5, at index 0.
    EXPECT_EQ(ShaderPlatform::FindCompilerPlatformIndex(both, 2, 16), 1u);
    EXPECT_EQ(ShaderPlatform::FindCompilerPlatformIndex(both, 2, 8), 0u);
    EXPECT_EQ(ShaderPlatform::FindCompilerPlatformIndex(both, 2, 4), 0u);
    // Checked before the lookup that is meant to fail, while the log must still be empty.
    EXPECT_TRUE(log.Entries().empty());
    const uint32_t only9[] = {9};
    // Platform 14 is not in the list, so the lookup falls back to index 0 and logs an error. Index
    // 0 is also a normal answer, so the log is what tells the two apart.
    EXPECT_EQ(ShaderPlatform::FindCompilerPlatformIndex(only9, 1, 16), 0u);
    EXPECT_TRUE(
        log.Contains("Desired shader compiler platform 14 is not available in shader blob", kLogModeError));
}

// Each test gets a blob with one LZ4 run at offset 1, the bytes it decodes to, and its compressed
// length. The log is captured from the start of the fixture, so a test can check that nothing was
// reported.
class PlatformBlobDecompression : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 300 bytes that repeat every 7, so LZ4 has matches to encode as well as literals.
        for (int i = 0; i < 300; ++i)
            plain.push_back(static_cast<uint8_t>(i % 7));
        std::vector<uint8_t> packed(Lz4Compressor().GetMaxCompressedSize(static_cast<int32_t>(plain.size())));
        // packedSize goes in as the room available and comes back as the bytes used. The unused
        // rest of packed must not reach the blob, so the insert below stops at packedSize.
        uint64_t packedSize = packed.size();
        ASSERT_TRUE(Lz4Compressor().Compress(plain.data(), plain.size(), packed.data(), &packedSize));
        // One unrelated byte before the run, as a second platform's run would be.
        blob.push_back(0xEE);
        blob.insert(blob.end(), packed.begin(), packed.begin() + static_cast<ptrdiff_t>(packedSize));
        compressed = static_cast<uint32_t>(packedSize);
    }

    // Sizes and offset are passed on unchecked, so a test can give wrong ones. Without bytes the
    // fixture's own blob is read.
    void Decompress(dynamic_array<uint8_t>& buffer, uint32_t decompressed, uint32_t compressedLength,
                    uint32_t offset, const std::vector<uint8_t>* bytes = nullptr)
    {
        const std::vector<uint8_t>& source = bytes != nullptr ? *bytes : blob;
        ShaderPlatform::DecompressPlatformBlob(decoder, source.data(), source.size(), buffer, decompressed,
                                               compressedLength, offset, "Test/Blob");
    }

    Lz4Decompressor decoder;
    std::vector<uint8_t> plain;
    std::vector<uint8_t> blob;
    uint32_t compressed = 0;
    LogCapture log;
};

TEST_F(PlatformBlobDecompression, ARunDecompressesIntoTheBuffer)
{
    dynamic_array<uint8_t> buffer(kMemShader);
    // Offset 1 skips the 0xEE byte. A reader that ignored the offset would start decoding there
    // and fail.
    Decompress(buffer, static_cast<uint32_t>(plain.size()), compressed, 1);
    ASSERT_EQ(buffer.size(), plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), buffer.begin()));
    EXPECT_EQ(buffer.get_memory_label(), kMemShader);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PlatformBlobDecompression, NothingToDoLeavesTheBufferAlone)
{
    const uint32_t size = static_cast<uint32_t>(plain.size());
    // The third case starts exactly at the end of the blob. It counts as having no run, although
    // its lengths are not zero, and is not reported as damage.
    const uint32_t end = static_cast<uint32_t>(blob.size());
    for (const auto& [decompressed, compressedLength, offset] :
         {std::tuple{size, 0u, 1u}, std::tuple{0u, compressed, 1u}, std::tuple{size, compressed, end}})
    {
        dynamic_array<uint8_t> buffer(kMemShader);
        // A marker byte: finding it afterwards shows that the buffer was neither cleared nor
        // resized.
        buffer.push_back(42);
        Decompress(buffer, decompressed, compressedLength, offset);
        ASSERT_EQ(buffer.size(), 1u);
        EXPECT_EQ(buffer[0], 42);
    }
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PlatformBlobDecompression, DamagedRunsAreRefusedAndLeaveTheBufferEmpty)
{
    // The byte before the run stays as it is; the run itself becomes 0xFF. In LZ4 a 0xFF length
    // byte means that the length goes on, so the first length runs to the end of the input.
    std::vector<uint8_t> garbage(blob);
    for (size_t i = 1; i < garbage.size(); ++i)
        garbage[i] = 0xFF;
    const uint32_t size = static_cast<uint32_t>(plain.size());
    // The first three rows can be refused from the numbers alone, before decoding. The fourth
    // promises 301 bytes where the run gives 300, so it takes the decoder's result to notice.
    const struct
    {
        uint32_t decompressed, compressedLength, offset;
        const std::vector<uint8_t>* bytes;
    } cases[] = {
        {size, compressed + 1, 1, nullptr},              // the run leaves the blob
        {size, 0xFFFFFFFFu, 1, nullptr},                 // so far that 32 bits would wrap
        {255 * compressed + 17, compressed, 1, nullptr}, // more than LZ4 can make of the run
        {size + 1, compressed, 1, nullptr},              // decodes to fewer bytes than promised
        {size, compressed, 1, &garbage},
    };
    for (const auto& c : cases)
    {
        // Without this, the message of an earlier row would satisfy the check for a row that
        // logged nothing.
        log.Clear();
        dynamic_array<uint8_t> buffer(kMemShader);
        // The marker must be gone afterwards: a damaged run empties the buffer, unlike a call with
        // nothing to do, so old contents cannot pass for a loaded blob.
        buffer.push_back(42);
        Decompress(buffer, c.decompressed, c.compressedLength, c.offset, c.bytes);
        EXPECT_TRUE(buffer.empty()) << &c - cases;
        EXPECT_TRUE(log.Contains("The program blob of shader 'Test/Blob' is damaged and was not loaded.",
                                 kLogModeError))
            << &c - cases;
    }
}
} // namespace
