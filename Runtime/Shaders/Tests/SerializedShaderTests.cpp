// The stored shader form through every back end: round trips with the pass name table and keywords,
// padding, property names and tags as text, the first state version, and the string-map bytes.
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Builds a stored shader by hand, writes it to bytes and compares what the native, byte-swapped
// and type-tree readers make of them. MakeShader fills the form, with Program supplying one
// variant for each of two stages, and ExpectSameShader checks a read copy, handing the variants to
// ExpectSameProgram. The later cases take single records and check their exact bytes, their
// smallest size, or how an older layout is read. Property names, tags and keywords are IDs in
// registries that the cases share, so expected values are asked for again by text, not written as
// numbers.
int32_t PropertyId(const char* name)
{
    return FastPropertyName::IDFromString(name);
}

ShaderTagID Tag(const char* text)
{
    return ShaderTagRegistry::GetOrCreateID(core::string(text));
}

// The two variants made with this differ only in their second vector and their keyword. All other
// names are the same, which lets the round trip test that stages share entries of the name table.
SerializedSubProgram Program(const char* uniform, const char* keyword)
{
    SerializedSubProgram program;
    program.m_BlobIndex = 3;
    program.m_GpuProgramType = 4;
    // A negative tier shows that the sign of this narrow field survives storage.
    program.m_ShaderHardwareTier = -1;
    program.m_KeywordSet.Enable(ShaderKeywords::GetOrCreate(keyword));
    program.AddChannelBinding(0, 12, false, nullptr);
    program.AddVectorParam("_Color", 0, 0, 0, 4);
    program.AddVectorParam(uniform, 16, 0, 0, 2);
    // Order matters to the checks: the vectors added before this buffer are expected in the
    // program's own list, the matrix added after it inside the buffer.
    program.AddConstantBuffer("PlimoPerDraw", 64);
    program.AddMatrixParam("plimo_ObjectToWorld", 0, 0, 0, 4);
    program.AddTextureParam("_MainTex", 0, -1, 2);
    program.AddConstantBufferBinding("PlimoPerDraw", 1);
    program.AddSampler(2, 3);
    return program;
}

// Fields get values unlike their defaults, so that a field lost in storage shows up. A few, such
// as rtBlend[3].colMask and zTest, are left alone on purpose of the checks that expect their
// defaults.
SerializedShader MakeShader()
{
    SerializedShader shader;
    shader.m_Name = "Test/Stored";
    shader.m_FallbackName = "Diffuse";
    SerializedProperty& property = *shader.m_PropInfo.m_Props.emplace_back();
    property.m_Name = "_MainTex";
    property.m_Description = "Base (RGB)";
    property.m_Attributes.push_back(core::string("NoScaleOffset"));
    property.m_Type = 4;
    property.m_DefTexture.m_DefaultName = "white";
    property.m_DefTexture.m_TexDim = 2;
    SerializedShaderDependency& dependency = *shader.m_Dependencies.emplace_back();
    dependency.from = "BillboardShader";
    dependency.to = "Hidden/Billboard";

    // The references to sub-shader and pass stay good because neither array grows again after they
    // are taken.
    SerializedSubShader& subShader = *shader.m_SubShaders.emplace_back();
    subShader.m_LOD = 200;
    subShader.m_Tags.tags[Tag("RenderType")] = Tag("Opaque");
    SerializedPass& pass = *subShader.m_Passes.emplace_back();
    pass.m_Name = "FORWARD";
    // Bits 1 and 2, value 6, stand for the two program slots filled below.
    pass.m_ProgramMask = (1 << 1) | (1 << 2);
    pass.m_State.m_Name = "FORWARD";
    pass.m_State.rtSeparateBlend = true;
    // A state value is a number and a property ID, where -1 means that no property is named.
    // Target 3 is used so that a reader which fills only the first target fails.
    pass.m_State.rtBlend[3].srcBlend = {5.0f, -1};
    pass.m_State.zWrite = {0.0f, PropertyId("_ZWrite")};
    pass.m_State.stencilOpBack.comp = {3.0f, -1};
    pass.m_State.fogColor.name = PropertyId("_FogColor");
    pass.m_State.m_Tags.tags[Tag("LIGHTMODE")] = Tag("ForwardBase");
    pass.m_State.lighting = true;
    pass.programs[1].m_SubPrograms.push_back(Program("_VertexOnly", "STORED_KEYWORD_A"));
    pass.programs[2].m_SubPrograms.push_back(Program("_FragmentOnly", "STORED_KEYWORD_B"));
    return shader;
}

