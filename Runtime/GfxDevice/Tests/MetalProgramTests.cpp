/*
 * Checks how Metal GPU programs are created from blobs and how their constants reach the ring
 * buffer. The creation tests build a blob from an entry name and source, make a program from it
 * and compare its stage, support flag, function and console output, for sound and damaged blobs.
 * The constant tests describe parameters, produce a byte stream of values by hand or from a
 * property sheet, reserve a ring slot for the program's stage and buffer, and let
 * WriteProgramConstants copy the stream there. The slot is filled with 0xEE beforehand, so the
 * checks also show which bytes were left alone.
 */
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramFactory.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Holds a vertex and a fragment function in one source, so the entry name in the blob alone
// decides which of them a program gets.
const char* kSource = "#include <metal_stdlib>\n"
                      "struct V { float4 pos [[position]]; };\n"
                      "vertex V xlatMtlMain(uint id [[vertex_id]]) { V v; return v; }\n"
                      "fragment half4 fragMain(V in [[stage_in]]) { return half4(1); }\n";

// The damaged-blob test relies on this layout: a four-byte source offset, the entry name, a NUL,
// then the source at that offset.
std::vector<uint8_t> Blob(const char* entry, const char* source)
{
    return MetalProgramBlob(entry, source);
}

// Appends the four bytes in host order with no padding, so headers and floats follow each other
// directly as the stream reader expects.
void Word(std::vector<uint8_t>& out, uint32_t value)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + 4);
}

// Appends raw float bits without a count or any conversion. The header written before must
// therefore announce the right parameter, and NaN or out-of-range values reach
// WriteProgramConstants unchanged.
void Floats(std::vector<uint8_t>& out, std::initializer_list<float> values)
{
    for (float value : values)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        out.insert(out.end(), bytes, bytes + 4);
    }
}
} // namespace

