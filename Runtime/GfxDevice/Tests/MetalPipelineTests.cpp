/*
 * Tests how Metal pipeline and depth-stencil states are translated, made and cached, down to the
 * final blit. Most tests fill a key by hand, look it up through the device's pipeline cache and
 * read the created object back through its accessors. A second lookup with the same key must give
 * the same object, or the same null without another error message. Keys hold raw pointers to
 * programs and state records, so those must live through the lookup, and cached pipelines are
 * cleared or forgotten before their programs are deleted. Format ids are given out in order from
 * 0, which several tests count on.
 */
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Platform/OSVersion/PlatformOSVersion.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// One source with a vertex, a fragment and a kernel function. A test that wants a failure names an
// entry that is not in it.
const char* kPipelineSource = "#include <metal_stdlib>\n"
                              "struct V { float4 pos [[position]]; };\n"
                              "vertex V vprog(uint id [[vertex_id]]) { V v; return v; }\n"
                              "fragment half4 fprog(V in [[stage_in]]) { return half4(1); }\n"
                              "kernel void kmain(uint id [[thread_position_in_grid]]) {}\n";

// The caller owns the program and deletes it with kMemGfxDevice. A program is returned even for an
// entry the source lacks; the error then appears when a pipeline is made from it.
GpuProgramMetal* PipelineProgram(int type, const char* entry)
{
    const std::vector<uint8_t> blob = MetalProgramBlob(entry, kPipelineSource);
    return CreateGpuProgramMetal(type, blob.data(), blob.size());
}

MetalRenderTargetFormatKey SingleColorFormat(uint16_t format)
{
    MetalRenderTargetFormatKey key;
    // Zeroing first leaves the unused colour slots and remaining fields at 0, so two keys for the
    // same format describe the same configuration.
    std::memset(&key, 0, sizeof(key));
    key.colors[0] = format;
    key.sampleCount = 1;
    key.colorCount = 1;
    return key;
}

// Source factor one, destination factor zero and operation zero for each entry. Mask 15 is the
// default for writing; 7 leaves one channel out.
MetalBlendState DefaultBlend(uint8_t writeMask)
{
    MetalBlendState blend;
    std::memset(&blend, 0, sizeof(blend));
    for (auto& entry : blend.entries)
    {
        entry[0] = writeMask;
        entry[1] = 1; // one
        entry[3] = 1;
    }
    return blend;
}

// Keys in tests name programs that are never read; only pointers are compared.
const GpuProgramMetal* FakeProgram(uintptr_t n)
{
    // Gives distinct, aligned addresses that are not null for n from 1: programs 1, 2 and 3 become
    // 16, 32 and 48.
    return reinterpret_cast<const GpuProgramMetal*>(n * 16);
}

MetalRenderPipelineKey TableKey(uintptr_t program, uint32_t n)
{
    MetalRenderPipelineKey key;
    std::memset(&key, 0, sizeof(key));
    key.vertexProgram = FakeProgram(program);
    key.fragmentProgram = FakeProgram(program);
    // The number makes keys of the same program differ, so many entries can belong to one program.
    key.packed = n;
    return key;
}

// Gives each test a cache, a working vertex and fragment program, and one vertex layout to change.
class MetalPipelineTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        cache = &Device().GetPipelines();
        vertex = PipelineProgram(23, "vprog");
        fragment = PipelineProgram(24, "fprog");
    }
    void TearDown() override
    {
        // The cached keys point to the two programs, so the entries go first, then the programs,
        // and the device last.
        cache->RenderPipelines().Clear();
        PLIMO_DELETE(vertex, kMemGfxDevice);
        PLIMO_DELETE(fragment, kMemGfxDevice);
        MetalDeviceTest::TearDown();
    }
    // Builds a complete key for the fixture's programs. It stores the address of the caller's
    // blend state, which has to stay alive for the lookup.
    MetalRenderPipelineKey Key(const MetalBlendState* blend, int formatId)
    {
        MetalRenderPipelineKey key;
        std::memset(&key, 0, sizeof(key));
        key.vertexProgram = vertex;
        key.fragmentProgram = fragment;
        key.layout = &layout;
        key.blend = blend;
        key.packed = PackMetalPipelineWord(false, 0, 0, formatId);
        return key;
    }

    MetalPipelineCache* cache = nullptr;
    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
    // Every key from Key() points at this one object, so a test sets its channels before the
    // lookup.
    MetalVertexLayout layout;
};
} // namespace

