/*
 * Exercises the Metal-shaped layer from the caller's side: misuse reports, the command log, draw
 * snapshots, completion order, byte copies, shader libraries, reference counts and look-ups by
 * name. Most cases share a fixture that makes a device and queue inside an autorelease pool and
 * compares the number of live objects before and after. On its manual clock, committed work takes
 * effect when the test completes or waits on a buffer, so checks can stand on both sides of that
 * moment. Objects from the "new" calls are released by hand, while command buffers, pass
 * descriptors and strings are left to the pool.
 */
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Platform/Metal/Testing/ValidationCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace mtl;

namespace
{
// Buffers committed on a device with these settings stay pending until CompleteCommandBuffers or
// waitUntilCompleted moves them on, so the test decides when work lands.
DeviceSettings ManualClock()
{
    DeviceSettings settings;
    settings.clock = kGpuClockManual;
    return settings;
}

// A device with the test's GPU clock; every object the case made must be gone by its end.
class MetalLayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Counted before the pool, device and queue exist, so that TearDown can expect exactly
        // this number once they are gone.
        m_LiveAtStart = Object::LiveObjectCount();
        AutoreleasePoolPush();
        device = new Device(ManualClock());
        queue = device->newCommandQueue();
    }
    void TearDown() override
    {
        // The pool goes first, so that what it still holds, such as command buffers and pass
        // descriptors, is let go while the queue and device are alive. The count is compared last;
        // an object the case forgot to release fails it here.
        AutoreleasePoolPop();
        Release(queue);
        Release(device);
        EXPECT_EQ(m_LiveAtStart, Object::LiveObjectCount());
    }

    // The caller owns the returned texture and must release it, or the count in TearDown will not
    // match.
    Texture* NewTexture(PixelFormat format, size_t width, size_t height, size_t levels = 1)
    {
        TextureDescriptor descriptor;
        descriptor.pixelFormat = format;
        descriptor.width = width;
        descriptor.height = height;
        descriptor.mipmapLevelCount = levels;
        return device->newTextureWithDescriptor(&descriptor);
    }

    // Builds a pipeline from a one-function library. The function and library are dropped before
    // returning, so the caller owns the state alone.
    RenderPipelineState* NewPipeline(PixelFormat color, size_t samples)
    {
        Library* library = device->newLibraryWithSource(
            String::stringWithUTF8String("vertex float4 vs(uint v [[vertex_id]]) { return 0; }"), nullptr,
            nullptr);
        Function* function = library->newFunctionWithName(String::stringWithUTF8String("vs"));
        RenderPipelineDescriptor descriptor;
        descriptor.setVertexFunction(function);
        descriptor.colorAttachment(0)->pixelFormat = color;
        descriptor.sampleCount = samples;
        RenderPipelineState* state = device->newRenderPipelineStateWithDescriptor(&descriptor, nullptr);
        Release(function);
        Release(library);
        return state;
    }

    Device* device = nullptr;
    CommandQueue* queue = nullptr;

private:
    long m_LiveAtStart = 0;
};
} // namespace

