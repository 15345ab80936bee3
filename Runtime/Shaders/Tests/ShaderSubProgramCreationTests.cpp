// Sub-programs made from stored variants: hardware tiers, program types, code from the shader's
// program blob, channel remapping, parameter registration, constant-buffer kinds and the device limits.
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Serialized/ProgramBlobWriter.h"
#include "Runtime/Shaders/Serialized/SerializedSubProgram.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"
#include "Runtime/Shaders/Tests/ShaderLabTestDevice.h"
#include "Runtime/Shaders/Tests/TestShader.h"

#include <gtest/gtest.h>

#include <optional>

using namespace shaderlabtest;
using ShaderLab::SubProgram;

namespace
{
enum
{
    kGLSLType = 4,
    // Never put in the caps by this fixture, so a renderer that checks its list refuses it.
    kUnlistedGLSLType = 5,
    // Accepted although the caps do not list it, which lets a test change renderer without
    // changing the variant.
    kUnknownType = 30,
};

// Builds the smallest stored variant. The code bytes are copied without the closing zero, so an
// empty string gives a record with no code at all.
SerializedSubProgram Variant(int32_t type = kGLSLType, const char* code = "outer")
{
    SerializedSubProgram program;
    program.m_GpuProgramType = type;
    program.m_Code.assign(reinterpret_cast<const uint8_t*>(code),
                          reinterpret_cast<const uint8_t*>(code) + std::strlen(code));
    return program;
}

// Each test starts on a fresh device with small limits and can change renderer midway through
// Reinstall. Sub-programs belong to the device that made them, so a test destroys them before it
// reinstalls.
class SubProgramCreation : public ::testing::Test
{
protected:
    void SetUp() override { Reinstall(kGfxRendererOpenGLES3x); }
    void TearDown() override
    {
        scope.reset();
        ClearLogMessageOnceSet();
    }

    void Reinstall(GfxDeviceRenderer renderer)
    {
        // The old device scope ends before the next one starts, so two never overlap.
        scope.reset();
        scope.emplace(renderer);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.supportedGpuProgramTypes[0] = kGLSLType;
        caps.supportedGpuProgramTypeCount = 1;
        caps.activeTier = 1;
        // The limits are kept tiny so that a third texture or a second random write target is
        // already one too many.
        caps.maxTexUnits = 2;
        caps.maxRandomWriteTargets = 1;
        // Messages logged once are remembered outside the fixture. Without this a message already
        // given by an earlier test would be missing from the log here.
        ClearLogMessageOnceSet();
    }

    // The names of the variant's parameters are gathered into propertyIDs, which keeps growing
    // over the calls made in one test.
    SubProgram* Create(const SerializedSubProgram& serialized, Shader* owner = nullptr)
    {
        return Shader::CreateSubProgram(serialized, &propertyIDs, owner);
    }
    // Takes null as well, because a refused variant yields no sub-program.
    void Destroy(SubProgram* subProgram)
    {
        if (subProgram != nullptr)
            CurrentGfxDevice().DestroySubProgram(subProgram);
    }
    // The owner's blob holds the given entries.
    void SetBlob(Shader& owner, std::initializer_list<const SerializedSubProgram*> programs)
    {
        // Room for four entries, so callers must pass no more than four programs.
        dynamic_array<uint8_t> entries[4] = {
            dynamic_array<uint8_t>(kMemShader), dynamic_array<uint8_t>(kMemShader),
            dynamic_array<uint8_t>(kMemShader), dynamic_array<uint8_t>(kMemShader)};
        size_t count = 0;
        // The order of the list decides the blob index: the first program is entry 0.
        for (const SerializedSubProgram* program : programs)
            ProgramBlob::WriteProgramBlobEntry(*program, entries[count++]);
        // Emptied first, so a second call replaces the blob, damaged bytes included.
        owner.GetProgramBlob().clear();
        ProgramBlob::WriteProgramBlob(entries, count, owner.GetProgramBlob());
    }