TEST(MetalPipelineTables, EngineCodesBecomeMetalValuesWithDepthMirrored)
{
    struct Case
    {
        // Stencil codes map straight to Metal's order, while depth swaps less with greater: engine
        // code 2 gives 1 (less) for stencil but 4 (greater) for depth, and code 4 gives 3 and 6.
        // Never, equal, not equal and always are the same either way. Code 0 counts as always.
        int engine, stencil, depth;
    } compares[] = {{0, 7, 7}, {1, 0, 0}, {2, 1, 4}, {3, 2, 2}, {4, 3, 6},
                    {5, 4, 1}, {6, 5, 5}, {7, 6, 3}, {8, 7, 7}};
    for (const Case& c : compares)
    {
        EXPECT_EQ(uint32_t(c.stencil), MetalStencilCompare(c.engine)) << c.engine;
        EXPECT_EQ(uint32_t(c.depth), MetalDepthCompare(c.engine)) << c.engine;
    }
    // Indexed by engine factor, with Metal's value as the entry. Index 5 gives 4, source alpha,
    // and index 10 gives 5, one minus source alpha; the blending test below uses both.
    const uint32_t factors[] = {0, 1, 6, 2, 7, 4, 3, 8, 9, 10, 5};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(factors[i], MetalBlendFactor(i)) << i;
    EXPECT_EQ(4u, MetalBlendOperation(4));
    // Codes 5 and 35 have no Metal operation and fall back to 0, which is add.
    EXPECT_EQ(0u, MetalBlendOperation(5));
    EXPECT_EQ(0u, MetalBlendOperation(35));

    // Metal's 0 is the invalid format. It is expected for a single half, for dimension 0 and for
    // format code 13, none of which is translated.
    struct Format
    {
        int format, dimension;
        uint32_t metal;
    } formats[] = {{0, 1, 28}, {0, 4, 31}, {1, 1, 0},   {1, 2, 25},  {2, 4, 9}, {4, 1, 0},
                   {6, 3, 23}, {9, 2, 13}, {11, 1, 36}, {12, 4, 35}, {0, 0, 0}, {13, 2, 0}};
    for (const Format& f : formats)
        EXPECT_EQ(f.metal, MetalVertexFormat(f.format, f.dimension)) << f.format << "x" << f.dimension;
}

TEST(MetalPipelineTables, TheTableGrowsDropsErasedEntriesAndShrinks)
{
    MetalRenderPipelineTable table;
    // A new table starts with 32 buckets, and the 30 entries below are enough to make it double.
    // Twenty of them belong to program 1 and ten to program 2.
    EXPECT_EQ(32u, table.BucketCount());
    // Null results are kept like any other.
    for (uint32_t n = 0; n < 30; ++n)
        table.Insert(TableKey(n < 20 ? 1 : 2, n), nullptr);
    EXPECT_EQ(64u, table.BucketCount());
    EXPECT_EQ(30u, table.LiveCount());
    // Starts as a non-null dummy that is never followed, so the null seen after Find proves that
    // the stored value was written to it.
    mtl::RenderPipelineState* state = reinterpret_cast<mtl::RenderPipelineState*>(1);
    ASSERT_TRUE(table.Find(TableKey(1, 3), &state));
    EXPECT_EQ(nullptr, state);

    // Erasing removes 20 of the 30 entries but leaves the buckets alone; the table is resized at
    // the next insert.
    table.EraseProgram(FakeProgram(1));
    EXPECT_EQ(64u, table.BucketCount());
    EXPECT_EQ(10u, table.LiveCount());
    table.Insert(TableKey(3, 0), nullptr);
    // The insert rebuilt the table without the erased entries: 10 survivors and the new one make
    // 11, which fit in 32 buckets again.
    EXPECT_EQ(32u, table.BucketCount());
    EXPECT_EQ(11u, table.LiveCount());
    // Checks that the rebuild lost nothing: keys 20 to 29 are found and the erased keys 0 to 19
    // are not.
    for (uint32_t n = 0; n < 30; ++n)
        EXPECT_EQ(n >= 20, table.Find(TableKey(n < 20 ? 1 : 2, n), &state)) << n;
    EXPECT_TRUE(table.Find(TableKey(3, 0), &state));
}