TEST_F(MetalLayerTest, EachValidationRuleTripsOnItsMisuse)
{
    Texture* target = NewTexture(kPixelFormatBGRA8Unorm, 4, 4);
    RenderPassDescriptor* pass = RenderPassDescriptor::renderPassDescriptor();
    pass->colorAttachment(0)->setTexture(target);
    // The pass takes format 80 and sample count 1 from its target. The first pipeline agrees with
    // both, the second differs in format (70) and the third in sample count (4), so each mismatch
    // can be tripped alone.
    RenderPipelineState* matching = NewPipeline(kPixelFormatBGRA8Unorm, 1);
    RenderPipelineState* otherFormat = NewPipeline(kPixelFormatRGBA8Unorm, 1);
    RenderPipelineState* otherSamples = NewPipeline(kPixelFormatBGRA8Unorm, 4);
    // 12 bytes hold exactly six 16-bit indices, the limit that the index range case oversteps by
    // one.
    Buffer* indices = device->newBufferWithLength(12, 0);

    // Each misuse gets a fresh command buffer and must break exactly one rule; expected is a piece
    // of the one message that should come out.
    struct Case
    {
        const char* name;
        const char* expected;
        std::function<void(CommandBuffer*)> misuse;
    } cases[] = {
        {"two encoders", "while RenderCommandEncoder is still encoding",
         [&](CommandBuffer* buffer)
         {
             RenderCommandEncoder* render = buffer->renderCommandEncoderWithDescriptor(pass);
             // Asking for a second encoder before the first has ended is the violation, so its
             // result is not used.
             buffer->blitCommandEncoder();
             render->endEncoding();
         }},
        {"commit while encoding", "has not ended encoding",
         [&](CommandBuffer* buffer)
         {
             BlitCommandEncoder* blit = buffer->blitCommandEncoder();
             buffer->commit();
             blit->endEncoding();
         }},
        {"pipeline format", "colour attachment 0 format 70, pass has 80",
         [&](CommandBuffer* buffer)
         {
             RenderCommandEncoder* render = buffer->renderCommandEncoderWithDescriptor(pass);
             // Setting the pipeline is enough to have it compared with the pass; no draw is
             // needed.
             render->setRenderPipelineState(otherFormat);
             render->endEncoding();
         }},
        {"pipeline samples", "sample count 4, pass has 1",
         [&](CommandBuffer* buffer)
         {
             RenderCommandEncoder* render = buffer->renderCommandEncoderWithDescriptor(pass);
             render->setRenderPipelineState(otherSamples);
             render->endEncoding();
         }},
        {"buffer index", "buffer index 31 above 30",
         [&](CommandBuffer* buffer)
         {
             RenderCommandEncoder* render = buffer->renderCommandEncoderWithDescriptor(pass);
             // One past kMaxBufferIndex. The correct run after the loop binds index 30, the last
             // one accepted.
             render->setFragmentBuffer(indices, 0, 31);
             render->endEncoding();
         }},
        {"index range", "7 indices at offset 0 outside index buffer",
         [&](CommandBuffer* buffer)
         {
             RenderCommandEncoder* render = buffer->renderCommandEncoderWithDescriptor(pass);
             render->setRenderPipelineState(matching);
             // Six indices take 6 x 2 = 12 bytes and must stay silent; seven take 14 and overrun
             // the buffer. The pipeline is set first, as a draw without one would be reported for
             // that instead.
             render->drawIndexedPrimitives(kPrimitiveTypeTriangle, 6, kIndexTypeUInt16, indices, 0, 1, 0);
             render->drawIndexedPrimitives(kPrimitiveTypeTriangle, 7, kIndexTypeUInt16, indices, 0, 1, 0);
             render->endEncoding();
         }},
        {"texture index", "texture index 31 above 30",
         [&](CommandBuffer* buffer)
         {
             RenderCommandEncoder* render = buffer->renderCommandEncoderWithDescriptor(pass);
             render->setFragmentTexture(target, 31);
             render->endEncoding();
         }},
        {"draw without pipeline", "drawPrimitives without a render pipeline state",
         [&](CommandBuffer* buffer)
         {
             RenderCommandEncoder* render = buffer->renderCommandEncoderWithDescriptor(pass);
             render->drawPrimitives(kPrimitiveTypeTriangle, 0, 3, 1);
             render->endEncoding();
         }},
        {"replace outside level", "outside level 1",
         [&](CommandBuffer*)
         {
             Texture* texture = NewTexture(kPixelFormatRGBA8Unorm, 8, 8, 2);
             uint8_t bytes[64] = {};
             // Level 1 of an 8 x 8 texture is 4 x 4, so this region fills it exactly. The next one
             // starts at x = 1 and would end at 5, one texel past the edge.
             texture->replaceRegion(MakeRegion(0, 0, 4, 4), 1, bytes, 16);
             texture->replaceRegion(MakeRegion(1, 0, 4, 4), 1, bytes, 16);
             Release(texture);
         }},
        {"autorelease without a pool", "no pool in place",
         [&](CommandBuffer*)
         { std::thread([] { String::stringWithUTF8String("leak")->release(); }).join(); }},
    };
    // The last case above runs on a thread of its own because the pool from SetUp serves only the
    // test's thread. Its release() drops the string that no pool took, which keeps the live count
    // right.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Must be in place before the misuse, or the violation would abort the process. A new one
        // for each case keeps messages from leaking into the next.
        ValidationCapture capture;
        CommandBuffer* buffer = queue->commandBuffer();
        c.misuse(buffer);
        const std::vector<std::string> messages = capture.Take();
        // Exactly one message is wanted, so a misuse that trips a second rule fails as well.
        ASSERT_EQ(1u, messages.size());
        EXPECT_NE(std::string::npos, messages[0].find(c.expected)) << messages[0];
    }
    // The same calls used rightly report nothing.
    CommandBuffer* buffer = queue->commandBuffer();
    // No capture is installed here, so a violation in these calls would abort the run; getting
    // through them is the check.
    RenderCommandEncoder* render = buffer->renderCommandEncoderWithDescriptor(pass);
    render->setRenderPipelineState(matching);
    render->setFragmentBuffer(indices, 0, 30);
    render->drawIndexedPrimitives(kPrimitiveTypeTriangle, 6, kIndexTypeUInt16, indices, 0, 1, 0);
    render->endEncoding();
    buffer->commit();
    device->CompleteCommandBuffers(1);

    Release(indices);
    Release(matching);
    Release(otherFormat);
    Release(otherSamples);
    Release(target);
}