TEST_F(MetalDeviceTest, ProgramsCompileTheirEntryPointAndReportFailures)
{
    // CreateGpuProgramMetal takes no device argument, so the fixture's device is requested first.
    Device();
    struct Case
    {
        int type;
        const char* entry;
        bool supported;
        // Kept apart from the support flag because the two can differ: a blob with an offset past
        // its end gives a supported program without a function.
        bool hasFunction;
    } cases[] = {
        {23, "xlatMtlMain", true, true}, {24, "fragMain", true, true}, {24, "missing", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        // Declared inside the loop so that each case sees only its own output; the comparison
        // below is with the whole text, not a part of it.
        ConsoleCapture console;
        const std::vector<uint8_t> blob = Blob(c.entry, kSource);
        GpuProgramMetal* program = CreateGpuProgramMetal(c.type, blob.data(), blob.size());
        EXPECT_EQ(c.type == 23 ? 1 : 2, program->GetStage());
        EXPECT_EQ(c.type == 23 ? 1 : 2, program->m_StageKind);
        EXPECT_EQ(2, program->m_ProgramForm);
        EXPECT_EQ(c.supported, program->IsSupported());
        EXPECT_EQ(c.hasFunction, program->GetFunction() != nullptr);
        if (!c.hasFunction)
        {
            EXPECT_EQ("Metal: Failed to get shader entry point 'missing'\n", console.Get());
        }
        PLIMO_DELETE(program, kMemGfxDevice);
    }

    // Set after the loop, since the cases above need compilation to succeed. From here the same
    // valid source fails with the reason given below.
    Layer().settings().failCompilation = true;
    Layer().settings().compileErrorReason = "program_source:3:8: error: unknown type name 'V2'";
    ConsoleCapture console;
    const std::vector<uint8_t> blob = Blob("xlatMtlMain", kSource);
    GpuProgramMetal* program = CreateGpuProgramMetal(23, blob.data(), blob.size());
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(nullptr, program->GetFunction());
    const std::string& printed = console.Get();
    // Position 0 means the failure text comes first in the output; the next check only asks that
    // the source is printed somewhere as well.
    EXPECT_EQ(0u, printed.find("Compilation failed\nprogram_source:3:8: error: unknown type name 'V2'\n\n"));
    EXPECT_NE(std::string::npos, printed.find("vertex V xlatMtlMain"));
    PLIMO_DELETE(program, kMemGfxDevice);
}

TEST_F(MetalDeviceTest, DamagedBlobsGiveProgramsWithoutAFunctionAndReadNothingPastThem)
{
    Device();
    // The name has 11 characters and starts after the four offset bytes, so index 15 is its NUL.
    // Overwriting that one byte leaves the offset and the source intact.
    std::vector<uint8_t> noTerminator = Blob("xlatMtlMain", kSource);
    // The name runs into the source: no NUL before the source offset.
    noTerminator[4 + std::strlen("xlatMtlMain")] = 'x';
    // The offset reads 200 in a blob of six bytes, while the name "a" is properly terminated. This
    // case expects IsSupported to be true and the function to be null, so callers can't take
    // support as proof that a function exists.
    const std::vector<uint8_t> offsetPastEnd = {200, 0, 0, 0, 'a', 0};
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool supported;
    } cases[] = {
        {"empty", {}, false},
        {"three bytes", {5, 0, 0}, false},
        {"no terminator", noTerminator, false},
        {"offset past the end", offsetPastEnd, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Exactly sized copies, so that any read past the blob is caught.
        uint8_t* exact = c.bytes.empty() ? nullptr : new uint8_t[c.bytes.size()];
        // The empty case passes a null pointer with size 0; memcpy is skipped because it must not
        // be given null, even for zero bytes.
        if (exact != nullptr)
            std::memcpy(exact, c.bytes.data(), c.bytes.size());
        GpuProgramMetal* program = CreateGpuProgramMetal(24, exact, c.bytes.size());
        EXPECT_EQ(nullptr, program->GetFunction());
        EXPECT_EQ(c.supported, program->IsSupported());
        PLIMO_DELETE(program, kMemGfxDevice);
        // Released only after the program is gone, so the bytes stay valid for the program's whole
        // life. For the empty case this is delete[] on null, which does nothing.
        delete[] exact;
    }
}

// The rule is truncation toward zero, saturation at the int32 limits and 0 for NaN. So -1.5 gives
// -1 where rounding down would give -2, and 3e9 gives 2147483647. A plain C++ cast has undefined
// behaviour for NaN and for values out of range, which is why callers need the function.
TEST(MetalProgramConstants, FloatsBecomeIntegersByTheProjectsRule)
{
    const struct
    {
        float value;
        int32_t expected;
    } cases[] = {{1.5f, 1},
                 {-1.5f, -1},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {3e9f, 2147483647},
                 {-3e9f, -2147483647 - 1},
                 {std::numeric_limits<float>::infinity(), 2147483647},
                 {0.99f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ConvertFloatToInt(c.value)) << c.value;
}

// Covers each conversion with a hand-written stream, so the expected bytes don't depend on the
// code that normally prepares values.
TEST_F(MetalDeviceTest, ProgramConstantsAreConvertedIntoTheRingSlotsOfTheirStage)
{
    GfxDeviceMetal& device = Device();
    const std::vector<uint8_t> blob = Blob("fragMain", kSource);
    GpuProgramMetal* program = CreateGpuProgramMetal(24, blob.data(), blob.size());

    // One constant buffer in slot 2; each parameter at its byte offset.
    GpuProgramParameters parameters;
    ConstantBuffer buffer;
    // The same 2 must be the last argument of AddSlot and GetSlotData below; their first argument,
    // also 2, is the stage of a type 24 program.
    buffer.bindIndex = 2;
    buffer.size = 256;
    // After the leading 0 come the byte offset, the element count (0 for a single value), the
    // type, two dimensions and the matrix flag. The position in this table is the index that the
    // stream headers refer to.
    const ValueParameter params[] = {
        {0, 0, 0, 1, 1, 1, 0},   // int scalar
        {0, 4, 0, 2, 1, 1, 0},   // bool scalar
        {0, 8, 0, 3, 1, 1, 0},   // half scalar
        {0, 12, 0, 4, 1, 1, 0},  // short scalar
        {0, 16, 0, 0, 1, 4, 0},  // float4
        {0, 32, 0, 0, 1, 3, 0},  // float3, written as 16 bytes
        {0, 48, 0, 0, 1, 1, 0},  // float scalar
        {0, 64, 2, 0, 1, 2, 0},  // float2[2]: the first two floats of each 16-byte element
        {0, 96, 2, 1, 1, 1, 0},  // int[2]
        {0, 112, 0, 0, 4, 4, 1}, // float4x4
    };
    for (const ValueParameter& p : params)
        buffer.parameters.push_back(p);
    parameters.GetConstantBuffers().push_back(buffer);

    std::vector<uint8_t> values;
    Word(values, 0xFFFF); // the global section: empty on Metal
    // A header holds the element count in its high half and the parameter index in its low half:
    // (2u << 16) | 7 is 0x00020007, two elements of parameter 7. The payload length is not stored,
    // so it must match what the parameter's shape implies, or the next header is read from the
    // wrong place.
    Word(values, (1u << 16) | 0);
    Floats(values, {1.5f});
    Word(values, (1u << 16) | 1);
    Floats(values, {0.25f});
    Word(values, (1u << 16) | 2);
    Floats(values, {1.0f});
    Word(values, (1u << 16) | 3);
    // 70000 is 0x11170, and the short keeps the low 16 bits, 0x1170 or 4464. Shorts wrap here,
    // whereas 32-bit integers saturate.
    Floats(values, {70000.0f});
    Word(values, (1u << 16) | 4);
    Floats(values, {1, 2, 3, 4});
    Word(values, (1u << 16) | 5);
    // A float3 takes four floats from the stream, and the fourth is copied too: 99 is expected at
    // 32 + 12 = 44.
    Floats(values, {5, 6, 7, 99});
    Word(values, (1u << 16) | 6);
    Floats(values, {-8});
    Word(values, (2u << 16) | 7);
    // The source advances 16 bytes per element but the destination only 8, so the second element
    // lands at 72 rather than 80. The 77s are padding that must be skipped.
    Floats(values, {1, 2, 77, 77, 3, 4, 77, 77});
    Word(values, (2u << 16) | 8);
    // An int array takes one float per element, unlike the float2 array above, and each is
    // converted on its own: -1 at offset 96 and 0 at 100.
    Floats(values, {-1.5f, std::numeric_limits<float>::quiet_NaN()});
    Word(values, (1u << 16) | 9);
    // The sixteen floats are copied in stream order. The 9 has index 12, so it is expected 48
    // bytes into the matrix, at 160.
    Floats(values, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 8, 7, 1});
    // Closes the section of the one constant buffer, as the first word closed the global section.
    // The three words after it must be present too, because the returned end pointer is compared
    // with the end of the stream.
    Word(values, 0xFFFF);
    Word(values, 0);          // no textures
    Word(values, 0xFFFFFFFF); // no buffers
    Word(values, 0);          // no samplers

    MetalConstantRing& ring = device.GetConstantRing();
    // The slot must be laid out before the write, since WriteProgramConstants gets no destination
    // pointer and has to find it through the device's ring.
    ring.NextBlock();
    ring.AddSlot(2, 256, 2);
    ring.FinishBlock();
    // A recognisable fill makes a write that is too wide visible, for example in the byte after
    // the bool.
    std::memset(ring.GetSlotData(2, 2), 0xEE, 256);
    const uint8_t* end = WriteProgramConstants(device, *program, parameters, values.data());
    EXPECT_EQ(values.data() + values.size(), end);

    const uint8_t* slot = ring.GetSlotData(2, 2);
    // Copies through memcpy, which avoids alignment and aliasing trouble when reading an int from
    // a byte buffer.
    auto readInt = [slot](size_t offset)
    {
        int32_t value;
        std::memcpy(&value, slot + offset, 4);
        return value;
    };
    auto readFloat = [slot](size_t offset)
    {
        float value;
        std::memcpy(&value, slot + offset, 4);
        return value;
    };
    uint16_t half, shortValue;
    std::memcpy(&half, slot + 8, 2);
    std::memcpy(&shortValue, slot + 12, 2);
    EXPECT_EQ(1, readInt(0));
    // The input was 0.25: a bool tests for non-zero, while truncating as for an int would have
    // given 0.
    EXPECT_EQ(1, slot[4]);
    EXPECT_EQ(0xEE, slot[5]); // a bool is one byte
    // 0x3C00 is the bit pattern of 1.0 in half precision.
    EXPECT_EQ(0x3C00, half);
    EXPECT_EQ(uint16_t(70000 & 0xFFFF), shortValue);
    EXPECT_EQ(4.0f, readFloat(28));
    EXPECT_EQ(99.0f, readFloat(44));
    EXPECT_EQ(-8.0f, readFloat(48));
    EXPECT_EQ(0xEE, slot[52]); // a scalar writes 4 bytes
    EXPECT_EQ(2.0f, readFloat(68));
    EXPECT_EQ(3.0f, readFloat(72));
    EXPECT_EQ(4.0f, readFloat(76));
    EXPECT_EQ(-1, readInt(96));
    EXPECT_EQ(0, readInt(100));
    EXPECT_EQ(9.0f, readFloat(112 + 48));
    PLIMO_DELETE(program, kMemGfxDevice);
}

// Built parameters, values prepared from a sheet as the pass code prepares them: single records go by their
// group, an array and what follows it by their headers, conversions on both paths.
TEST_F(MetalDeviceTest, PreparedConstantsOfBuiltParametersLandAtTheirOffsets)
{
    GfxDeviceMetal& device = Device();
    const std::vector<uint8_t> blob = Blob("fragMain", kSource);
    GpuProgramMetal* program = CreateGpuProgramMetal(24, blob.data(), blob.size());
    GpuProgramParameters parameters;
    ConstantBuffer buffer;
    buffer.bindIndex = 1;
    buffer.size = 160;
    parameters.GetConstantBuffers().push_back(buffer);
    parameters.AddValueParam("_S", 0, 0, 0, 1, 0, nullptr);
    // The arguments after the name are offset, element count, type and component count; type 1 is
    // int, as in the hand-written table above.
    parameters.AddValueParam("_I", 4, 0, 1, 1, 0, nullptr);
    parameters.AddValueParam("_V", 16, 0, 0, 4, 0, nullptr);
    parameters.AddValueParam("_V2", 32, 0, 0, 2, 0, nullptr);
    // Two elements of 16 bytes fill 48 to 79, so _After starts right behind them and would show an
    // array that was written too long.
    parameters.AddValueParam("_Arr", 48, 2, 0, 4, 0, nullptr);
    parameters.AddValueParam("_After", 80, 0, 0, 4, 0, nullptr);
    parameters.AddMatrixParam("_M", 96, 0, 0, 4, 4, 0, ValueParameter::kMatrix, nullptr);
    // Runs once all parameters are added and before any values are prepared from them.
    parameters.Finalize();

    ShaderPropertySheet sheet;
    sheet.SetFloat(FastPropertyName::IDFromString("_S"), 1.5f);
    // Becomes -7, not -8, which shows that prepared single values follow the same truncation rule.
    sheet.SetFloat(FastPropertyName::IDFromString("_I"), -7.9f);
    sheet.SetVector(FastPropertyName::IDFromString("_V"), Vector4f(1, 2, 3, 4));
    // The 77s lie beyond the two declared components. They must not reach the ring, so byte 40,
    // right after 32 + 8, has to keep its fill.
    sheet.SetVector(FastPropertyName::IDFromString("_V2"), Vector4f(5, 6, 77, 77));
    const float array[2][4] = {{10, 11, 12, 13}, {14, 15, 16, 17}};
    sheet.SetArray(FastPropertyName::IDFromString("_Arr"), ShaderPropertySheet::kVector, array, 2);
    sheet.SetVector(FastPropertyName::IDFromString("_After"), Vector4f(9, 8, 7, 6));
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // Element 12 sits 48 bytes into the matrix, so 42 is looked for at 96 + 48 = 144.
    matrix.m_Data[12] = 42.0f;
    sheet.SetMatrix(FastPropertyName::IDFromString("_M"), matrix);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    // The stream made here is the input of WriteProgramConstants below. Both sides must agree on
    // its exact length, which the comparison of the end pointers checks.
    parameters.PrepareValues(GetBuiltinShaderValues(device), &sheet, nullptr, values, 0, nullptr, nullptr);

    MetalConstantRing& ring = device.GetConstantRing();
    ring.NextBlock();
    ring.AddSlot(2, 160, 1);
    ring.FinishBlock();
    std::memset(ring.GetSlotData(2, 1), 0xEE, 160);
    EXPECT_EQ(values.data() + values.size(), WriteProgramConstants(device, *program, parameters, values.data()));
    const uint8_t* slot = ring.GetSlotData(2, 1);
    auto floatAt = [slot](size_t offset)
    {
        float value;
        std::memcpy(&value, slot + offset, 4);
        return value;
    };
    int32_t converted;
    std::memcpy(&converted, slot + 4, 4);
    EXPECT_EQ(1.5f, floatAt(0));
    EXPECT_EQ(-7, converted);
    EXPECT_EQ(4.0f, floatAt(28));
    EXPECT_EQ(6.0f, floatAt(36));
    EXPECT_EQ(0xEE, slot[40]); // two components write 8 bytes
    EXPECT_EQ(10.0f, floatAt(48));
    EXPECT_EQ(17.0f, floatAt(76));
    EXPECT_EQ(9.0f, floatAt(80));
    EXPECT_EQ(42.0f, floatAt(96 + 48));
    PLIMO_DELETE(program, kMemGfxDevice);
}

// A property set carries only what its sheet holds: a value missing in the middle of a group leaves its
// bytes in the ring as they were, and the values after it still land at their own offsets.
TEST_F(MetalDeviceTest, ConstantsOfASheetLackingValuesLeaveTheMissingOnesUntouched)
{
    GfxDeviceMetal& device = Device();
    const std::vector<uint8_t> blob = Blob("fragMain", kSource);
    GpuProgramMetal* program = CreateGpuProgramMetal(24, blob.data(), blob.size());
    GpuProgramParameters parameters;
    ConstantBuffer buffer;
    buffer.bindIndex = 1;
    buffer.size = 256;
    parameters.GetConstantBuffers().push_back(buffer);
    parameters.AddValueParam("_S0", 0, 0, 0, 1, 0, nullptr);
    parameters.AddValueParam("_S1", 4, 0, 0, 1, 0, nullptr);
    parameters.AddValueParam("_S2", 8, 0, 1, 1, 0, nullptr);
    parameters.AddValueParam("_V0", 16, 0, 0, 4, 0, nullptr);
    parameters.AddValueParam("_V1", 32, 0, 0, 4, 0, nullptr);
    parameters.AddValueParam("_V2", 48, 0, 0, 4, 0, nullptr);
    parameters.AddMatrixParam("_M0", 64, 0, 0, 4, 4, 0, ValueParameter::kMatrix, nullptr);
    parameters.AddMatrixParam("_M1", 128, 0, 0, 4, 4, 0, ValueParameter::kMatrix, nullptr);
    parameters.AddMatrixParam("_M2", 192, 0, 0, 4, 4, 0, ValueParameter::kMatrix, nullptr);
    parameters.Finalize();

    // _S1, _V1 and _M0 are never set. That leaves a gap in the middle of the scalars and of the
    // vectors, and one at the start of the matrices.
    ShaderPropertySheet sheet;
    sheet.SetFloat(FastPropertyName::IDFromString("_S0"), 1.5f);
    sheet.SetFloat(FastPropertyName::IDFromString("_S2"), -2.5f);
    sheet.SetVector(FastPropertyName::IDFromString("_V0"), Vector4f(1, 2, 3, 4));
    sheet.SetVector(FastPropertyName::IDFromString("_V2"), Vector4f(5, 6, 7, 8));
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.m_Data[12] = 42.0f;
    sheet.SetMatrix(FastPropertyName::IDFromString("_M1"), matrix);
    sheet.SetMatrix(FastPropertyName::IDFromString("_M2"), matrix);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    // Takes only the sheet, with no built-in values to fall back on, so the absent names stay
    // absent from the stream.
    parameters.PrepareValuesFromSheet(sheet, values);

    MetalConstantRing& ring = device.GetConstantRing();
    ring.NextBlock();
    ring.AddSlot(2, 256, 1);
    ring.FinishBlock();
    std::memset(ring.GetSlotData(2, 1), 0xEE, 256);
    EXPECT_EQ(values.data() + values.size(), WriteProgramConstants(device, *program, parameters, values.data()));
    const uint8_t* slot = ring.GetSlotData(2, 1);
    auto floatAt = [slot](size_t offset)
    {
        float value;
        std::memcpy(&value, slot + offset, 4);
        return value;
    };
    // True only if each byte in the range still has the 0xEE fill, so a missing value that was
    // written as zeros fails the check.
    auto untouched = [slot](size_t offset, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            if (slot[offset + i] != 0xEE)
                return false;
        return true;
    };
    int32_t converted;
    std::memcpy(&converted, slot + 8, 4);
    EXPECT_EQ(1.5f, floatAt(0));
    EXPECT_TRUE(untouched(4, 4));
    // -2.5 truncated. Its neighbour _S1 is missing, so this also shows that the int neither moved
    // down to offset 4 nor lost its conversion.
    EXPECT_EQ(-2, converted);
    EXPECT_EQ(4.0f, floatAt(28));
    EXPECT_TRUE(untouched(32, 16));
    EXPECT_EQ(5.0f, floatAt(48));
    // All 64 bytes of _M0 stay as they were, while _M1 still starts at 128.
    EXPECT_TRUE(untouched(64, 64));
    EXPECT_EQ(42.0f, floatAt(128 + 48));
    EXPECT_EQ(42.0f, floatAt(192 + 48));
    // Element 15 of the last matrix occupies bytes 252 to 255, the end of the 256-byte buffer, so
    // the matrix was copied to its end.
    EXPECT_EQ(1.0f, floatAt(192 + 60));
    PLIMO_DELETE(program, kMemGfxDevice);
}

// The program factory fills the vertex-input table from the stored program; pipelines read it from there.
TEST_F(MetalDeviceTest, ProgramsMadeByTheFactoryReadTheirVertexInputsFromTheStoredTable)
{
    Device();
    const std::vector<uint8_t> blob = Blob("xlatMtlMain", kSource);
    // The length is passed explicitly because the blob contains zero bytes; building the string
    // from the pointer alone would stop at the first one.
    const core::string source(reinterpret_cast<const char*>(blob.data()), blob.size());
    CreateGpuProgramOutput output;
    // Maps channel 0 to input 0, 2 to 1 and 5 to 3. The remaining entries are left as a fresh
    // output has them and must read back as -1.
    output.channelMap[0] = 0;
    output.channelMap[2] = 1;
    output.channelMap[5] = 3;
    GpuProgram* program = CreateGpuProgramForRenderer(kGfxRendererMetal, GetGraphicsCaps(), 23, source, output);
    ASSERT_NE(nullptr, program);
    const GpuProgramMetal* metal = static_cast<const GpuProgramMetal*>(program);
    const int expected[8] = {0, -1, 1, -1, -1, 3, -1, -1};
    for (int channel = 0; channel < 8; ++channel)
        EXPECT_EQ(expected[channel], metal->GetVertexInputIndex(channel)) << channel;
    // A channel beyond the eight checked above is answered with -1, the same as an unmapped one.
    EXPECT_EQ(-1, metal->GetVertexInputIndex(8));
    PLIMO_DELETE(program, kMemGfxDevice);
}