TEST_F(MetalPipelineTest, BlendingIsOnOnlyWhenAnEntryDiffersFromTheDefaults)
{
    const int format = cache->Formats().Lookup(SingleColorFormat(mtl::kPixelFormatRGBA8Unorm));
    // The first configuration a new cache sees gets id 0; the second one, further down, gets 1.
    ASSERT_EQ(0, format);
    const MetalBlendState all = DefaultBlend(15);
    const MetalBlendState rgb = DefaultBlend(7);
    // Source factor, destination factor and colour operation all leave the defaults. After
    // translation 5 becomes 4, 10 becomes 5 and the operation stays 2.
    MetalBlendState alpha = DefaultBlend(15);
    alpha.entries[0][1] = 5;  // source alpha
    alpha.entries[0][2] = 10; // one minus source alpha
    alpha.entries[0][5] = 2;  // reverse subtract

    mtl::RenderPipelineState* off = cache->LookupRenderPipelineState(Key(&all, format));
    ASSERT_NE(nullptr, off);
    EXPECT_FALSE(off->blend(0).blendingEnabled);
    EXPECT_EQ(15u, off->blend(0).writeMask);
    EXPECT_EQ(mtl::kPixelFormatRGBA8Unorm, off->formats().colors[0]);

    mtl::RenderPipelineState* masked = cache->LookupRenderPipelineState(Key(&rgb, format));
    ASSERT_NE(nullptr, masked);
    // A partial write mask alone is enough to turn blending on. The factors are still one and zero
    // with add, so the colours written are the same as without blending.
    EXPECT_TRUE(masked->blend(0).blendingEnabled);
    EXPECT_EQ(7u, masked->blend(0).writeMask);
    EXPECT_EQ(1u, masked->blend(0).sourceRGBBlendFactor);
    EXPECT_EQ(0u, masked->blend(0).destinationRGBBlendFactor);
    EXPECT_EQ(0u, masked->blend(0).rgbBlendOperation);

    mtl::RenderPipelineState* blended = cache->LookupRenderPipelineState(Key(&alpha, format));
    ASSERT_NE(nullptr, blended);
    EXPECT_TRUE(blended->blend(0).blendingEnabled);
    EXPECT_EQ(4u, blended->blend(0).sourceRGBBlendFactor);
    EXPECT_EQ(5u, blended->blend(0).destinationRGBBlendFactor);
    EXPECT_EQ(2u, blended->blend(0).rgbBlendOperation);

    // The same state again is the same pipeline; another format id makes a second one.
    EXPECT_EQ(off, cache->LookupRenderPipelineState(Key(&all, format)));
    const int other = cache->Formats().Lookup(SingleColorFormat(mtl::kPixelFormatBGRA8Unorm));
    ASSERT_EQ(1, other);
    mtl::RenderPipelineState* second = cache->LookupRenderPipelineState(Key(&all, other));
    ASSERT_NE(nullptr, second);
    EXPECT_NE(off, second);
    EXPECT_EQ(mtl::kPixelFormatBGRA8Unorm, second->formats().colors[0]);
    // Plain, masked, blended and the BGRA variant make four; looking up the first key again added
    // no entry.
    EXPECT_EQ(4u, cache->RenderPipelines().LiveCount());
}

