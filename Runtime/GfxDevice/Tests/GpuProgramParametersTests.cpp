/*
 * Checks, mostly byte for byte, the value stream that a program's parameter lists are turned into.
 * A test fills a GpuProgramParameters, calls Finalize to sort and count the lists, then writes
 * values from built-in tables, a material and a global sheet, or from one sheet alone. The stream
 * holds the global values and an end word, a like section per constant buffer, then textures,
 * buffers and samplers. Expected streams are built by hand, and the fixture's helpers also hold
 * each result to the size bound. Later tests cover patch records and the uniform value cache.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/DefaultTextures.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuPrograms/UniformValueCache.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
int32_t Id(const char* name)
{
    return FastPropertyName::IDFromString(name);
}

// Hand-written expected bytes, little-endian words.
struct Bytes
{
    std::vector<uint8_t> bytes;

    // Writes the lowest byte first by shifting, so the expected bytes do not depend on the host.
    // The object is returned so that calls can be chained in stream order.
    Bytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Goes through the bit pattern, so the comparison is exact.
    Bytes& F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    Bytes& Floats(const float* f, int n)
    {
        for (int i = 0; i < n; ++i)
            F32(f[i]);
        return *this;
    }
    // Counts bytes, not words: Zeros(32) stands for two empty four-component vectors.
    Bytes& Zeros(size_t n)
    {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    // The element count is in the high half and the position in the low half, so Header(4, 2) is
    // 0x00040002. The word 0xFFFF, with a count of 0, ends a section and cannot be mistaken for a
    // value.
    Bytes& Header(uint32_t count, uint32_t position) { return U32((count << 16) | position); }
};

std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& a)
{
    return std::vector<uint8_t>(a.begin(), a.end());
}

// A device built-in block with recognisable values: vector i is (i, i + .25, i + .5, i + .75), matrix i
// holds i * 100 + element, textures start empty as on a new device.
class BuiltinBlock
{
public:
    BuiltinBlock()
    {
        for (int i = 0; i < 114; ++i)
            for (int c = 0; c < 4; ++c)
                vectors[4 * i + c] = static_cast<float>(i) + 0.25f * static_cast<float>(c);
        for (int i = 0; i < 19; ++i)
            for (int e = 0; e < 16; ++e)
                matrices[16 * i + e] = static_cast<float>(i * 100 + e);
        for (int i = 0; i < 23; ++i)
        {
            const int32_t fresh[5] = {0, 0, 1, 0, -1};
            std::memcpy(textures + 5 * i, fresh, sizeof(fresh));
        }
    }
    // Sets the first two of a record's five words, the id and the dimension; the rest keep their
    // fresh values.
    void SetTexture(int index, int32_t id, int32_t dimension)
    {
        textures[5 * index] = id;
        textures[5 * index + 1] = dimension;
    }
    BuiltinShaderValues View() const { return {vectors, matrices, textures}; }

    float vectors[114 * 4];
    float matrices[19 * 16];
    int32_t textures[23 * 5];
};

class GpuProgramValuesTest : public ::testing::Test
{
protected:
    // The query is shared by the process, so one left behind would change the default texture ids
    // in later tests.
    void TearDown() override { SetDefaultTextureIdQuery(nullptr); }

    // Runs the full search, with built-ins from the fixture and the two sheets. The base is added
    // to the stream offsets in the patch records; it does not move the bytes. Since the size bound
    // is checked in here, each test that calls it tests the bound as well.
    std::vector<uint8_t> Prepare(const GpuProgramParameters& params, const ShaderPropertySheet* material,
                                 const ShaderPropertySheet* global, GpuProgramPatchList* patches = nullptr,
                                 bool* fallback = nullptr, uint64_t base = 0)
    {
        dynamic_array<uint8_t> out(kMemTempAlloc);
        params.PrepareValues(builtins.View(), material, global, out, base, patches, fallback);
        EXPECT_LE(out.size(), params.GetValuesSizeBound());
        return ToVector(out);
    }
    // Neither built-ins nor a global sheet take part: what the given sheet lacks is not filled in
    // from elsewhere.
    std::vector<uint8_t> PrepareFromSheet(const GpuProgramParameters& params, const ShaderPropertySheet& sheet)
    {
        dynamic_array<uint8_t> out(kMemTempAlloc);
        params.PrepareValuesFromSheet(sheet, out);
        EXPECT_LE(out.size(), params.GetValuesSizeBound());
        return ToVector(out);
    }

    BuiltinBlock builtins;
};

TEST(GpuProgramParameters, BuiltinMatrixSlotsAndReferencedNames)
{
    GpuProgramParameters params;
    ReferencedPropertyNames names(kMemTempAlloc);
    // This name goes to its built-in slot alone. It is not added to the value list, nor to the
    // referenced names.
    params.AddMatrixParamDefault("plimo_ObjectToWorld", 4, 0, 0, 4, 4, -1, &names);
    EXPECT_EQ(params.GetBuiltinMatrixSlot(0).index, 4);
    EXPECT_EQ(params.GetBuiltinMatrixSlot(0).rowCount, 4);
    EXPECT_EQ(params.GetBuiltinMatrixSlot(0).bufferKey, 0u);
    EXPECT_TRUE(params.GetValueParams().empty());
    EXPECT_TRUE(names.empty());

    params.GetConstantBuffers().resize_initialized(1);
    params.GetConstantBuffers()[0].name = Id("PerDraw");
    params.GetConstantBuffers()[0].size = 128;
    params.AddMatrixParam("_World2Object", 64, 0, 0, 4, 4, 0, ValueParameter::kMatrix | ValueParameter::kMatrixAsRows,
                          &names);
    EXPECT_EQ(params.GetBuiltinMatrixSlot(1).index, 64);
    EXPECT_EQ(params.GetBuiltinMatrixSlot(1).rowsFlag, 1);
    // The key joins the buffer's name id with its size in the upper half, here 128 << 16. Slot 0
    // has key 0 because its matrix is outside any constant buffer.
    EXPECT_EQ(params.GetBuiltinMatrixSlot(1).bufferKey, static_cast<uint32_t>(Id("PerDraw")) | (128u << 16));
    // The slot replaces the buffer's own entry, so the matrix is not listed there too.
    EXPECT_TRUE(params.GetConstantBuffers()[0].parameters.empty());

    // Unlike the two before it, this matrix takes a slot and also stays in the value list, where
    // it carries a built-in id in place of a string's id.
    params.AddMatrixParamDefault("plimo_MatrixV", 7, 0, 0, 4, 4, -1, &names);
    EXPECT_EQ(params.GetBuiltinMatrixSlot(2).index, 7);
    EXPECT_EQ(params.GetBuiltinMatrixSlot(2).rowsFlag, 0);
    ASSERT_EQ(params.GetValueParams().size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(params.GetValueParams()[0].name), 0x80000001u);
    EXPECT_EQ(params.GetValueParams()[0].flags, ValueParameter::kMatrix);
    for (int slot : {3, 4, 5})
        EXPECT_EQ(params.GetBuiltinMatrixSlot(slot).index, -1);

    params.AddValueParam("_Zed", 0, 0, 0, 4, -1, &names);
    params.AddValueParam("_Alpha", 1, 0, 0, 1, -1, &names);
    params.AddTextureParam("_Zed", 0, -1, 2, &names);
    params.AddTextureParam("white", 1, -1, 2, &names);
    params.AddValueParam("_Time", 2, 0, 0, 4, -1, &names);
    params.AddBufferParam("_Buf", 3, &names);
    params.AddUAVParam("_Alpha", 0, 5, &names);
    // Of the seven parameters just added, "white" and "_Time" are built-in and not noted, and
    // "_Zed" and "_Alpha" occur twice but are kept once. Ids depend on the order in which names
    // were registered, so the expected list is sorted before it is compared.
    std::vector<int32_t> expected = {Id("_Zed"), Id("_Alpha"), Id("_Buf")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(std::vector<int32_t>(names.begin(), names.end()), expected);
    // A buffer without a counter has -1 for its binding, as 0 would be a real one.
    EXPECT_EQ(params.GetBufferParams()[0].counterBinding, -1);
    EXPECT_EQ(params.GetUAVParams()[0].originalIndex, 5);
}

// Shader data names constant buffers by index; one that does not exist is reported and left out.
TEST(GpuProgramParameters, ValuesOfAMissingConstantBufferAreLeftOut)
{
    LogCapture log;
    GpuProgramParameters params;
    // With one buffer, index 0 is the only valid one, and -1 means the globals. The values below
    // try 1, 7 and -2, from both sides of that range.
    params.GetConstantBuffers().resize_initialized(1);
    params.AddValueParam("_Fine", 0, 0, 0, 4, 0, nullptr);
    params.AddValueParam("_Lost", 0, 0, 0, 4, 1, nullptr);
    params.AddMatrixParamDefault("plimo_ObjectToWorld", 0, 0, 0, 4, 4, 7, nullptr);
    params.AddMatrixParamDefault("_LostMatrix", 0, 0, 0, 4, 4, -2, nullptr);
    EXPECT_EQ(params.GetConstantBuffers()[0].parameters.size(), 1u);
    EXPECT_TRUE(params.GetValueParams().empty());
    // The index is checked before the built-in slot is filled, so a refused matrix leaves its slot
    // unused.
    EXPECT_EQ(params.GetBuiltinMatrixSlot(0).index, -1);
    EXPECT_EQ(log.Entries().size(), 3u);
    EXPECT_TRUE(log.Contains("Shader parameter _Lost refers to constant buffer 1 of 1; it is left out.", kLogModeError));
}

TEST(GpuProgramParameters, FinalizeGroupsScalarsVectorsAndMatrices)
{
    // The values are added out of order, so Finalize has to move them.
    GpuProgramParameters params;
    params.AddMatrixParamDefault("_M", 0, 2, 0, 4, 4, -1, nullptr);
    params.AddValueParam("_V4", 1, 0, 0, 4, -1, nullptr);
    params.AddValueParam("_S", 2, 3, 0, 1, -1, nullptr);
    params.AddValueParam("_V2", 3, 0, 0, 2, -1, nullptr);
    // A one-row matrix sorts among the vectors but counts with the matrices.
    params.AddMatrixParam("_Row", 4, 0, 0, 1, 4, -1, ValueParameter::kMatrix, nullptr);
    params.GetConstantBuffers().resize_initialized(1);
    params.AddValueParam("_CS", 0, 0, 0, 1, 0, nullptr);
    params.AddValueParam("_CV", 4, 0, 0, 3, 0, nullptr);
    params.AddTextureParam("_T", 0, -1, 2, nullptr);
    params.GetSamplers().push_back(0x0000000500000002ull);
    params.Finalize();

    const dynamic_array<ValueParameter>& list = params.GetValueParams();
    // Scalars come first, then vectors, then matrices. "_V2" was added after "_V4" but goes before
    // it, since it has fewer components.
    const int32_t order[] = {Id("_S"), Id("_V2"), Id("_V4"), Id("_Row"), Id("_M")};
    ASSERT_EQ(list.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list[i].name, order[i]) << i;
    EXPECT_EQ(params.GetScalarCount(), 1u);
    EXPECT_EQ(params.GetVectorCount(), 2u);
    // The counts are 1 + 2 + 2 for five values. "_Row" stands in the list right after the vectors
    // but is counted here, so the matrices still form one run at the end.
    EXPECT_EQ(params.GetMatrixCount(), 2u);
    const ConstantBuffer& buffer = params.GetConstantBuffers()[0];
    EXPECT_EQ(buffer.scalarCount, 1u);
    EXPECT_EQ(buffer.vectorCount, 1u);
    EXPECT_EQ(buffer.matrixCount, 0u);
    // Globals: (4 + 12) + (4 + 16) * 2 + (4 + 64) + (4 + 128) + 4; buffer: 8 + 20 + 4; then 12 + 8 + 12.
    EXPECT_EQ(params.GetValuesSizeBound(), 16u + 40 + 68 + 132 + 4 + 32 + 12 + 8 + 12);
}

TEST_F(GpuProgramValuesTest, ProgramWithoutParametersIsSixteenBytes)
{
    GpuProgramParameters params;
    params.Finalize();
    // Four words: the end of the globals, a texture count of 0, the buffer end mark and a sampler
    // count of 0. Each is written even when its section is empty.
    const std::vector<uint8_t> expected = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(Prepare(params, nullptr, nullptr), expected);
    EXPECT_EQ(params.GetValuesSizeBound(), 16u);
    ShaderPropertySheet sheet;
    EXPECT_EQ(PrepareFromSheet(params, sheet), expected);
}

TEST_F(GpuProgramValuesTest, ScalarsVectorArrayTextureAndBufferMatchTheBoundExample)
{
    GpuProgramParameters params;
    params.AddValueParam("_S1", 0, 0, 0, 1, -1, nullptr);
    params.AddValueParam("_S2", 1, 0, 0, 1, -1, nullptr);
    params.AddValueParam("_Arr", 2, 4, 0, 4, -1, nullptr);
    params.AddTextureParam("_Tex", 3, -1, 2, nullptr);
    params.AddBufferParam("_Buf", 0, nullptr);
    params.Finalize();
    // The stream written below has 120 bytes. The 12 spare ones belong to the buffer, for which
    // the bound allows 20 bytes where 8 are written.
    EXPECT_EQ(params.GetValuesSizeBound(), 132u);

    ShaderPropertySheet material;
    material.SetFloat(Id("_S1"), 1.5f);
    const float two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    material.SetArray(Id("_Arr"), ShaderPropertySheet::kVector, two, 2);
    material.SetTextureByID(Id("_Tex"), 11, 2, 0);
    bool fallback = false;
    const std::vector<uint8_t> out = Prepare(params, &material, nullptr, nullptr, &fallback);

    Bytes expected;
    // "_S2" is set nowhere and is written as 0.
    expected.Header(1, 0).F32(1.5f).Header(1, 1).F32(0.0f);
    // The sheet has two of the four vectors; 32 zero bytes fill the other two, so the count in the
    // header is still 4.
    expected.Header(4, 2).Floats(two, 8).Zeros(32).U32(0xFFFF);
    expected.U32(1).U32(3).U32(0xFFFFFFFF).U32(11);
    // The unset buffer keeps its record, with handle 0, ahead of the end mark.
    expected.U32(0).U32(0).U32(0xFFFFFFFF);
    expected.U32(0);
    EXPECT_EQ(out, expected.bytes);
    EXPECT_EQ(out.size(), 120u);
    EXPECT_FALSE(fallback);
}

TEST_F(GpuProgramValuesTest, ArraysAreCutOrPaddedToTheParameterSize)
{
    GpuProgramParameters params;
    params.AddMatrixParamDefault("_Bones", 0, 8, 0, 4, 4, -1, nullptr);
    params.AddValueParam("_Single", 1, 0, 0, 4, -1, nullptr);
    params.AddValueParam("_Pair", 2, 2, 0, 1, -1, nullptr);
    params.Finalize();

    ShaderPropertySheet material;
    float bones[3 * 16];
    for (int i = 0; i < 3 * 16; ++i)
        bones[i] = static_cast<float>(i);
    material.SetArray(Id("_Bones"), ShaderPropertySheet::kMatrix, bones, 3);
    const float five[20] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
    material.SetArray(Id("_Single"), ShaderPropertySheet::kVector, five, 5);
    const float scalars[3] = {9, 8, 7};
    material.SetArray(Id("_Pair"), ShaderPropertySheet::kFloat, scalars, 3);

    Bytes expected;
    // The low half of a header is the value's place in the finalized list, not the index it was
    // added with: "_Pair" has index 2 but sorts first, and "_Bones" with index 0 comes last. Two
    // of its three scalars are used.
    expected.Header(2, 0).F32(9).F32(8);
    // An array size of 0 asks for one element, so the first of the five vectors is taken.
    expected.Header(1, 1).Floats(five, 4);
    // Three matrices are copied and 5 * 64 zero bytes fill up the eight.
    expected.Header(8, 2).Floats(bones, 48).Zeros(5 * 64).U32(0xFFFF);
    expected.U32(0).U32(0xFFFFFFFF).U32(0);
    EXPECT_EQ(Prepare(params, &material, nullptr), expected.bytes);

    // From the sheet alone: the smaller of the two counts, no padding.
    Bytes fromSheet;
    fromSheet.Header(2, 0).F32(9).F32(8);
    fromSheet.Header(1, 1).Floats(five, 4);
    // min(8, 3) = 3 is the count, and the next word follows the copied matrices directly.
    fromSheet.Header(3, 2).Floats(bones, 48).U32(0xFFFF);
    fromSheet.U32(0).U32(0xFFFFFFFF).U32(0);
    EXPECT_EQ(PrepareFromSheet(params, material), fromSheet.bytes);
}

TEST_F(GpuProgramValuesTest, InstancingBufferIsSkippedUnlessTheSheetAloneIsWritten)
{
    EXPECT_TRUE(ConstantBuffer::IsInstancingName("PlimoInstancing"));
    EXPECT_TRUE(ConstantBuffer::IsInstancingName("PlimoInstancing_Props"));
    EXPECT_FALSE(ConstantBuffer::IsInstancingName("PlimoInstancin"));
    EXPECT_FALSE(ConstantBuffer::IsInstancingName("plimoInstancing"));

    GpuProgramParameters params;
    params.GetConstantBuffers().resize_initialized(3);
    dynamic_array<ConstantBuffer>& buffers = params.GetConstantBuffers();
    buffers[0].name = Id("PlimoInstancing_Props");
    // The kind is set by hand, because nothing in this test runs the reflection that would derive
    // it from the name.
    buffers[0].kind = ConstantBuffer::kInstancing;
    buffers[1].kind = ConstantBuffer::kStereo;
    params.AddValueParam("_InstColor", 0, 0, 0, 4, 0, nullptr);
    params.AddValueParam("_Eye", 0, 0, 0, 4, 1, nullptr);
    params.AddValueParam("_Plain", 0, 0, 0, 1, 2, nullptr);
    params.Finalize();

    ShaderPropertySheet sheet;
    const float color[4] = {0.5f, 0.25f, 1, 1};
    sheet.SetVector(Id("_InstColor"), color);
    sheet.SetVector(Id("_Eye"), color);
    sheet.SetFloat(Id("_Plain"), 3.0f);

    Bytes prepared;
    // The first three words end the globals, the instancing buffer and the stereo buffer. A
    // skipped buffer still writes its end word; without it the section of "_Plain" would be read
    // as that of an earlier buffer.
    prepared.U32(0xFFFF).U32(0xFFFF).U32(0xFFFF).Header(1, 0).F32(3.0f).U32(0xFFFF);
    prepared.U32(0).U32(0xFFFFFFFF).U32(0);
    EXPECT_EQ(Prepare(params, &sheet, nullptr), prepared.bytes);

    Bytes fromSheet;
    // Now the instancing buffer has its colour, but the stereo buffer stays empty although the
    // sheet holds "_Eye".
    fromSheet.U32(0xFFFF).Header(1, 0).Floats(color, 4).U32(0xFFFF).U32(0xFFFF).Header(1, 0).F32(3.0f).U32(0xFFFF);
    fromSheet.U32(0).U32(0xFFFFFFFF).U32(0);
    EXPECT_EQ(PrepareFromSheet(params, sheet), fromSheet.bytes);
}

TEST_F(GpuProgramValuesTest, TexturesByDimensionBuiltinsAndDefaults)
{
    // Each default id contains the dimension asked for, so the stream shows which default was
    // chosen: 1002 for 2, 1004 for 4.
    SetDefaultTextureIdQuery([](int dimension) { return 1000u + static_cast<uint32_t>(dimension); });
    builtins.SetTexture(0, 55, 2); // "white"
    builtins.SetTexture(1, 77, 2); // "black"
    GpuProgramParameters params;
    // Dimension 1 accepts a texture of any dimension, here one of dimension 4. The other
    // parameters need an exact match.
    params.AddTextureParam("_AnyDim", 0, 4, 1, nullptr);
    params.AddTextureParam("_Wants2D", 1, -1, 2, nullptr);
    params.AddTextureParam("white", 2, -1, 2, nullptr);
    params.AddTextureParam("white", 3, -1, 4, nullptr);
    params.AddTextureParam("_Empty", 4, -1, 2, nullptr);
    params.Finalize();

    ShaderPropertySheet material;
    material.SetTextureByID(Id("_AnyDim"), 21, 4, 0);
    // A cube where 2D is wanted: the slot's default names a built-in texture, which is taken instead.
    material.SetTexEnv(Id("_Wants2D"), ShaderPropertySheet::TexEnv{22, 4, 2, 0, Id("black"), -1, -1, -1});
    // An empty slot without a built-in default: the search goes on and ends at the default texture.
    material.SetTexEnv(Id("_Empty"), ShaderPropertySheet::TexEnv{0, 0, 2, 0, Id("_NotBuiltin"), -1, -1, -1});

    bool fallback = false;
    const std::vector<uint8_t> out = Prepare(params, &material, nullptr, nullptr, &fallback);
    Bytes expected;
    expected.U32(0xFFFF).U32(5);
    expected.U32(0).U32(4).U32(21);
    expected.U32(1).U32(0xFFFFFFFF).U32(77);
    expected.U32(2).U32(0xFFFFFFFF).U32(55);
    // "white" holds a 2D texture, not a cube: default of dimension 4.
    expected.U32(3).U32(0xFFFFFFFF).U32(1004);
    expected.U32(4).U32(0xFFFFFFFF).U32(1002);
    expected.U32(0xFFFFFFFF).U32(0);
    EXPECT_EQ(out, expected.bytes);
    // Set because at least one texture, here the fourth and the fifth, ended at a default.
    EXPECT_TRUE(fallback);

    // Without the query every default texture is id 0; from the sheet alone only fitting slots count.
    SetDefaultTextureIdQuery(nullptr);
    Bytes fromSheet;
    // The count is that of the records written, not of the parameters. The texture of the wrong
    // dimension and the empty slot are dropped, and the slots' default names are not followed.
    fromSheet.U32(0xFFFF).U32(1).U32(0).U32(4).U32(21).U32(0xFFFFFFFF).U32(0);
    EXPECT_EQ(PrepareFromSheet(params, material), fromSheet.bytes);

    bool noFallback = false;
    GpuProgramParameters found;
    found.AddTextureParam("_AnyDim", 0, -1, 1, nullptr);
    found.Finalize();
    Prepare(found, &material, nullptr, nullptr, &noFallback);
    EXPECT_FALSE(noFallback);
}

TEST_F(GpuProgramValuesTest, BuiltinValuesTakeTheirTableCounts)
{
    GpuProgramParameters params;
    params.AddValueParam("_Time", 0, 0, 0, 4, -1, nullptr);
    params.AddValueParam("plimo_LightColor", 1, 8, 0, 4, -1, nullptr);
    params.AddValueParam("plimo_SpotDirection", 2, 10, 0, 4, -1, nullptr);
    params.AddMatrixParamDefault("plimo_MatrixVP", 3, 0, 0, 4, 4, -1, nullptr);
    params.AddMatrixParamDefault("_Unset", 4, 0, 0, 4, 4, -1, nullptr);
    params.Finalize();

    const std::vector<uint8_t> out = Prepare(params, nullptr, nullptr);
    Bytes expected;
    // Vectors in list order: _Time, plimo_LightColor, plimo_SpotDirection.
    expected.Header(1, 0).Floats(builtins.vectors + 4 * 73, 4);
    expected.Header(8, 1).Floats(builtins.vectors, 32);
    // Ten vectors are wanted, but this built-in has eight, starting at vector 16. The other two
    // are filled with zeros and not with the table's next entries.
    expected.Header(10, 2).Floats(builtins.vectors + 4 * 16, 32).Zeros(2 * 16);
    expected.Header(1, 3).Floats(builtins.matrices + 16 * 3, 16);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A matrix found nowhere becomes the identity, whereas unset vectors and scalars become zero.
    expected.Header(1, 4).Floats(identity, 16).U32(0xFFFF);
    expected.U32(0).U32(0xFFFFFFFF).U32(0);
    EXPECT_EQ(out, expected.bytes);
}

// A built-in name read as a bigger kind than its table holds stops at the end of the device's block.
TEST_F(GpuProgramValuesTest, BuiltinNamesOfAnotherKindNeverReadPastTheBlock)
{
    GpuProgramParameters params;
    params.AddMatrixParamDefault("plimo_LightIndicesOffsetAndCount", 0, 0, 0, 4, 4, -1, nullptr);
    params.AddMatrixParamDefault("plimo_ProbeVolumeSH", 1, 0, 0, 4, 4, -1, nullptr);
    params.Finalize();
    const std::vector<uint8_t> out = Prepare(params, nullptr, nullptr);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Bytes expected;
    // No part of the table is copied: both matrices are written as the whole identity, like a
    // matrix that is set nowhere.
    expected.Header(1, 0).Floats(identity, 16).Header(1, 1).Floats(identity, 16).U32(0xFFFF);
    expected.U32(0).U32(0xFFFFFFFF).U32(0);
    EXPECT_EQ(out, expected.bytes);
}

GpuProgramPatchRecord Record(uint64_t offset, int32_t name, int32_t source, int32_t textureIndex, uint16_t sampler,
                             uint16_t found, uint16_t elements)
{
    GpuProgramPatchRecord r;
    // Records are compared as raw memory, so padding and unused bytes have to be zero as well.
    std::memset(&r, 0, sizeof(r));
    r.streamOffset = offset;
    r.name = name;
    r.sourceIndex = source;
    r.textureIndex = textureIndex;
    r.samplerIndex = sampler;
    r.foundCount = found;
    r.elementCount = elements;
    return r;
}

// The list is not const because the unused bytes are cleared in place before the comparison. The
// size check leaves the function on a mismatch, so the loop cannot index past either list.
void ExpectRecords(dynamic_array<GpuProgramPatchRecord>& actual, const std::vector<GpuProgramPatchRecord>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        std::memset(actual[i].unused, 0, sizeof(actual[i].unused));
        EXPECT_EQ(0, std::memcmp(&actual[i], &expected[i], sizeof(GpuProgramPatchRecord))) << i;
    }
}

TEST_F(GpuProgramValuesTest, PatchRecordsNoteEverythingNotFromTheMaterial)
{
    builtins.SetTexture(0, 55, 2);
    GpuProgramParameters params;
    params.AddValueParam("_MatS", 0, 0, 0, 1, -1, nullptr);     // material: no record
    params.AddValueParam("_GlobS", 1, 0, 0, 1, -1, nullptr);    // global
    params.AddValueParam("<noninit>", 2, 0, 0, 1, -1, nullptr); // unset: no record
    params.AddValueParam("_Time", 3, 0, 0, 4, -1, nullptr);     // built-in
    params.AddValueParam("_Nowhere", 4, 3, 0, 4, -1, nullptr);  // default
    params.AddTextureParam("_MatT", 0, 1, 2, nullptr);
    params.AddTextureParam("_GlobT", 1, 2, 2, nullptr);
    params.AddTextureParam("white", 2, 3, 2, nullptr);
    params.AddBufferParam("_MatB", 0, nullptr);
    params.AddBufferParam("_GlobB", 1, nullptr);
    params.Finalize();

    ShaderPropertySheet material;
    material.SetFloat(Id("_MatS"), 1.0f);
    material.SetTextureByID(Id("_MatT"), 31, 2, 0);
    material.SetBuffer(Id("_MatB"), 8);
    material.SetBuffer(Id("_GlobB"), 0); // a zero handle in the material falls through to the global sheet
    ShaderPropertySheet global;
    // Takes the first four bytes of the global sheet's values, so "_GlobS" lies at offset 4. With
    // it at 0, a source index that was never filled in would look right.
    global.SetFloat(Id("_Pad"), 0.0f);
    global.SetFloat(Id("_GlobS"), 2.0f);
    global.SetTextureByID(Id("_GlobT"), 32, 2, 0);
    global.SetBuffer(Id("_GlobB"), 9);

    GpuProgramPatchList patches;
    // A base other than 0 shows that it is added to each recorded offset.
    const uint64_t base = 1000;
    const std::vector<uint8_t> out = Prepare(params, &material, &global, &patches, nullptr, base);

    // Scalars: _MatS at 0 (header 0..3, value 4), _GlobS header 8 value 12, <noninit> header 16 value 20.
    ExpectRecords(patches.values[GpuProgramPatchList::kScalars], {Record(base + 12, Id("_GlobS"), 4, 0, 0, 1, 1)});
    // Vectors: _Time header 24 value 28; _Nowhere header 44 values 48.
    ExpectRecords(patches.values[GpuProgramPatchList::kVectors],
                  {Record(base + 28, Id("_Time"), 73, 0, 0, 1, 1), Record(base + 48, Id("_Nowhere"), -1, 0, 0, 1, 3)});
    EXPECT_TRUE(patches.values[GpuProgramPatchList::kMatrices].empty());
    EXPECT_EQ(patches.valueElementCounts[GpuProgramPatchList::kScalars], 1u);
    // Counts elements and not records: one for "_Time" and three for "_Nowhere".
    EXPECT_EQ(patches.valueElementCounts[GpuProgramPatchList::kVectors], 4u);
    EXPECT_EQ(patches.valueElementCounts[GpuProgramPatchList::kMatrices], 0u);
    // Section end at 96; texture count at 100; records at 104, 116, 128.
    const int32_t globalTextureOffset = global.FindTextureValueOffset(Id("_GlobT"));
    // A texture's offset is that of its whole record, while values and buffers are recorded at the
    // data itself. For "white" the source is its index in the built-in table.
    ExpectRecords(patches.textures, {Record(base + 116, Id("_GlobT"), globalTextureOffset, 1, 2, 1, 1),
                                     Record(base + 128, static_cast<int32_t>(0xC0000000u), 0, 2, 3, 1, 1)});
    EXPECT_EQ(patches.textureCount, 2u);
    // Buffers from 140: {0, 8}, then {1, handle at 152}.
    ExpectRecords(patches.buffers, {Record(base + 152, Id("_GlobB"), global.FindBufferValueOffset(Id("_GlobB")), 0, 0, 1, 1)});
    EXPECT_EQ(patches.bufferCount, 1u);
    uint32_t handle;
    std::memcpy(&handle, out.data() + 152, 4);
    EXPECT_EQ(handle, 9u);
    uint32_t textureID;
    std::memcpy(&textureID, out.data() + 128 + 8, 4);
    EXPECT_EQ(textureID, 55u);
}

// Random programs and sheets: what PrepareValues and PrepareValuesFromSheet write never passes the bound.
TEST_F(GpuProgramValuesTest, SizeBoundCoversEveryRandomProgram)
{
    // The fixed seed makes each run draw the same programs, so a failing round can be repeated.
    std::mt19937 random(1234);
    // Gives 0 to n - 1; n must be positive.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* names[] = {"_R0", "_R1", "_R2", "_R3", "_Time", "plimo_LightColor", "plimo_MatrixVP", "white",
                           "plimo_WorldToShadow", "<noninit>", "_ShadowOffsets"};
    const int nameCount = static_cast<int>(sizeof(names) / sizeof(names[0]));
    builtins.SetTexture(0, 5, 2);
    for (int round = 0; round < 300; ++round)
    {
        GpuProgramParameters params;
        const int bufferCount = pick(3);
        params.GetConstantBuffers().resize_initialized(bufferCount);
        for (int b = 0; b < bufferCount; ++b)
            params.GetConstantBuffers()[b].kind = pick(3);
        const int valueCount = pick(12);
        for (int v = 0; v < valueCount; ++v)
        {
            // Gives -1 for the globals or the index of an existing buffer, so no value is refused
            // for a missing one.
            const int buffer = pick(bufferCount + 1) - 1;
            const char* name = names[pick(nameCount)];
            const int arraySize = pick(3) == 0 ? pick(12) : 0;
            if (pick(3) == 0)
                params.AddMatrixParam(name, v, arraySize, 0, 1 + pick(4), 1 + pick(4), buffer,
                                      ValueParameter::kMatrix | (pick(2) << 1), nullptr);
            else
                params.AddValueParam(name, v, arraySize, 0, 1 + pick(4), buffer, nullptr);
        }
        for (int t = pick(4); t > 0; --t)
            params.AddTextureParam(names[pick(nameCount)], t, pick(3) - 1, pick(5), nullptr);
        for (int b = pick(3); b > 0; --b)
            params.AddBufferParam(names[pick(nameCount)], b, nullptr);
        for (int s = pick(3); s > 0; --s)
            params.GetSamplers().push_back(static_cast<uint64_t>(random()));
        params.Finalize();

        ShaderPropertySheet sheets[2];
        for (ShaderPropertySheet& sheet : sheets)
            for (int p = pick(10); p > 0; --p)
            {
                // Sheets use only the first four names, which leaves the others to the built-in
                // tables and the defaults.
                const int32_t name = Id(names[pick(4)]);
                switch (pick(5))
                {
                case 0:
                    // Only the sizes matter here, so no data is given. Counts of 1 to 20 against
                    // array sizes of up to 11 make both cutting and padding occur.
                    sheet.SetArray(name, ShaderPropertySheet::kFloat, nullptr, 1 + pick(20));
                    break;
                case 1:
                    sheet.SetArray(name, ShaderPropertySheet::kVector, nullptr, 1 + pick(20));
                    break;
                case 2:
                    sheet.SetArray(name, ShaderPropertySheet::kMatrix, nullptr, 1 + pick(20));
                    break;
                case 3:
                    sheet.SetTextureByID(name, pick(3), pick(5), 0);
                    break;
                default:
                    sheet.SetBuffer(name, static_cast<uint32_t>(pick(3)));
                    break;
                }
            }
        GpuProgramPatchList patches;
        SCOPED_TRACE(round);
        // The results are dropped because the checks are inside the two helpers; the trace above
        // adds the round number to a failure.
        Prepare(params, &sheets[0], &sheets[1], &patches);
        PrepareFromSheet(params, sheets[0]);
    }
}

TEST(UniformValueCache, OffsetsFollowTheListsAndNewValuesAreQuietNaN)
{
    GpuProgramParameters params;
    params.AddValueParam("_S", 0, 0, 0, 1, -1, nullptr);
    params.AddValueParam("_V", 1, 3, 0, 4, -1, nullptr);
    params.AddMatrixParamDefault("_M", 2, 0, 0, 4, 4, -1, nullptr);
    params.GetConstantBuffers().resize_initialized(1);
    params.AddValueParam("_C", 0, 0, 0, 2, 0, nullptr);
    params.AddMatrixParamDefault("_CM", 16, 2, 0, 3, 4, 0, nullptr);
    params.Finalize();

    UniformValueCache cache;
    BuildUniformValueCache(cache, params);
    const std::vector<int32_t> offsets(cache.offsets.begin(), cache.offsets.end());
    // Offsets count floats, without padding: 1 for "_S", 3 * 4 for "_V" and 16 for "_M" lead to
    // 29, where the constant buffer's values go on. "_C" takes 2, and "_CM" at 31 takes 2 * 3 * 4
    // = 24, which gives the 55 in all.
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 1, 13, 29, 31}));
    ASSERT_EQ(cache.values.size(), 55u);
    for (float value : cache.values)
    {
        // The bits are compared because a NaN is not equal even to itself, so comparing floats
        // would fail. For the same reason an entry not yet set cannot equal a real value.
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        EXPECT_EQ(bits, 0x7FC00000u);
    }
}
} // namespace