// The size checks are ASSERTs because the lines after them index the arrays. Such a failure leaves
// this function only, and the caller goes on.
void ExpectSameProgram(const SerializedSubProgram& a, const SerializedSubProgram& b)
{
    EXPECT_EQ(a.m_BlobIndex, b.m_BlobIndex);
    EXPECT_EQ(a.m_GpuProgramType, b.m_GpuProgramType);
    EXPECT_EQ(a.m_ShaderHardwareTier, b.m_ShaderHardwareTier);
    EXPECT_EQ(a.m_KeywordSet, b.m_KeywordSet);
    ASSERT_EQ(a.m_Channels.m_Channels.size(), b.m_Channels.m_Channels.size());
    EXPECT_EQ(a.m_Channels.m_Channels[0].target, b.m_Channels.m_Channels[0].target);
    ASSERT_EQ(a.m_VectorParams.size(), b.m_VectorParams.size());
    for (size_t i = 0; i < a.m_VectorParams.size(); ++i)
    {
        EXPECT_EQ(a.m_VectorParams[i].m_Name, b.m_VectorParams[i].m_Name);
        EXPECT_EQ(a.m_VectorParams[i].m_Dim, b.m_VectorParams[i].m_Dim);
    }
    ASSERT_EQ(a.m_ConstantBuffers.size(), 1u);
    EXPECT_EQ(b.m_ConstantBuffers[0].m_Name, "PlimoPerDraw");
    EXPECT_EQ(b.m_ConstantBuffers[0].m_MatrixParams[0].m_Name, "plimo_ObjectToWorld");
    EXPECT_EQ(b.m_TextureParams[0].m_SamplerIndex, -1);
    EXPECT_EQ(b.m_ConstantBufferBindings[0].m_Name, "PlimoPerDraw");
    EXPECT_EQ(b.m_Samplers[0].bindPoint, 3);
}

// Most checks compare b with the literals from MakeShader, and a serves only for the variants. A
// changed value in MakeShader therefore has to be changed here as well.
void ExpectSameShader(const SerializedShader& a, const SerializedShader& b)
{
    EXPECT_EQ(b.m_Name, "Test/Stored");
    EXPECT_EQ(b.m_FallbackName, "Diffuse");
    ASSERT_EQ(b.m_PropInfo.m_Props.size(), 1u);
    EXPECT_EQ(b.m_PropInfo.m_Props[0].m_Attributes[0], "NoScaleOffset");
    EXPECT_EQ(b.m_PropInfo.m_Props[0].m_DefTexture.m_DefaultName, "white");
    EXPECT_EQ(b.m_Dependencies[0].to, "Hidden/Billboard");
    ASSERT_EQ(b.m_SubShaders.size(), 1u);
    EXPECT_EQ(b.m_SubShaders[0].m_LOD, 200);
    EXPECT_EQ(ShaderLab::GetTagValue(b.m_SubShaders[0].m_Tags.tags, Tag("RenderType")), Tag("Opaque"));
    const SerializedPass& pass = b.m_SubShaders[0].m_Passes[0];
    EXPECT_EQ(pass.m_Name, "FORWARD");
    EXPECT_TRUE(pass.m_State.rtSeparateBlend);
    EXPECT_EQ(pass.m_State.rtBlend[3].srcBlend.val, 5.0f);
    // Never set by MakeShader: 15 is the field's default and has to come through unharmed.
    EXPECT_EQ(pass.m_State.rtBlend[3].colMask.val, 15.0f);
    EXPECT_EQ(pass.m_State.zWrite.name, PropertyId("_ZWrite"));
    EXPECT_EQ(pass.m_State.zTest.name, -1);
    EXPECT_EQ(pass.m_State.stencilOpBack.comp.val, 3.0f);
    EXPECT_EQ(pass.m_State.fogColor.name, PropertyId("_FogColor"));
    EXPECT_EQ(ShaderLab::GetTagValue(pass.m_State.m_Tags.tags, Tag("LIGHTMODE")), Tag("ForwardBase"));
    EXPECT_TRUE(pass.m_State.lighting);
    for (int slot : {1, 2})
    {
        ASSERT_EQ(pass.programs[slot].m_SubPrograms.size(), 1u);
        ExpectSameProgram(a.m_SubShaders[0].m_Passes[0].programs[slot].m_SubPrograms[0],
                          pass.programs[slot].m_SubPrograms[0]);
    }
}