TEST_F(MetalLayerTest, EncodersLogEveryCallInOrder)
{
    Texture* target = NewTexture(kPixelFormatBGRA8Unorm, 4, 4);
    target->setLabel("Target");
    RenderPassDescriptor* pass = RenderPassDescriptor::renderPassDescriptor();
    pass->colorAttachment(0)->setTexture(target);
    pass->colorAttachment(0)->loadAction = kLoadActionClear;
    SamplerDescriptor samplerDescriptor;
    samplerDescriptor.setLabel("Point");
    SamplerState* sampler = device->newSamplerStateWithDescriptor(&samplerDescriptor);

    CommandBuffer* buffer = queue->commandBuffer();
    RenderCommandEncoder* render = buffer->renderCommandEncoderWithDescriptor(pass);
    render->setFragmentTexture(target, 2);
    render->setFragmentSamplerState(sampler, 2);
    render->setVertexTexture(nullptr, 0);
    render->endEncoding();
    buffer->commit();
    device->CompleteCommandBuffers(1);

    // Enumerations are logged by number: load2 is the kLoadActionClear set above, and store1 is
    // kStoreActionStore, which the attachment has without the test setting it. Objects appear by
    // label and null as nil. Comparing the whole list also shows that making the texture and the
    // sampler logs nothing.
    const std::vector<std::string> expected = {
        "renderCommandEncoder color0=Target load2 store1",
        "setFragmentTexture Target 2",
        "setFragmentSamplerState Point 2",
        "setVertexTexture nil 0",
        "endEncoding",
        "commit",
    };
    EXPECT_EQ(expected, device->CommandLog());
    Release(sampler);
    Release(target);
}

// A frame capture is told of each draw with what the encoder has bound at that moment.
TEST(MetalDrawObserver, EachDrawIsToldWhatIsBound)
{
    // The observer captures both vectors by reference, so they are declared ahead of the device
    // and outlive its draws. Labels are copied as each draw is reported, while a snapshot holds
    // plain pointers to its objects.
    std::vector<DrawSnapshot> seen;
    std::vector<std::string> pipelines;
    DeviceSettings settings = ManualClock();
    settings.drawObserver = [&](const DrawSnapshot& snapshot)
    {
        seen.push_back(snapshot);
        pipelines.push_back(snapshot.pipeline != nullptr ? snapshot.pipeline->label() : "");
    };
    AutoreleasePoolPush();
    // The observer travels in the settings given at construction, so this case makes its own
    // device instead of using the fixture's.
    Device* device = new Device(settings);
    CommandQueue* queue = device->newCommandQueue();
    TextureDescriptor descriptor;
    descriptor.pixelFormat = kPixelFormatBGRA8Unorm;
    descriptor.width = descriptor.height = 4;
    Texture* target = device->newTextureWithDescriptor(&descriptor);
    RenderPassDescriptor* pass = RenderPassDescriptor::renderPassDescriptor();
    pass->colorAttachment(0)->setTexture(target);
    Library* library = device->newLibraryWithSource(
        String::stringWithUTF8String("vertex float4 vs(uint v [[vertex_id]]) { return 0; }"), nullptr, nullptr);
    Function* function = library->newFunctionWithName(String::stringWithUTF8String("vs"));
    RenderPipelineDescriptor pipelineDescriptor;
    pipelineDescriptor.setVertexFunction(function);
    pipelineDescriptor.colorAttachment(0)->pixelFormat = kPixelFormatBGRA8Unorm;
    pipelineDescriptor.setLabel("Drawn");
    RenderPipelineState* pipeline = device->newRenderPipelineStateWithDescriptor(&pipelineDescriptor, nullptr);
    Buffer* constants = device->newBufferWithLength(256, 0);
    Buffer* indices = device->newBufferWithLength(12, 0);

    CommandBuffer* buffer = queue->commandBuffer();
    RenderCommandEncoder* render = buffer->renderCommandEncoderWithDescriptor(pass);
    render->setRenderPipelineState(pipeline);
    render->setVertexBuffer(constants, 16, 0);
    render->setFragmentBuffer(constants, 32, 1);
    render->setFragmentTexture(target, 3);
    render->drawPrimitives(kPrimitiveTypeTriangle, 0, 3, 2);
    // Moves the offset of slot 0 without naming the buffer again. The second snapshot must show 64
    // while the first still shows 16, so a snapshot has to keep the bindings as they were at its
    // draw.
    render->setVertexBufferOffset(64, 0);
    render->setFragmentTexture(nullptr, 3);
    render->drawIndexedPrimitives(kPrimitiveTypeTriangleStrip, 6, kIndexTypeUInt16, indices, 0, 1, 0);
    render->endEncoding();
    buffer->commit();
    device->CompleteCommandBuffers(1);

    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ((std::vector<std::string>{"Drawn", "Drawn"}), pipelines);
    EXPECT_EQ(uint32_t(kPrimitiveTypeTriangle), seen[0].primitiveType);
    EXPECT_EQ(3u, seen[0].count);
    EXPECT_EQ(2u, seen[0].instanceCount);
    EXPECT_FALSE(seen[0].indexed);
    EXPECT_EQ(constants, seen[0].vertexBuffers[0].buffer);
    EXPECT_EQ(16u, seen[0].vertexBuffers[0].offset);
    EXPECT_EQ(32u, seen[0].fragmentBuffers[1].offset);
    EXPECT_EQ(target, seen[0].fragmentTextures[3]);
    EXPECT_TRUE(seen[1].indexed);
    EXPECT_EQ(6u, seen[1].count);
    EXPECT_EQ(64u, seen[1].vertexBuffers[0].offset);
    EXPECT_EQ(nullptr, seen[1].fragmentTextures[3]);

    // The objects made by hand go first, then those held by the pool, and the device last.
    for (Object* object : std::initializer_list<Object*>{constants, indices, pipeline, function, library, target, queue})
        Release(object);
    AutoreleasePoolPop();
    Release(device);
}

