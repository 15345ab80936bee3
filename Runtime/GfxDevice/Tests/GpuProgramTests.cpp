/*
 * Pins down how a renderer, a list of supported types and a numeric program type decide
 * classification and creation, how feature bits turn into a shader level, and how program and
 * output objects start out. In the dispatch test each table row becomes a fresh GraphicsCaps that
 * goes first to the classifier and then to the factory, with a log capture around creation. Rows
 * share no caps, log or output, so they can be reordered or extended freely.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GfxRenderer.h"
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramFactory.h"
#include "Runtime/GfxDevice/GpuPrograms/ShaderCapabilityLevel.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
// Compared in full with the logged message, so a change of wording in the factory has to be
// repeated here.
const char kUnrecognised[] = "GpuProgram creation error: shader program type is unrecognised. You might have a "
                             "precompiled shader asset from an old Plimo version.";

// The count doubles as the append position: {5, 8} stores 5 at index 0 and 8 at index 1 and ends
// with a count of 2. A list must fit the fixed array, as nothing here checks its length.
GraphicsCaps CapsListing(std::initializer_list<int32_t> types)
{
    GraphicsCaps caps;
    caps.supportedGpuProgramTypeCount = 0;
    for (int32_t type : types)
        caps.supportedGpuProgramTypes[caps.supportedGpuProgramTypeCount++] = type;
    return caps;
}

struct DispatchCase
{
    int renderer;
    int32_t type;
    // Refers to an array that lives as long as the table holding the row, so a row must not be
    // copied out to outlive it.
    std::initializer_list<int32_t> supported;
    // A 0 does not by itself mean the type is usable: type 100 gives 0 as well, and only the
    // warning sets it apart.
    int classification;
    bool warns;
};

// Creation answers null for every type but the Metal ones on Metal (those always give a program, here one
// without a function); what differs is the class and the one warning for types nothing knows.
TEST(GpuProgramFactory, CreationAndClassificationByRendererTypeAndSupportedList)
{
    // On OpenGLES3x, type 5 is listed and gives 0, while 8 is missing from {5, 6} and gives 1;
    // type 9 gives 1 even when listed. Types 0 and 26 warn but 1 and 25 do not, which fixes both
    // ends of the known range.
    const DispatchCase cases[] = {
        {kGfxRendererOpenGLES3x, 0, {5, 8}, 0, true},
        {kGfxRendererOpenGLES3x, 100, {5, 8}, 0, true},
        {kGfxRendererOpenGLES3x, -3, {5}, 0, true},
        {kGfxRendererOpenGLES3x, 26, {5}, 0, true},
        {kGfxRendererOpenGLES3x, 1, {5}, 1, false},
        {kGfxRendererOpenGLES3x, 5, {5, 8}, 0, false},
        {kGfxRendererOpenGLES3x, 8, {5, 6}, 1, false},
        {kGfxRendererOpenGLES20, 2, {2}, 0, false},
        {kGfxRendererOpenGLCore, 7, {7}, 0, false},
        {kGfxRendererMetal, 5, {5}, 1, false},
        {kGfxRendererOpenGLES3x, 23, {5}, 1, false},
        {kGfxRendererOpenGLES3x, 24, {5}, 1, false},
        {kGfxRendererMetal, 23, {}, 0, false},
        {kGfxRendererMetal, 24, {}, 0, false},
        {kGfxRendererOpenGLES3x, 9, {9}, 1, false},
        {kGfxRendererOpenGLES3x, 22, {}, 1, false},
        {kGfxRendererOpenGLES3x, 25, {}, 1, false},
        {kGfxRendererNull, 1, {}, 0, false},
        {kGfxRendererNull, 8, {}, 0, false},
        {kGfxRendererNull, 23, {}, 0, false},
        {kGfxRendererNull, 25, {}, 0, false},
        {kGfxRendererNull, 100, {}, 0, true},
    };
    for (const DispatchCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "renderer " << c.renderer << " type " << c.type);
        const GraphicsCaps caps = CapsListing(c.supported);
        // Runs before the log capture exists, so the entries counted below come from creation
        // alone.
        EXPECT_EQ(ClassifyGpuProgramTypeForRenderer(c.renderer, caps, c.type), c.classification);
        LogCapture log;
        CreateGpuProgramOutput output;
        GpuProgram* program =
            CreateGpuProgramForRenderer(c.renderer, caps, c.type, core::string("void main(){}"), output);
        const bool metal = c.renderer == kGfxRendererMetal && (c.type == 23 || c.type == 24);
        EXPECT_EQ(metal, program != nullptr);
        if (program != nullptr)
        {
            EXPECT_EQ(2, program->m_ProgramForm);
            // The base class starts with stage kind -1 and form 1, so these values show that
            // creation filled both in.
            EXPECT_EQ(c.type == 23 ? 1 : 2, program->m_StageKind);
            // The caller owns the returned program and frees it under the label the program itself
            // reports.
            PLIMO_DELETE(program, program->GetMemoryLabel());
        }
        if (c.warns)
        {
            // Fatal on purpose of access: entry 0 is read next and must exist.
            ASSERT_EQ(log.Entries().size(), 1u);
            EXPECT_EQ(log.Entries()[0].message, kUnrecognised);
            EXPECT_EQ(log.Entries()[0].logType, kLogTypeWarning);
        }
        else
            EXPECT_TRUE(log.Entries().empty());
    }
}

// Only the first count entries of the list count.
TEST(GpuProgramFactory, EntriesPastTheCountAreNotListed)
{
    GraphicsCaps caps = CapsListing({5, 8});
    // The 8 stays in the array at index 1, but a count of 1 hides it, so it classes as unlisted.
    caps.supportedGpuProgramTypeCount = 1;
    EXPECT_EQ(ClassifyGpuProgramTypeForRenderer(kGfxRendererOpenGLES3x, caps, 5), 0);
    EXPECT_EQ(ClassifyGpuProgramTypeForRenderer(kGfxRendererOpenGLES3x, caps, 8), 1);
}

TEST(ShaderCapabilityLevel, FeatureBitsGiveTheLevel)
{
    // With 0x1 set, 0x4000 gives 45 and 0x20000 gives 46, yet both together give 50 in 0x24000,
    // without 0x40000. No bits at all give 30, whereas 0x1 alone lowers that to 20.
    const struct
    {
        uint32_t features;
        // Position in the ascending levels 20, 25, 30, 35, 40, 45, 46, 50, so index 6 goes with
        // 46.
        int index;
        int level;
    } cases[] = {
        {0x0, 2, 30},
        {0x1, 0, 20},
        {0x21, 1, 25},
        {0xE3, 2, 30},
        {0xFF7, 3, 35},
        {0x201FFF, 4, 40},
        {0x23FFFF, 7, 50},
        {0xCFF7, 5, 45},
        {0x233FFF, 6, 46},
        {0x24000, 7, 50},
        {0x10, 2, 30},
        {0x1 | 0x400, 3, 35},
        {0x1 | 0x800, 3, 35},
        {0x1 | 0x1000, 4, 40},
        {0x1 | 0x4000, 5, 45},
        {0x1 | 0x20000, 6, 46},
        {0x1 | 0x40000, 7, 50},
        {0xFF7 | 0x20000, 6, 46},
        // A level already above a single feature's step keeps it.
        {0x201FFF | 0x10, 4, 40},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.features);
        EXPECT_EQ(GetShaderCapabilityLevelIndex(c.features), c.index);
        EXPECT_EQ(GetShaderCapabilityLevel(c.features), c.level);
    }
}

// Adds nothing but the memory label, so the test reads exactly the state the base constructor
// leaves.
class TestProgram : public GpuProgram
{
public:
    TestProgram() : GpuProgram(kMemGfxDevice) {}
};

TEST(GpuProgram, BaseStartsSupportedWithNoChannelsAndOutputOwnsItsParameters)
{
    TestProgram program;
    EXPECT_TRUE(program.IsSupported());
    EXPECT_EQ(program.m_StageKind, -1);
    EXPECT_EQ(program.m_ProgramForm, 1);
    for (int32_t channel : program.m_ChannelMap)
        EXPECT_EQ(channel, -1);
    program.m_NotSupported = 1;
    EXPECT_FALSE(program.IsSupported());

    CreateGpuProgramOutput output;
    EXPECT_EQ(output.parameters, nullptr);
    EXPECT_EQ(output.vertexChannelMask, -1);
    // The output keeps the pointer it returns and stays the owner, so the test must not free it.
    GpuProgramParameters* parameters = output.CreateParameters();
    ASSERT_EQ(output.parameters, parameters);
    parameters->AddValueParam("_Owned", 0, 4, 0, 4, -1, nullptr);
    parameters->AddTextureParam("_OwnedTex", 0, -1, 2, nullptr);
    output.inputParameters.AddValueParam("_Input", 0, 0, 0, 1, -1, nullptr);
    // Both sets are freed with the output; AddressSanitizer reports what is not.
}
} // namespace