TEST_F(MetalPipelineTest, VertexFetchTakesTheLayoutAndFeedsMissingChannelsFromTheOnesStream)
{
    const int format = cache->Formats().Lookup(SingleColorFormat(mtl::kPixelFormatRGBA8Unorm));
    // Gives channels 0, 2 and 3 the attributes 0, 1 and 2, so the checks below go by attribute and
    // not by channel.
    vertex->SetVertexInputIndex(0, 0);
    vertex->SetVertexInputIndex(2, 1);
    vertex->SetVertexInputIndex(3, 2);
    // The arguments are stream, byte offset, format code and component count.
    layout.channels[0] = MakeMetalChannelWord(0, 0, 0, 3);  // float3 position
    layout.channels[3] = MakeMetalChannelWord(0, 12, 1, 1); // one half: no Metal format
    // Channel 2 is read but absent; channel 5 is in the layout but not read.
    layout.channels[5] = MakeMetalChannelWord(1, 0, 0, 2);
    const MetalBlendState blend = DefaultBlend(15);
    MetalRenderPipelineKey key = Key(&blend, format);
    // Reads channels 0, 2 and 3 (mask 13) and places stream 0 at buffer index 2, so stream n is
    // found at 2 + n. Channel 5 is left out of the mask on purpose.
    key.packed = PackMetalPipelineWord(true, 2, (1u << 0) | (1u << 2) | (1u << 3), format);
    key.strides[0] = 16;
    key.strides[1] = 8;

    mtl::RenderPipelineState* state = cache->LookupRenderPipelineState(key);
    ASSERT_NE(nullptr, state);
    const mtl::VertexDescriptor& fetch = *state->vertexDescriptor();
    // 30 is Metal's float3, fetched from buffer 2 + 0.
    EXPECT_EQ(30u, fetch.attribute(0)->format);
    EXPECT_EQ(2u, fetch.attribute(0)->bufferIndex);
    // Channel 2 is missing from the layout, so its attribute reads a float4 (31) from buffer 6,
    // the stream of ones.
    EXPECT_EQ(31u, fetch.attribute(1)->format);
    EXPECT_EQ(6u, fetch.attribute(1)->bufferIndex);
    // A single half has no Metal format, so the attribute gets the invalid format 0 but still
    // keeps its offset of 12.
    EXPECT_EQ(0u, fetch.attribute(2)->format);
    EXPECT_EQ(12u, fetch.attribute(2)->offset);
    EXPECT_EQ(16u, fetch.layout(2)->stride);
    // Step function 1 advances once per vertex.
    EXPECT_EQ(1u, fetch.layout(2)->stepFunction);
    // Stream 1 is not read: no layout for it, though its stride is set.
    EXPECT_EQ(0u, fetch.layout(3)->stride);
    EXPECT_EQ(16u, fetch.layout(6)->stride);
    // Step function 0 is constant: every vertex reads the same 16 bytes. Metal wants a step rate
    // of 0 with it.
    EXPECT_EQ(0u, fetch.layout(6)->stepFunction);
    EXPECT_EQ(0u, fetch.layout(6)->stepRate);
}