TEST_F(MetalLayerTest, TheTestsClockCompletesBuffersInCommitOrderAndRunsTheirHandlers)
{
    std::vector<int> completed;
    CommandBuffer* buffers[3];
    for (int i = 0; i < 3; ++i)
    {
        // The queue's result belongs to the pool; this extra reference is the test's own and is
        // given back by the loop at the end.
        buffers[i] = Retain(queue->commandBuffer());
        buffers[i]->addCompletedHandler(
            [&completed, i](CommandBuffer* done)
            {
                EXPECT_EQ(kCommandBufferStatusCompleted, done->status());
                completed.push_back(i);
            });
        buffers[i]->commit();
    }
    // Committing only queues the work: all three wait, no handler has run, and the status stops at
    // committed.
    EXPECT_EQ(3u, device->PendingCommandBufferCount());
    EXPECT_TRUE(completed.empty());
    EXPECT_EQ(kCommandBufferStatusCommitted, buffers[0]->status());

    // Completes the oldest buffer alone, so buffer 0 is done while buffer 1 is still only
    // committed.
    EXPECT_EQ(1u, device->CompleteCommandBuffers(1));
    EXPECT_EQ(std::vector<int>({0}), completed);
    EXPECT_EQ(kCommandBufferStatusCompleted, buffers[0]->status());
    EXPECT_EQ(kCommandBufferStatusCommitted, buffers[1]->status());

    // Waiting on the last one lets the GPU catch up to it.
    buffers[2]->waitUntilCompleted();
    EXPECT_EQ(std::vector<int>({0, 1, 2}), completed);
    // The wait left nothing pending, so asking for five completes none; the count returned is what
    // was really completed.
    EXPECT_EQ(0u, device->CompleteCommandBuffers(5));
    for (CommandBuffer* buffer : buffers)
        Release(buffer);
}

TEST(MetalCommandBuffer, HandlerThreadRunsCompletionHandlersOffTheCommittingThread)
{
    AutoreleasePool pool;
    // Default settings instead of the manual clock: the test never calls CompleteCommandBuffers,
    // so the buffers have to complete without its help.
    Device* device = new Device(DeviceSettings());
    CommandQueue* queue = device->newCommandQueue();
    std::atomic<int> completed{0};
    // Starts true and can only turn false, so alone it would also pass if no handler ran; the
    // count of 20 rules that out. Both values are atomic because handlers touch them from another
    // thread.
    std::atomic<bool> onOtherThread{true};
    const std::thread::id committer = std::this_thread::get_id();
    CommandBuffer* last = nullptr;
    for (int i = 0; i < 20; ++i)
    {
        CommandBuffer* buffer = queue->commandBuffer();
        buffer->addCompletedHandler(
            [&](CommandBuffer*)
            {
                if (std::this_thread::get_id() == committer)
                    onOtherThread = false;
                ++completed;
            });
        buffer->commit();
        last = buffer;
    }
    // Waiting on the last buffer covers all 20 only if they complete in commit order and the
    // handlers finish before the wait returns. It also keeps the captured locals alive for as long
    // as the handlers use them.
    last->waitUntilCompleted();
    EXPECT_EQ(20, completed.load());
    EXPECT_TRUE(onOtherThread.load());
    Release(queue);
    Release(device);
}