TEST(SerializedShaderForm, RoundTripsThroughEveryReader)
{
    // Not const, because writing fills in the name table and the name indices of this very object,
    // which are examined below.
    SerializedShader original = MakeShader();
    dynamic_array<uint8_t> bytes = WriteToBytes(original);

    // The writer built the pass's name table: a name two stages share is there once, indices 0..n-1.
    const SerializedPass& written = original.m_SubShaders[0].m_Passes[0];
    // "_Color" is the first vector of both variants, so both must carry one index.
    const int32_t colorIndex = written.programs[1].m_SubPrograms[0].m_VectorParams[0].m_NameIndex;
    EXPECT_EQ(written.programs[2].m_SubPrograms[0].m_VectorParams[0].m_NameIndex, colorIndex);
    // With n names, n marked slots prove that no index is used twice. Three names with the indices
    // 0, 1 and 1 would leave slot 2 unmarked and count 2 instead of 3.
    std::vector<bool> seen(written.m_NameIndices.size(), false);
    for (const auto& [name, index] : written.m_NameIndices)
    {
        // The cast turns a negative index into a huge one, so this one test rejects both ends
        // before the index is used to write.
        ASSERT_LT(static_cast<size_t>(index), seen.size()) << name.c_str();
        seen[index] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(seen.size()));
    // Keywords share the table with the parameter names.
    EXPECT_EQ(written.m_NameIndices.count(core::string("STORED_KEYWORD_A")), 1u);

    SerializedShader native;
    // Starts as true, so the read has to clear it for the check to pass.
    bool error = true;
    EXPECT_EQ(ReadFromBytes<false>(bytes, native, 0, &error), bytes.size());
    EXPECT_FALSE(error);
    ExpectSameShader(original, native);

    TypeTree tree;
    BuildTree(original, tree);
    // The end position is rounded up to a multiple of four below: 97 to 99 become 100, and 100
    // stays 100.
    SerializedShader byTree;
    // The tree reader stops at the last value; the padding after it is the object's end anyway.
    EXPECT_EQ((ReadByTree(tree, bytes, byTree) + 3) & ~uint64_t(3), bytes.size());
    ExpectSameShader(original, byTree);

    // The swap changes its buffer in place, and the original bytes are compared again at the end.
    dynamic_array<uint8_t> swapped(bytes);
    EXPECT_EQ(SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()), bytes.size());
    SerializedShader fromSwapped;
    EXPECT_EQ(ReadFromBytes<true>(swapped, fromSwapped, 0, &error), bytes.size());
    EXPECT_FALSE(error);
    ExpectSameShader(original, fromSwapped);

    // What was read writes the same bytes again.
    dynamic_array<uint8_t> again = WriteToBytes(native);
    // Has to stop the case on a mismatch, since memcmp reads bytes.size() bytes from both buffers.
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
}

TEST(SerializedShaderForm, EveryVectorAndNarrowFieldIsPadded)
{
    // The sum is 4 + 8 + 4 + 4 + 32 = 52 bytes, where each empty list costs its 4-byte count.
    SerializedSubProgram empty;
    // Blob index, channels (count, source map), keyword indices, tier and type with their padding,
    // then eight empty parameter lists.
    EXPECT_EQ(WriteToBytes(empty).size(), 4u + 8u + 4u + 4u + 8u * 4u);

    SerializedSubProgram::ConstantBuffer buffer;
    // One matrix and no vector: if the vectors were written first, the count read at offset 4
    // would be 0.
    buffer.m_MatrixParams.emplace_back()->m_RowCount = 3;
    const dynamic_array<uint8_t> bytes = WriteToBytes(buffer);
    // Name index, then the matrices first: their count is 1.
    uint32_t matrixCount = 0;
    // Copied out instead of read through a cast pointer, which would break the aliasing rules of
    // the language. The total is 32 bytes, 16 of them the matrix.
    std::memcpy(&matrixCount, bytes.data() + 4, 4);
    EXPECT_EQ(matrixCount, 1u);
    EXPECT_EQ(bytes.size(), 4u + 4u + 16u + 4u + 4u);
}