TEST_F(MetalPipelineTest, NullResultsAreKeptAndReportedOnce)
{
    const int format = cache->Formats().Lookup(SingleColorFormat(mtl::kPixelFormatRGBA8Unorm));
    const MetalBlendState blend = DefaultBlend(15);
    {
        // A missing program caches nothing.
        MetalRenderPipelineKey key = Key(&blend, format);
        // Such a key cannot become valid later, so it is turned away before the table is touched
        // and the entry count stays 0.
        key.fragmentProgram = nullptr;
        EXPECT_EQ(nullptr, cache->LookupRenderPipelineState(key));
        EXPECT_EQ(0u, cache->RenderPipelines().LiveCount());
    }
    ConsoleCapture console;
    GpuProgramMetal* broken = PipelineProgram(23, "missing");
    broken->SetName("Broken");
    // Drops anything printed while the faulty program was made, so that the next check sees the
    // pipeline error alone.
    console.Clear();
    MetalRenderPipelineKey key = Key(&blend, format);
    key.vertexProgram = broken;
    EXPECT_EQ(nullptr, cache->LookupRenderPipelineState(key));
    EXPECT_EQ("Metal: Error creating pipeline state (Broken): Vertex function is nil\n", console.Get());
    console.Clear();
    // The null from the first attempt is in the table and is returned as it is; without it each
    // draw with this program would try again and print again.
    EXPECT_EQ(nullptr, cache->LookupRenderPipelineState(key));
    EXPECT_EQ("", console.Get());
    EXPECT_EQ(1u, cache->RenderPipelines().LiveCount());

    // Destroying a program's pipelines takes the null entry with them.
    cache->ForgetProgram(broken);
    EXPECT_EQ(0u, cache->RenderPipelines().LiveCount());
    // Deleted after the cache has forgotten it. A later program could get the same address and
    // would otherwise find the stale null entry.
    PLIMO_DELETE(broken, kMemGfxDevice);

    // The test owns both functions and releases them at the end.
    mtl::Function* kernel = new mtl::Function("kmain", mtl::kFunctionTypeKernel);
    mtl::ComputePipelineState* compute = cache->LookupComputePipelineState(kernel);
    EXPECT_NE(nullptr, compute);
    EXPECT_EQ(compute, cache->LookupComputePipelineState(kernel));
    mtl::Function* notKernel = new mtl::Function("vprog", mtl::kFunctionTypeVertex);
    // Compute pipelines follow the same rule as render pipelines: the failure is printed once, and
    // the second lookup returns the kept null silently.
    EXPECT_EQ(nullptr, cache->LookupComputePipelineState(notKernel));
    EXPECT_EQ("Metal: Error creating compute pipeline state: Function is not a kernel\n\n", console.Get());
    console.Clear();
    EXPECT_EQ(nullptr, cache->LookupComputePipelineState(notKernel));
    EXPECT_EQ("", console.Get());
    mtl::Release(kernel);
    mtl::Release(notKernel);
}

TEST_F(MetalPipelineTest, DepthComparesMirrorAndStencilFacesFollowTheRecord)
{
    const MetalDepthState depth = {1, 2};                                           // write, less
    // Byte 1 is the read mask, byte 2 the write mask, byte 4 the comparison, and bytes 5 and 6 the
    // pass and fail operations. The back face is all zero and so gets no descriptor.
    const MetalStencilState stencil = {{0, 0x0F, 0xF0, 0, 2, 2, 1, 0, 0, 0, 0, 0}}; // front less/replace/zero
    MetalDepthStencilKey key;
    std::memset(&key, 0, sizeof(key));
    key.depth = &depth;
    key.stencil = &stencil;
    // These two say which attachments exist; the second half of the test clears them with the same
    // records still in place.
    key.hasDepth = 1;
    key.hasStencil = 1;

    mtl::DepthStencilState* state = cache->LookupDepthStencilState(key);
    ASSERT_NE(nullptr, state);
    // The number in the label counts the states made by this cache, so the next new one is #1.
    EXPECT_EQ("DepthState_#0", state->label());
    // The record says less (2), and the state must hold greater (4) because depth comparisons are
    // mirrored.
    EXPECT_EQ(4u, state->depthCompareFunction());
    EXPECT_TRUE(state->depthWriteEnabled());
    ASSERT_NE(nullptr, state->frontFaceStencil());
    // Stencil comparisons are not mirrored: code 2 becomes 1, less.
    EXPECT_EQ(1u, state->frontFaceStencil()->stencilCompareFunction);
    EXPECT_EQ(2u, state->frontFaceStencil()->depthStencilPassOperation);
    EXPECT_EQ(1u, state->frontFaceStencil()->stencilFailureOperation);
    EXPECT_EQ(0x0Fu, state->frontFaceStencil()->readMask);
    EXPECT_EQ(0xF0u, state->frontFaceStencil()->writeMask);
    EXPECT_EQ(nullptr, state->backFaceStencil());
    EXPECT_EQ(state, cache->LookupDepthStencilState(key));

    // Without a depth attachment nothing is written; without a stencil attachment no face tests.
    key.hasDepth = 0;
    key.hasStencil = 0;
    mtl::DepthStencilState* bare = cache->LookupDepthStencilState(key);
    EXPECT_EQ("DepthState_#1", bare->label());
    // The depth record still asks for writing, but with no depth attachment the state must not
    // write.
    EXPECT_FALSE(bare->depthWriteEnabled());
    EXPECT_EQ(nullptr, bare->frontFaceStencil());

    // Two distinct keys were used, and the repeated lookup made nothing new.
    EXPECT_EQ(2u, cache->DepthStencilCount());
}