TEST_F(MetalLayerTest, BytesGoThroughRegionsCopiesViewsAndMipGeneration)
{
    // A 4 x 4 RGBA texture: texel (x, y) holds bytes x, y, 7, 255.
    Texture* texture = NewTexture(kPixelFormatRGBA8Unorm, 4, 4, 3);
    uint8_t texels[64];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Rows are 16 bytes with no padding. Red is x * 40 and green is y * 40, at most 120,
            // so the first two bytes of a texel tell where it came from.
            uint8_t* t = texels + (y * 4 + x) * 4;
            t[0] = uint8_t(x * 40);
            t[1] = uint8_t(y * 40);
            t[2] = 7;
            t[3] = 255;
        }
    texture->replaceRegion(MakeRegion(0, 0, 4, 4), 0, texels, 16);

    uint8_t inner[16] = {};
    // The region starts at (1, 2) and is written in rows of 8 bytes. inner[0] is red at x = 1, 40;
    // inner[1] is green at y = 2, 80; inner[4] is red at x = 2, 80; inner[9] is green in the next
    // row, y = 3, 120.
    texture->getBytes(inner, 8, MakeRegion(1, 2, 2, 2), 0);
    EXPECT_EQ(40, inner[0]);
    EXPECT_EQ(80, inner[1]);
    EXPECT_EQ(80, inner[4]);
    EXPECT_EQ(120, inner[9]);

    // A blit lands when the buffer completes, not when it is encoded.
    Texture* copy = NewTexture(kPixelFormatRGBA8Unorm, 4, 4);
    CommandBuffer* buffer = queue->commandBuffer();
    BlitCommandEncoder* blit = buffer->blitCommandEncoder();
    // Moves columns 2 and 3 to the left edge of the copy, so its texel (0, 0) ends up as source
    // texel (2, 0), whose red is 80.
    blit->copyFromTexture(texture, 0, 0, {2, 0, 0}, {2, 4, 1}, copy, 0, 0, {0, 0, 0});
    blit->generateMipmapsForTexture(texture);
    blit->endEncoding();
    buffer->commit();
    uint8_t corner[4] = {};
    copy->getBytes(corner, 4, MakeRegion(0, 0, 1, 1), 0);
    // The buffer is committed but not completed, so the copy must still hold 0 here.
    EXPECT_EQ(0, corner[0]);
    device->CompleteCommandBuffers(1);
    copy->getBytes(corner, 4, MakeRegion(0, 0, 1, 1), 0);
    EXPECT_EQ(80, corner[0]);

    // Level 1 texel (0, 0) averages texels (0..1, 0..1): red (0 + 40 + 0 + 40) / 4.
    uint8_t level1[16] = {};
    texture->getBytes(level1, 8, MakeRegion(0, 0, 2, 2), 1);
    EXPECT_EQ(20, level1[0]);
    EXPECT_EQ(20, level1[1]);
    // Byte 4 is the red of texel (1, 0), which averages source columns 2 and 3: (80 + 120 + 80 +
    // 120) / 4 = 100.
    EXPECT_EQ(100, level1[4]);
    uint8_t level2[4] = {};
    texture->getBytes(level2, 4, MakeRegion(0, 0, 1, 1), 2);
    // Level 2 is a single texel made from the four of level 1: (20 + 100 + 20 + 100) / 4 = 60.
    EXPECT_EQ(60, level2[0]);

    // A view reads and writes the same bytes under another format of the same size.
    Texture* view = texture->newTextureViewWithPixelFormat(kPixelFormatBGRA8Unorm);
    uint8_t viaView[4] = {};
    view->getBytes(viaView, 4, MakeRegion(3, 3, 1, 1), 0);
    // Byte 0 is still the 120 written as red. Had the view swapped red and blue to suit its
    // format, the 7 from byte 2 would show up here, so bytes are reinterpreted and not converted.
    EXPECT_EQ(120, viaView[0]);
    EXPECT_EQ(120, viaView[1]);

    // Whole compressed levels go through with a row length of 0.
    Texture* pvrtc = NewTexture(162, 8, 8);
    // Format 162 packs 4 x 4 texels into 8 bytes, so 8 x 8 texels make 2 x 2 blocks, or 32 bytes.
    ASSERT_EQ(32u, pvrtc->imageSize(0, 0));
    uint8_t blocks[32];
    for (int i = 0; i < 32; ++i)
        blocks[i] = uint8_t(i);
    pvrtc->replaceRegion(MakeRegion(0, 0, 8, 8), 0, 0, blocks, 0, 0);
    EXPECT_EQ(31, pvrtc->imageBytes(0, 0)[31]);

    // Buffers copy and fill on completion too.
    Buffer* source = device->newBufferWithBytes(texels, 16, 0);
    Buffer* destination = device->newBufferWithLength(32, 0);
    buffer = queue->commandBuffer();
    blit = buffer->blitCommandEncoder();
    // The order of encoding matters: a fill after the copy would wipe it out. The copy brings the
    // bytes of texel (1, 0), 40, 0, 7 and 255, to positions 8 to 11, and the 9s at 7 and 12 show
    // that it stays within them.
    blit->fillBuffer(destination, {0, 32}, 9);
    blit->copyFromBuffer(source, 4, destination, 8, 4);
    blit->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    const uint8_t* out = static_cast<const uint8_t*>(destination->contents());
    EXPECT_EQ(9, out[7]);
    EXPECT_EQ(40, out[8]);
    EXPECT_EQ(9, out[12]);

    Release(source);
    Release(destination);
    Release(pvrtc);
    Release(view);
    Release(copy);
    Release(texture);
}