TEST(SerializedShaderForm, PropertyNamesAndTagsAreText)
{
    // The property -1 is stored as the text "<noninit>": 4 bytes of value, 4 of length, then 9
    // characters padded to 12, which makes 20. The text starts at offset 8.
    SerializedShaderFloatValue value{2.0f, -1};
    dynamic_array<uint8_t> bytes = WriteToBytes(value);
    ASSERT_EQ(bytes.size(), 4u + 4u + 12u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 8), 9), "<noninit>");
    // Starts with another ID, so -1 can only come from the text that was read.
    SerializedShaderFloatValue read{0.0f, 5};
    ReadFromBytes<false>(bytes, read);
    EXPECT_EQ(read.name, -1);

    // One entry, a key of 10 bytes and a value of 6: each padded by two zeros.
    SerializedTagMap tags;
    tags.tags[Tag("TenLetters")] = Tag("Opaque");
    bytes = WriteToBytes(tags);
    // 4 bytes of count, 4 + 12 for the key and 4 + 8 for the value make 32. Counts and lengths
    // stand with their low byte first.
    const uint8_t expected[] = {1,   0,   0, 0, 10, 0, 0, 0, 'T', 'e', 'n', 'L', 'e', 't', 't', 'e',
                                'r', 's', 0, 0, 6,  0, 0, 0, 'O', 'p', 'a', 'q', 'u', 'e', 0,   0};
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);

    // A read keeps the tags already held and overwrites equal keys.
    SerializedTagMap held;
    // This key is in the bytes and gets their value; "Queue" is not and keeps its own. Two entries
    // must remain.
    held.tags[Tag("TenLetters")] = Tag("Transparent");
    held.tags[Tag("Queue")] = Tag("Geometry");
    ReadFromBytes<false>(bytes, held);
    EXPECT_EQ(held.tags.size(), 2u);
    EXPECT_EQ(ShaderLab::GetTagValue(held.tags, Tag("TenLetters")), Tag("Opaque"));
    EXPECT_EQ(ShaderLab::GetTagValue(held.tags, Tag("Queue")), Tag("Geometry"));
}

TEST(SerializedShaderForm, NamesMissingFromTheTableStayAsTheyWere)
{
    SerializedPass pass;
    pass.m_ProgramMask = 1 << 1;
    SerializedSubProgram& program = *pass.programs[1].m_SubPrograms.emplace_back();
    program.AddVectorParam("_Kept", 0, 0, 0, 4);
    // The table below knows index 0 only. Index 7 finds nothing and leaves "_Kept", while index 0
    // replaces "_Renamed" by "_FromTable".
    program.m_VectorParams[0].m_NameIndex = 7;
    program.AddVectorParam("_Renamed", 0, 0, 0, 4);
    program.m_VectorParams[1].m_NameIndex = 0;
    // An unknown keyword index adds nothing, so the set stays empty.
    program.m_KeywordIndices.push_back(9);
    pass.m_NameIndices.emplace(core::string("_FromTable"), 0);
    pass.ResolveNameIndices();
    EXPECT_EQ(program.m_VectorParams[0].m_Name, "_Kept");
    EXPECT_EQ(program.m_VectorParams[1].m_Name, "_FromTable");
    EXPECT_EQ(program.m_KeywordSet, ShaderKeywordSet());
}

template <typename Record>
void ExpectMinimumHolds()
{
    // A default record has empty strings and lists, which makes it the short case to measure
    // against the declared minimum.
    Record record;
    EXPECT_GE(WriteToBytes(record).size(), Record::kMinStreamedSize) << Record::GetTypeString();
}