// Systems before 8.1 take a flipped key's stencil faces the other way round; later ones, the device's
// own 10.3 among them, do not.
TEST_F(MetalDeviceTest, FlippedStencilFacesSwapOnlyOnSystemsBefore8_1)
{
    const MetalDepthState depth = {0, 8};
    // With a test on one face only, it is plain to see which side the descriptor ended up on.
    const MetalStencilState stencil = {{0, 0xFF, 0xFF, 0, 2, 0, 0, 0, 0, 0, 0, 0}}; // front less only
    MetalDepthStencilKey key;
    std::memset(&key, 0, sizeof(key));
    key.depth = &depth;
    key.stencil = &stencil;
    key.hasStencil = 1;
    key.frontFaceFlipped = 1;
    // 8.1 is the first version that keeps the faces in place, so the cases stand just below it, on
    // it and above it. The null entry removes the override.
    const struct
    {
        const char* version; // null: the device's own
        bool swapped;
    } cases[] = {{"8.0.5", true}, {"8.1", false}, {"10.0", false}, {nullptr, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version != nullptr ? c.version : "the device's");
        // Set before Device() is called, so that the device used for this case sees the version.
        SetOSSystemVersion(c.version);
        mtl::DepthStencilState* state = Device().GetPipelines().LookupDepthStencilState(key);
        ASSERT_NE(nullptr, state);
        // Picks the face that should carry the test and the one that should be empty, so the same
        // checks serve both outcomes.
        const mtl::StencilDescriptor* withTest = c.swapped ? state->backFaceStencil() : state->frontFaceStencil();
        const mtl::StencilDescriptor* without = c.swapped ? state->frontFaceStencil() : state->backFaceStencil();
        ASSERT_NE(nullptr, withTest);
        EXPECT_EQ(1u, withTest->stencilCompareFunction);
        EXPECT_EQ(nullptr, without);
        // Unflipped keys keep their faces on every system.
        key.frontFaceFlipped = 0;
        EXPECT_NE(nullptr, Device().GetPipelines().LookupDepthStencilState(key)->frontFaceStencil());
        key.frontFaceFlipped = 1;
        // The next case needs a new device, with an empty cache and its own version; otherwise the
        // state made here could be returned again.
        DestroyDevice();
    }
    // The override is global, so it is taken back for the tests that follow.
    SetOSSystemVersion(nullptr);
}