TEST_F(MetalLayerTest, LibrariesFindTheirEntryPointsAndCompilationCanFail)
{
    const char* source = "#include <metal_stdlib>\n"
                         "struct Out { float4 pos [[position]]; };\n"
                         "vertex Out vert_main(uint id [[vertex_id]]) { Out o; return o; }\n"
                         "fragment half4 frag_main(Out in [[stage_in]]) { return half4(1); }\n"
                         "kernel void\n  cs_main(uint id [[thread_position_in_grid]]) {}\n";
    Error* error = nullptr;
    Library* library = device->newLibraryWithSource(String::stringWithUTF8String(source), nullptr, &error);
    ASSERT_NE(nullptr, library);
    EXPECT_EQ(nullptr, error);
    // cs_main stands on the line after its "kernel void", so the search has to cross line breaks.
    // Out appears in the source but is a struct, and main is just the tail of the real names, so
    // neither may be found.
    struct Case
    {
        const char* name;
        bool found;
        FunctionType type;
    } cases[] = {{"vert_main", true, kFunctionTypeVertex},
                 {"frag_main", true, kFunctionTypeFragment},
                 {"cs_main", true, kFunctionTypeKernel},
                 {"Out", false, kFunctionTypeVertex},
                 {"main", false, kFunctionTypeVertex}};
    for (const Case& c : cases)
    {
        Function* function = library->newFunctionWithName(String::stringWithUTF8String(c.name));
        EXPECT_EQ(c.found, function != nullptr) << c.name;
        if (function != nullptr)
        {
            EXPECT_EQ(c.type, function->functionType()) << c.name;
        }
        // function is null here for the two names that are not found.
        Release(function);
    }
    Release(library);

    // These settings belong to the fixture's device, which TearDown releases, so the next case
    // starts with compilation working again.
    device->settings().failCompilation = true;
    device->settings().compileErrorDescription = "Compilation failed";
    device->settings().compileErrorReason = "program_source:3:1: error: unknown type name 'flaot4'";
    // The source is the one that compiled above, so the settings alone make it fail. The error is
    // not released by the test; it has to be the pool's for the count in TearDown to match.
    library = device->newLibraryWithSource(String::stringWithUTF8String(source), nullptr, &error);
    EXPECT_EQ(nullptr, library);
    ASSERT_NE(nullptr, error);
    EXPECT_STREQ("Compilation failed", error->localizedDescription()->UTF8String());
    EXPECT_STREQ("program_source:3:1: error: unknown type name 'flaot4'",
                 error->localizedFailureReason()->UTF8String());
}