    // Optional, so that the device can be replaced in the middle of a test.
    std::optional<DeviceScope> scope;
    dynamic_array<int32_t> propertyIDs{kMemShader};
    LogCapture log;
};

// A variant is made only if both its tier and its program type fit. Tiers 0 and 2 must equal the
// active tier, so 2 under active tier 1 is refused. Tiers 3 and 7 are accepted under an active
// tier they do not equal, and -1 is refused under both tiers tried. Types 0 and 30 pass without
// being listed in the caps, while 1, 5 and 23 do not.
TEST_F(SubProgramCreation, HardwareTiersAndProgramTypes)
{
    const struct
    {
        int32_t tier;
        int32_t activeTier;
        int32_t type;
        bool created;
    } cases[] = {
        {2, 2, kGLSLType, true},   {2, 1, kGLSLType, false},
        {3, 0, kGLSLType, true},   {7, 1, kGLSLType, true},
        {-1, 0, kGLSLType, false}, {-1, 2, kGLSLType, false},
        {0, 0, kGLSLType, true},   {3, 1, kUnlistedGLSLType, false},
        {3, 1, 23, false},         {3, 1, 1, false},
        {3, 1, 0, true},           {3, 1, kUnknownType, true},
    };
    for (const auto& c : cases)
    {
        // Set for each row before Create, which decides by the tier in force at that moment.
        GetGraphicsCaps().activeTier = c.activeTier;
        SerializedSubProgram serialized = Variant(c.type);
        serialized.m_ShaderHardwareTier = c.tier;
        SubProgram* subProgram = Create(serialized);
        // The pointer difference is the row's index, printed when the row fails.
        EXPECT_EQ(subProgram != nullptr, c.created) << &c - cases;
        Destroy(subProgram);
    }
}

// Two things that stop or warn elsewhere are harmless on this renderer: a program type absent from
// the caps, and a blob index whose owner was given no blob.
TEST_F(SubProgramCreation, TheNullDeviceTakesEveryTypeAndMissesNoBlob)
{
    Reinstall(kGfxRendererNull);
    TestShader owner("Test/Null");
    SerializedSubProgram serialized = Variant(kUnlistedGLSLType);
    serialized.m_BlobIndex = 0;
    SubProgram* subProgram = Create(serialized, &owner);
    ASSERT_NE(subProgram, nullptr);
    // The same lookup on the fixture's usual renderer logs a warning, so an empty log shows that
    // the blob was not missed.
    EXPECT_TRUE(log.Entries().empty());
    Destroy(subProgram);
}

TEST_F(SubProgramCreation, CodeComesFromTheBlobEntry)
{
    TestShader owner("Test/Blob");
    SerializedSubProgram inBlob = Variant(kGLSLType, "from the blob");
    // Only the blob entry has this texture. Finding it in the finished sub-program proves that the
    // parameters came from the entry and not from the outer record.
    inBlob.AddTextureParam("_MainTex", 0, 0, 2);
    const SerializedSubProgram unusable = Variant(kUnlistedGLSLType, "other type");
    SetBlob(*owner, {&inBlob, &unusable});

    // The outer record has no code of its own, so HasCode below can hold only through the blob.
    SerializedSubProgram serialized = Variant(kGLSLType, "");
    serialized.m_BlobIndex = 0;
    SubProgram* subProgram = Create(serialized, &owner);
    ASSERT_NE(subProgram, nullptr);
    EXPECT_TRUE(subProgram->HasCode());
    ASSERT_NE(subProgram->GetParameters(), nullptr);
    ASSERT_EQ(subProgram->GetParameters()->GetTextureParams().size(), 1u);
    EXPECT_EQ(subProgram->GetParameters()->GetTextureParams()[0].name,
              FastPropertyName::IDFromString("_MainTex"));
    EXPECT_TRUE(log.Entries().empty());
    Destroy(subProgram);

    // The entry's own program type decides too.
    serialized.m_BlobIndex = 1;
    // The outer record still has type 4, which the caps list, so the refusal comes from type 5 in
    // entry 1.
    EXPECT_EQ(Create(serialized, &owner), nullptr);
}

// Blob trouble costs a warning but not the sub-program: creation goes on with the outer record,
// recognised here by its "_Outer" texture. An entry that isn't there and an entry that can't be
// read have different messages.
TEST_F(SubProgramCreation, AMissingOrDamagedEntryFallsBackToTheStoredRecord)
{
    TestShader owner("Test/Blob");
    const SerializedSubProgram inBlob = Variant();
    SetBlob(*owner, {&inBlob});
    SerializedSubProgram serialized = Variant(kGLSLType, "outer");
    serialized.AddTextureParam("_Outer", 0, 0, 2);

    // An index equal to the entry count is missing.
    serialized.m_BlobIndex = 1;
    SubProgram* subProgram = Create(serialized, &owner);
    ASSERT_NE(subProgram, nullptr);
    EXPECT_EQ(subProgram->GetParameters()->GetTextureParams()[0].name,
              FastPropertyName::IDFromString("_Outer"));
    EXPECT_TRUE(log.Contains("Failed to find expected binary shader data in 'Test/Blob'.", kLogModeWarning));
    Destroy(subProgram);

    // A bad magic, and a table that claims more than the blob holds.
    for (size_t at : {size_t(12), size_t(0)})
    {
        // Emptied for each round, so that a warning from the round before can't satisfy the check.
        log.Clear();
        // Rebuilt each time because the round before left a flipped bit in it.
        SetBlob(*owner, {&inBlob});
        // Flips one bit: at 12 in the entry's magic, at 0 in the table at the head of the blob.
        owner->GetProgramBlob()[at] ^= 0x40;
        serialized.m_BlobIndex = 0;
        subProgram = Create(serialized, &owner);
        ASSERT_NE(subProgram, nullptr) << at;
        EXPECT_EQ(subProgram->GetParameters()->GetTextureParams()[0].name,
                  FastPropertyName::IDFromString("_Outer"));
        EXPECT_TRUE(log.Contains("Failed to load GpuProgram from binary shader data in 'Test/Blob'.",
                                 kLogModeWarning))
            << at;
        Destroy(subProgram);
    }

    // No owner: no blob, and the unknown shader is named.
    log.Clear();
    // The index is still 0, so a blob entry is asked for although there is no shader to take it
    // from.
    subProgram = Create(serialized);
    EXPECT_TRUE(
        log.Contains("Failed to find expected binary shader data in '<unknown shader>'.", kLogModeWarning));
    Destroy(subProgram);
}

// Follows each kind of stored parameter into the finished sub-program and into the shared list of
// property IDs.
TEST_F(SubProgramCreation, ChannelsAndParameters)
{
    SerializedSubProgram serialized = Variant();
    serialized.AddChannelBinding(0, 12, false, nullptr);
    serialized.AddChannelBinding(3, 15, false, nullptr);
    // Target 5 lies outside the range of the two targets above, 12 and 15, and leaves slot 2 at
    // 0xFF, the mark of an unused channel.
    serialized.AddChannelBinding(2, 5, false, nullptr);
    // A stored source map of 0 comes back as 1, while the 0x9 stored further down is kept as it
    // is.
    serialized.m_Channels.m_SourceMap = 0;
    serialized.AddVectorParam("_Color", 0, 0, 0, 4);
    serialized.AddMatrixParam("_Rotation", 16, 0, 0, 3);
    serialized.AddTextureParam("_MainTex", 0, 0, 2);
    serialized.AddSampler(3, 5);
    serialized.AddBufferParam("_Points", 1);
    SubProgram* subProgram = Create(serialized);
    ASSERT_NE(subProgram, nullptr);
    EXPECT_EQ(subProgram->channelRemap[0], 0);
    EXPECT_EQ(subProgram->channelRemap[3], 3);
    EXPECT_EQ(subProgram->channelRemap[2], 0xFF);
    EXPECT_EQ(subProgram->GetChannelSourceMap(), 1);
    const GpuProgramParameters& parameters = *subProgram->GetParameters();
    // Vectors and matrices share one list in the order they were added, so "_Rotation" is at index
    // 1, with the 3 given above as its row count and 4 columns.
    ASSERT_EQ(parameters.GetValueParams().size(), 2u);
    EXPECT_EQ(parameters.GetValueParams()[1].columnCount, 4);
    EXPECT_EQ(parameters.GetValueParams()[1].rowCount, 3);
    ASSERT_EQ(parameters.GetSamplers().size(), 1u);
    // A sampler is packed into 64 bits with its first number in the upper half, so (3, 5) becomes
    // 0x300000005. The cast must come before the shift, since a 32-bit value can't be shifted by
    // 32.
    EXPECT_EQ(parameters.GetSamplers()[0], (uint64_t(3) << 32) | 5u);
    EXPECT_EQ(parameters.GetBufferParams().size(), 1u);
    for (const char* name : {"_Color", "_Rotation", "_MainTex", "_Points"})
    {
        const int32_t id = FastPropertyName::IDFromString(name);
        // The binary search works only on sorted data, so this also relies on creation leaving
        // propertyIDs in ascending order.
        EXPECT_TRUE(std::binary_search(propertyIDs.begin(), propertyIDs.end(), id)) << name;
    }
    Destroy(subProgram);

    serialized.m_Channels.m_SourceMap = 0x9;
    subProgram = Create(serialized);
    EXPECT_EQ(subProgram->GetChannelSourceMap(), 0x9);
    Destroy(subProgram);
}

TEST_F(SubProgramCreation, ConstantBuffersAreRoundedBoundAndKinded)
{
    SerializedSubProgram serialized = Variant();
    // Sizes are rounded up to a multiple of 16: 17 becomes 32, while the 32 of "Exact" stays.
    serialized.AddConstantBuffer("PerDraw", 17);
    // A parameter added after a constant buffer goes into that buffer, so this one counts towards
    // "PerDraw" and the order of these calls matters.
    serialized.AddVectorParam("_Inside", 0, 0, 0, 4);
    serialized.AddConstantBuffer("Exact", 32);
    serialized.AddConstantBuffer("PlimoInstancingProps", 64);
    // One letter short of the name above, which is enough to make it an ordinary buffer.
    serialized.AddConstantBuffer("PlimoInstancinProps", 64);
    serialized.AddConstantBufferBinding("Exact", 3);
    SubProgram* subProgram = Create(serialized);
    ASSERT_NE(subProgram, nullptr);
    // A reference into the sub-program's parameters, so it must not be used after Destroy.
    const dynamic_array<ConstantBuffer>& buffers = subProgram->GetParameters()->GetConstantBuffers();
    ASSERT_EQ(buffers.size(), 4u);
    EXPECT_EQ(buffers[0].size, 32);
    // No binding was stored for "PerDraw", and -1 says so. "Exact" gets its 3 by name.
    EXPECT_EQ(buffers[0].bindIndex, -1);
    EXPECT_EQ(buffers[0].parameters.size(), 1u);
    EXPECT_EQ(buffers[1].size, 32);
    EXPECT_EQ(buffers[1].bindIndex, 3);
    EXPECT_EQ(buffers[2].kind, ConstantBuffer::kInstancing);
    EXPECT_EQ(buffers[3].kind, ConstantBuffer::kOrdinary);
    Destroy(subProgram);
}

// The same two buffers are created on two renderers. On the first their names mean nothing and the
// odd size passes in silence. On the second the names are recognised, and a buffer of the wrong
// size is reported and treated as ordinary.
TEST_F(SubProgramCreation, StereoBuffersOnlyOnTheirRenderers)
{
    TestShader owner("Test/Stereo");
    SerializedSubProgram serialized = Variant(kUnknownType);
    serialized.AddConstantBuffer("PlimoStereoGlobals", 1088);
    // Four bytes more than the 16 expected. The warning quotes this stored 20 and not a size
    // rounded up to 32.
    serialized.AddConstantBuffer("PlimoDrawCallInfo", 20);
    SubProgram* subProgram = Create(serialized, &owner);
    EXPECT_EQ(subProgram->GetParameters()->GetConstantBuffers()[0].kind, ConstantBuffer::kOrdinary);
    EXPECT_TRUE(log.Entries().empty());
    Destroy(subProgram);

    Reinstall(static_cast<GfxDeviceRenderer>(2));
    subProgram = Create(serialized, &owner);
    const dynamic_array<ConstantBuffer>& buffers = subProgram->GetParameters()->GetConstantBuffers();
    EXPECT_EQ(buffers[0].kind, ConstantBuffer::kStereo);
    EXPECT_EQ(buffers[1].kind, ConstantBuffer::kOrdinary);
    EXPECT_TRUE(
        log.Contains("Expected size of PlimoDrawCallInfo constant buffer is 16, but found 20 in shader "
                     "'Test/Stereo'. Stereo rendering may not work.",
                     kLogModeWarning));
    Destroy(subProgram);
}

// Reaching a limit is allowed and passing it is not: two textures give a sub-program, three give
// none. The message appears once however often the same shader fails.
TEST_F(SubProgramCreation, TextureAndRandomWriteLimitsAreLoggedOnce)
{
    TestShader owner("Test/Limits");
    SerializedSubProgram textures = Variant();
    textures.AddTextureParam("_A", 0, 0, 2);
    textures.AddTextureParam("_B", 1, 1, 2);
    SubProgram* subProgram = Create(textures, &owner);
    EXPECT_NE(subProgram, nullptr);
    Destroy(subProgram);
    textures.AddTextureParam("_C", 2, 2, 2);
    // Counted from here, because the accepted sub-program above has already been destroyed.
    const int destroyedBefore = scope->Device().subProgramsDestroyed;
    EXPECT_EQ(Create(textures, &owner), nullptr);
    EXPECT_EQ(Create(textures, &owner), nullptr);
    // A refused variant has already been made when the limit is checked, and it goes back to the
    // device. Two refusals therefore add two destructions, and nothing leaks.
    EXPECT_EQ(scope->Device().subProgramsDestroyed, destroyedBefore + 2);
    EXPECT_EQ(
        log.Count("Shader 'Test/Limits' uses 3 texture parameters, more than the 2 supported by the current "
                  "graphics device."),
        1);

    SerializedSubProgram writes = Variant();
    writes.AddRandomWriteParam("_Out", 0, 0);
    subProgram = Create(writes, &owner);
    EXPECT_NE(subProgram, nullptr);
    Destroy(subProgram);
    writes.AddRandomWriteParam("_Out2", 1, 1);
    EXPECT_EQ(Create(writes, &owner), nullptr);
    EXPECT_EQ(log.Count("Shader 'Test/Limits' uses 2 random write textures, more than the 1 supported by the "
                        "current graphics device."),
              1);
}
} // namespace