// A class the framework lacks leaves its slot empty, and what would be made from it is not made.
TEST_F(MetalDeviceTest, DescriptorClassesMissingFromTheFrameworkGiveEmptySlots)
{
    // Marked before the first call to Device(), so that the classes are already missing when the
    // device looks them up.
    mtl::SetClassMissing("MTLRenderPipelineDescriptor", true);
    mtl::SetClassMissing("MTLDepthStencilDescriptor", true);
    GfxDeviceMetal& device = Device();
    for (int i = 0; i < kMetalDescriptorClassCount; ++i)
    {
        const MetalDescriptorClass which = MetalDescriptorClass(i);
        // Just the two marked classes may have an empty slot; the loop also shows that each other
        // slot is filled.
        const bool missing =
            which == kMetalRenderPipelineDescriptorClass || which == kMetalDepthStencilDescriptorClass;
        EXPECT_EQ(missing, GetMetalDescriptorClass(which) == nullptr) << i;
    }
    EXPECT_STREQ("MTLVertexDescriptor", GetMetalDescriptorClass(kMetalVertexDescriptorClass)->name());
    const MetalDepthState depth = {1, 2};
    MetalDepthStencilKey key;
    std::memset(&key, 0, sizeof(key));
    key.depth = &depth;
    EXPECT_EQ(nullptr, device.GetPipelines().LookupDepthStencilState(key));

    GpuProgramMetal* vertex = PipelineProgram(23, "vprog");
    GpuProgramMetal* fragment = PipelineProgram(24, "fprog");
    const int formatId = device.GetPipelines().Formats().Lookup(SingleColorFormat(80));
    MetalRenderPipelineKey pipelineKey;
    std::memset(&pipelineKey, 0, sizeof(pipelineKey));
    pipelineKey.vertexProgram = vertex;
    pipelineKey.fragmentProgram = fragment;
    // Layout and blend stay null in this key, because no pipeline is expected to come out of it.
    pipelineKey.packed = PackMetalPipelineWord(false, 0, 0, formatId);
    EXPECT_EQ(nullptr, device.GetPipelines().LookupRenderPipelineState(pipelineKey));
    device.GetPipelines().RenderPipelines().Clear();
    PLIMO_DELETE(vertex, kMemGfxDevice);
    PLIMO_DELETE(fragment, kMemGfxDevice);
    // The device is destroyed and the settings reset before a new one is made, as the slots filled
    // for the old device would still be empty.
    DestroyDevice();
    mtl::ResetRuntimeSettings();
    // Found again by the next device.
    EXPECT_NE(nullptr, Device().GetPipelines().LookupDepthStencilState(key));
    EXPECT_NE(nullptr, GetMetalDescriptorClass(kMetalRenderPipelineDescriptorClass));
}

TEST(MetalRenderTargetFormats, ConfigurationsPastTheKeysEightBitsAreRefusedNotAliased)
{
    MetalRenderTargetFormats formats;
    // Format i + 1 gets id i, so the ids run from 0 to 255, all that eight bits can hold. An id of
    // 256 cut to eight bits would become 0 and share the first entry's pipelines.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(i, formats.Lookup(SingleColorFormat(uint16_t(i + 1))));
    ConsoleCapture console;
    EXPECT_EQ(-1, formats.Lookup(SingleColorFormat(1000)));
    // A second refusal, to show that the message below is printed once and not for each new
    // configuration.
    EXPECT_EQ(-1, formats.Lookup(SingleColorFormat(1001)));
    EXPECT_EQ("Metal: too many render target configurations (256); draws into new ones are skipped\n",
              console.Get());
    // A full table still finds what it has: format 8 went in as entry 7.
    EXPECT_EQ(7, formats.Lookup(SingleColorFormat(8)));
    EXPECT_EQ(256, formats.Count());
    EXPECT_EQ(uint16_t(200), formats.Get(199)->colors[0]);
    // One past the last id gives null, not an entry beyond the end.
    EXPECT_EQ(nullptr, formats.Get(256));
}