// Stored counts are bounded by these sizes, so each must be a true lower bound of a written record.
TEST(SerializedShaderForm, DeclaredMinimumSizesAreLowerBounds)
{
    // The types are listed by hand, so a new record with a declared minimum needs its own line
    // here.
    ExpectMinimumHolds<SerializedShaderFloatValue>();
    ExpectMinimumHolds<SerializedShaderVectorValue>();
    ExpectMinimumHolds<SerializedShaderRTBlendState>();
    ExpectMinimumHolds<SerializedStencilOp>();
    ExpectMinimumHolds<SerializedShaderState>();
    ExpectMinimumHolds<SerializedProgram>();
    ExpectMinimumHolds<SerializedPass>();
    ExpectMinimumHolds<SerializedSubShader>();
    ExpectMinimumHolds<SerializedProperties>();
    ExpectMinimumHolds<SerializedShaderDependency>();
    ExpectMinimumHolds<ShaderBindChannel>();
    ExpectMinimumHolds<ParserBindChannels>();
    ExpectMinimumHolds<SerializedSubProgram::VectorParameter>();
    ExpectMinimumHolds<SerializedSubProgram::MatrixParameter>();
    ExpectMinimumHolds<SerializedSubProgram::TextureParameter>();
    ExpectMinimumHolds<SerializedSubProgram::BufferBinding>();
    ExpectMinimumHolds<SerializedSubProgram::ConstantBuffer>();
    ExpectMinimumHolds<SerializedSubProgram::UAVParameter>();
    ExpectMinimumHolds<SerializedSubProgram::SamplerParameter>();
    ExpectMinimumHolds<SerializedSubProgram>();
    ExpectMinimumHolds<SerializedTextureProperty>();
    ExpectMinimumHolds<SerializedProperty>();
}

// The first state version: one blend state whose fields sit directly under the state.
struct FirstVersionState
{
    // Takes the name of the current state type, so that the tree built from this struct passes for
    // an older SerializedShaderState.
    DECLARE_SERIALIZE_TYPE("SerializedShaderState")
    core::string m_Name;
    SerializedShaderRTBlendState rtBlend[8];
    // True here, so that the false expected after reading must come from the conversion.
    bool rtSeparateBlend = true;
    SerializedShaderRTBlendState single;
    SerializedShaderFloatValue zTest{4.0f};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(m_Name);
        // A tree reader matches fields by name, so these must be the names the current state asks
        // for.
        const char* names[8] = {"rtBlend0", "rtBlend1", "rtBlend2", "rtBlend3",
                                "rtBlend4", "rtBlend5", "rtBlend6", "rtBlend7"};
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(rtBlend[i], names[i]);
        TRANSFER(rtSeparateBlend);
        // Pads after the one-byte flag, so that the floats which follow start at a multiple of
        // four.
        transfer.Align();
        // Called directly and not through the transfer with a name, so the blend fields land in
        // the state itself without a node of their own.
        single.Transfer(transfer);
        TRANSFER(zTest);
    }
};

TEST(SerializedShaderForm, FirstStateVersionMovesTheTopBlendIntoTheFirstTarget)
{
    FirstVersionState old;
    old.single.srcBlend.val = 7.0f;
    old.single.colMask.val = 3.0f;
    // Competes with the 7 of the top blend. The 7 must win in target 0, while target 2, which has
    // no rival, keeps its 6.
    old.rtBlend[0].srcBlend.val = 9.0f;
    old.rtBlend[2].destBlend.val = 6.0f;
    dynamic_array<uint8_t> bytes = WriteToBytes(old);
    TypeTree tree;
    BuildTree(old, tree);

    SerializedShaderState state;
    // Needs the tree: the bytes follow the old layout, in which the current type would not find
    // its fields by position.
    ReadByTree(tree, bytes, state);
    EXPECT_EQ(state.rtBlend[0].srcBlend.val, 7.0f);
    EXPECT_EQ(state.rtBlend[0].colMask.val, 3.0f);
    EXPECT_EQ(state.rtBlend[2].destBlend.val, 6.0f);
    EXPECT_FALSE(state.rtSeparateBlend);
    EXPECT_EQ(state.zTest.val, 4.0f);
    // Fields the old tree lacks keep their defaults.
    EXPECT_EQ(state.stencilRef.name, -1);
    EXPECT_FALSE(state.lighting);
}
} // namespace