TEST_F(MetalLayerTest, ReferenceCountsAndPoolsReleaseWhatWasMade)
{
    const long before = Object::LiveObjectCount();
    Buffer* buffer = device->newBufferWithLength(16, 0);
    EXPECT_EQ(1, buffer->retainCount());
    Retain(buffer);
    EXPECT_EQ(2, buffer->retainCount());
    {
        AutoreleasePool inner;
        // The pool from SetUp and the inner one.
        EXPECT_EQ(2, AutoreleasePoolDepth());
        // Hands one of the two references to the inner pool. The count stays at 2 until that pool
        // closes and then drops to 1.
        buffer->autorelease();
        String::stringWithUTF8String("kept only by the pool");
        // The two extra objects are the buffer and the string. Closing the pool frees the string,
        // which nothing else holds, but the buffer lives on with the reference from its creation.
        EXPECT_EQ(before + 2, Object::LiveObjectCount());
    }
    EXPECT_EQ(1, AutoreleasePoolDepth());
    EXPECT_EQ(1, buffer->retainCount());
    EXPECT_EQ(before + 1, Object::LiveObjectCount());
    Release(buffer);
    EXPECT_EQ(before, Object::LiveObjectCount());
}

TEST(MetalRuntime, DescriptorClassesProtocolsAndPropertiesAreLookedUpAsConfigured)
{
    const char* names[] = {"MTLDepthStencilDescriptor",
                           "MTLStencilDescriptor",
                           "MTLRenderPipelineDescriptor",
                           "MTLComputePipelineDescriptor",
                           "MTLRenderPipelineColorAttachmentDescriptor",
                           "MTLRenderPassDescriptor",
                           "MTLRenderPassAttachmentDescriptor",
                           "MTLRenderPassColorAttachmentDescriptor",
                           "MTLRenderPassDepthAttachmentDescriptor",
                           "MTLRenderPassStencilAttachmentDescriptor",
                           "MTLSamplerDescriptor",
                           "MTLVertexDescriptor",
                           "MTLVertexAttributeDescriptor",
                           "MTLVertexBufferLayoutDescriptor",
                           "MTLTextureDescriptor",
                           "MTLCompileOptions"};
    const long before = Object::LiveObjectCount();
    for (const char* name : names)
    {
        const Class* found = ClassNamed(name);
        ASSERT_NE(nullptr, found) << name;
        // make() gives the caller the only reference, so one release must free the instance; the
        // live count after the loop confirms it for the whole table.
        Object* instance = found->make();
        EXPECT_EQ(1, instance->retainCount());
        instance->release();
    }
    EXPECT_EQ(before, Object::LiveObjectCount());
    // This name is not in the class table, so it is null without having been marked missing.
    EXPECT_EQ(nullptr, ClassNamed("MTLHeapDescriptor"));

    SetClassMissing("MTLCompileOptions", true);
    SetProtocolMethodMissing("MTLRenderCommandEncoder", "setVertexBufferOffset:atIndex:", true);
    SetClassPropertyMissing("MTLTextureDescriptor", "usage", true);
    EXPECT_EQ(nullptr, ClassNamed("MTLCompileOptions"));
    EXPECT_FALSE(ProtocolDeclaresMethod("MTLRenderCommandEncoder", "setVertexBufferOffset:atIndex:"));
    // Never marked, so it counts as declared.
    EXPECT_TRUE(
        ProtocolDeclaresMethod("MTLTexture", "newTextureViewWithPixelFormat:textureType:levels:slices:"));
    EXPECT_FALSE(ClassHasProperty("MTLTextureDescriptor", "usage"));
    // The marks are shared by the whole process; left in place, they would change look-ups in
    // cases that run later.
    ResetRuntimeSettings();
    EXPECT_NE(nullptr, ClassNamed("MTLCompileOptions"));
    EXPECT_TRUE(ClassHasProperty("MTLTextureDescriptor", "usage"));
}

TEST(MetalString, RangeOfStringFindsTextWithOrWithoutCase)
{
    AutoreleasePool pool;
    String* name = String::stringWithUTF8String("AMD Radeon Pro 560");
    // In the name, "AMD" starts at 0, "Radeon" at 4 and "560" at 15. Without the case option "amd"
    // matches nothing, so the location must be kNotFound and not 0.
    struct Case
    {
        const char* needle;
        uint32_t options;
        size_t location;
    } cases[] = {{"amd", kCaseInsensitiveSearch, 0},
                 {"amd", 0, kNotFound},
                 {"radeon", kCaseInsensitiveSearch, 4},
                 {"560", 0, 15},
                 {"nvidia", kCaseInsensitiveSearch, kNotFound},
                 {"", kCaseInsensitiveSearch, kNotFound}};
    for (const Case& c : cases)
        EXPECT_EQ(c.location, name->rangeOfString(c.needle, c.options).location) << c.needle;
    // The last two of the five bytes are above 127, outside ASCII, so no string is made.
    EXPECT_EQ(nullptr, String::initWithBytes("caf\xc3\xa9", 5, kASCIIStringEncoding));
}