namespace
{
// The caller releases the texture. The usage allows sampling, rendering and making views, because
// the textures serve as blit targets and as a source seen through a view.
mtl::Texture* NewTexture(mtl::Device& device, mtl::PixelFormat format, size_t size, size_t levels)
{
    mtl::TextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = descriptor.height = size;
    descriptor.mipmapLevelCount = levels;
    descriptor.usage = mtl::kTextureUsageShaderRead | mtl::kTextureUsageRenderTarget | mtl::kTextureUsagePixelFormatView;
    return device.newTextureWithDescriptor(&descriptor);
}
} // namespace

// The final blit's pipeline is made for the target's format, again only when a target of another format
// comes; a source that is not a whole 2-D texture is drawn through a view, or skipped without views.
TEST_F(MetalDeviceTest, TheFinalBlitRebuildsOnlyForANewFormatAndViewsPartsOfSources)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    mtl::Texture* bgra = NewTexture(Layer(), mtl::kPixelFormatBGRA8Unorm, 8, 1);
    mtl::Texture* bgra2 = NewTexture(Layer(), mtl::kPixelFormatBGRA8Unorm, 8, 1);
    mtl::Texture* rgba = NewTexture(Layer(), mtl::kPixelFormatRGBA8Unorm, 8, 1);
    // Three mip levels, so a blit of level 1 uses only a part of this texture and needs a view.
    mtl::Texture* source = NewTexture(Layer(), mtl::kPixelFormatRGBA8Unorm, 8, 3);
    MetalFinalBlit& blit = GetMetalFinalBlit();
    ASSERT_TRUE(blit.Prepare(bgra));
    ASSERT_NE(nullptr, blit.GetPipeline());
    EXPECT_EQ("Final Blit", blit.GetPipeline()->label());
    // Serials, not addresses: a freed pipeline's memory may hold its replacement.
    const uint64_t first = blit.GetPipeline()->serial();
    // A different texture of the same format must not cause a rebuild, so the serial stays the
    // same.
    EXPECT_TRUE(blit.Prepare(bgra2));
    EXPECT_EQ(first, blit.GetPipeline()->serial());
    // Another format needs another pipeline, because a Metal pipeline is tied to its colour
    // attachment's format.
    EXPECT_TRUE(blit.Prepare(rgba));
    EXPECT_NE(first, blit.GetPipeline()->serial());
    EXPECT_EQ(mtl::kPixelFormatRGBA8Unorm, blit.GetPipeline()->formats().colors[0]);

    // Cleared before each blit so that the counts cover that blit alone.
    Layer().ClearCommandLog();
    blit.Blit(device, source, 0, 0, 0, 0);
    std::vector<std::string> log = Layer().CommandLog();
    EXPECT_EQ(1, CountLogLines(log, "setRenderPipelineState Final Blit"));
    // Primitive type 3 is triangles, and six indices draw the two that make up a quad.
    EXPECT_EQ(1, CountLogLines(log, "drawIndexedPrimitives 3 6 0"));

    // Level 1 of the source: a view of it where the device has such views.
    Layer().ClearCommandLog();
    blit.Blit(device, source, 0, 1, 0, 0);
    EXPECT_EQ(1, CountLogLines(Layer().CommandLog(), "drawIndexedPrimitives"));
    // Only this flag changes; device, source and level stay the same, so the skipped draw below is
    // due to it.
    GetGraphicsCaps().metal.hasTextureViewsWithTypeLevelsSlices = false;
    Layer().ClearCommandLog();
    {
        ConsoleCapture console;
        blit.Blit(device, source, 0, 1, 0, 0);
        EXPECT_EQ("Metal: device doesn't support creating texture view with specific slice and level, skipping blit\n",
                  console.Get());
    }
    // The message is not enough: without a view the draw itself must be left out too.
    EXPECT_EQ(0, CountLogLines(Layer().CommandLog(), "drawIndexedPrimitives"));
    // Waits for the commands that use the textures before the test gives up its references to
    // them.
    device.FinishRendering();
    // The blit holds its last target: the device lets it all go.
    for (mtl::Texture* texture : {bgra, bgra2, rgba, source})
        texture->release();
}