// Compressed levels are stored in whole blocks: a copy of a level smaller than a block moves that block,
// sized up to it; sizes elsewhere must be whole blocks unless they run to the level's edge.
TEST_F(MetalLayerTest, CompressedCopiesTakeSmallLevelsInWholeBlocks)
{
    const PixelFormat etc2 = 180; // 8 bytes per 4 x 4 block
    Texture* source = NewTexture(etc2, 16, 16, 5);
    Texture* destination = NewTexture(etc2, 16, 16, 5);
    for (size_t level = 0; level < 5; ++level)
    {
        // The sides run 16, 8, 4, 2, 1. Row bytes round up to whole blocks: side 16 gives 8 * (19
        // / 4) = 32, and side 2 gives 8 * (5 / 4) = 8. Bytes start at level * 50, so a block
        // copied from the wrong small level would not compare equal.
        const size_t side = std::max<size_t>(16 >> level, 1);
        std::vector<uint8_t> blocks(source->imageSize(0, level));
        for (size_t i = 0; i < blocks.size(); ++i)
            blocks[i] = uint8_t(level * 50 + i);
        source->replaceRegion(MakeRegion(0, 0, side, side), level, 0, blocks.data(), 8 * ((side + 3) / 4), 0);
    }
    ASSERT_EQ(8u, source->imageSize(0, 3));

    {
        ValidationCapture capture;
        CommandBuffer* buffer = queue->commandBuffer();
        BlitCommandEncoder* blit = buffer->blitCommandEncoder();
        // Level 3 is 2 x 2 but may be copied as its full 4 x 4 block. Level 4 is copied by its
        // true size, 1 x 1, which reaches the edge. The third copy takes the right half of level
        // 1, 4 texels wide and 8 high, to the left edge.
        blit->copyFromTexture(source, 0, 3, {0, 0, 0}, {4, 4, 1}, destination, 0, 3, {0, 0, 0});
        blit->copyFromTexture(source, 0, 4, {0, 0, 0}, {1, 1, 1}, destination, 0, 4, {0, 0, 0});
        blit->copyFromTexture(source, 0, 1, {4, 0, 0}, {4, 8, 1}, destination, 0, 1, {0, 0, 0});
        blit->endEncoding();
        buffer->commit();
        device->CompleteCommandBuffers(1);
        EXPECT_TRUE(capture.Take().empty());
    }
    for (size_t level : {3u, 4u})
        EXPECT_EQ(0, std::memcmp(source->imageBytes(0, level), destination->imageBytes(0, level), 8)) << level;
    // Level 1 (8 x 8, two blocks a row): the source's right column of blocks lands in the left one.
    EXPECT_EQ(0, std::memcmp(source->imageBytes(0, 1) + 8, destination->imageBytes(0, 1), 8));
    // A row of two blocks takes 16 bytes, so the right block of the second row is at 16 + 8 = 24
    // and lands at 16.
    EXPECT_EQ(0, std::memcmp(source->imageBytes(0, 1) + 24, destination->imageBytes(0, 1) + 16, 8));

    // Each case breaks one rule. Level 3 rounds up to 4 x 4, which 8 x 8 exceeds; a width of 6 is
    // not a multiple of 4 and stops short of the edge at 16; an origin of 2 falls inside a block,
    // although 2 + 4 is well within the level.
    struct Case
    {
        const char* name;
        size_t level;
        Origin origin;
        Size size;
        const char* expected;
    } cases[] = {
        {"past the last block", 3, {0, 0, 0}, {8, 8, 1}, "outside level 3"},
        {"part of a block inside the level", 0, {0, 0, 0}, {6, 4, 1}, "not whole blocks"},
        {"origin inside a block", 0, {2, 0, 0}, {4, 4, 1}, "not on a block"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The earlier capture ended with its own block, so this one can install itself without the
        // two overlapping.
        ValidationCapture capture;
        CommandBuffer* buffer = queue->commandBuffer();
        BlitCommandEncoder* blit = buffer->blitCommandEncoder();
        blit->copyFromTexture(source, 0, c.level, c.origin, c.size, destination, 0, c.level, {0, 0, 0});
        blit->endEncoding();
        buffer->commit();
        device->CompleteCommandBuffers(1);
        const std::vector<std::string> messages = capture.Take();
        ASSERT_EQ(1u, messages.size());
        EXPECT_NE(std::string::npos, messages[0].find(c.expected)) << messages[0];
    }
    Release(source);
    Release(destination);
}
