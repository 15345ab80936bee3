/*
 * Drives the substance kit from graph to pixels: a graph is serialized and pushed to the linker,
 * the linked bytes are kept in the fixture, and an engine handle on them delivers its outputs
 * through a callback. Fixture tests that generate follow one order: OpenLinker, Push, optional
 * linker edits, LinkAndClose, OpenEngine, optional input pushes, then Generate. The kit's call
 * record and planned failures are shared by the whole program, so the fixture clears both before
 * each test. Two further tests cover the limit of the call record and the parser's refusal of
 * damaged data.
 */
#include "Platform/Substance/SubstanceAssembly.h"
#include "Platform/Substance/SubstanceKit.h"
#include "Platform/Substance/SubstanceKitRecorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Inputs: 10 float4 colour, 11 integer2 output size (log2 2x2), 12 integer seed. Outputs: 20 takes the
// colour input, 21 is a gradient.
SubstanceGraph SmallGraph()
{
    SubstanceGraph graph;
    SubstanceGraphInput colour;
    colour.identifier = 10;
    colour.type = kSubstanceInputFloat4;
    colour.value[0] = FloatBits(1.0f);
    colour.value[1] = FloatBits(0.5f);
    colour.value[2] = FloatBits(0.0f);
    colour.value[3] = FloatBits(1.0f);
    SubstanceGraphInput size;
    size.identifier = 11;
    size.type = kSubstanceInputInteger2;
    size.role = kSubstanceRoleOutputSize;
    size.value[0] = 1;
    size.value[1] = 1;
    SubstanceGraphInput seed;
    seed.identifier = 12;
    seed.type = kSubstanceInputInteger;
    graph.inputs = {colour, size, seed};
    SubstanceGraphOutput fromColour;
    fromColour.identifier = 20;
    fromColour.generator = SubstanceGenerator::InputColour;
    // A position in the graph's input list, not an identifier: 0 means input 10 here. With three
    // inputs, 3 is the first index the parser refuses.
    fromColour.inputIndex = 0;
    SubstanceGraphOutput gradient;
    gradient.identifier = 21;
    gradient.generator = SubstanceGenerator::Gradient;
    graph.outputs = {fromColour, gradient};
    return graph;
}

// One identifier the linker replaced during a push; kind is 0 for an output and 1 for an input.
struct Collision
{
    uint32_t kind, oldIdentifier, newIdentifier;
};

// Reaches the linker as a void*, so the compiler cannot check this signature against the one the
// linker calls. The user data must be the vector registered with it.
void* RecordCollision(void* userData, uint32_t kind, uint32_t oldIdentifier, uint32_t newIdentifier)
{
    static_cast<std::vector<Collision>*>(userData)->push_back({kind, oldIdentifier, newIdentifier});
    return userData;
}

struct Output
{
    std::vector<uint8_t> pixels;
    SubstanceOutputDesc desc;
};

// Collects what the engine callbacks produce and is handed to them as user data. A later output
// with the same identifier replaces the earlier one.
struct Received
{
    std::map<uint32_t, Output> outputs;
    int imageRequests = 0;
    uint8_t imagePixel[4] = {1, 2, 3, 4};
};

// aligned_alloc expects a size that is a multiple of the alignment, so the size is rounded up: 20
// bytes at alignment 16 become (20 + 15) / 16 * 16 = 32.
void* AlignedMalloc(size_t size, size_t alignment)
{
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

// The callback owns the pixels, so it copies them and then frees them with the same std::free that
// the context is given. No byte count is passed; it is worked out from the description, for
// example 4 * 1 * 4 = 16 bytes for one RGBA level of 4x1.
void TakeOutput(void* userData, SubstanceHandle*, uint32_t identifier, void* pixels,
                const SubstanceOutputDesc* desc)
{
    Received& received = *static_cast<Received*>(userData);
    SubstanceOutputDesc copy = *desc;
    size_t size = GetSubstanceOutputSize(copy.pixelFormat, copy.width, copy.height, copy.mipmapCount);
    const uint8_t* bytes = static_cast<const uint8_t*>(pixels);
    received.outputs[identifier] = {std::vector<uint8_t>(bytes, bytes + size), copy};
    std::free(pixels);
}

void FillImage(void* userData, SubstanceHandle*, SubstanceKitImageInput* input)
{
    Received& received = *static_cast<Received*>(userData);
    ++received.imageRequests;
    // The input now points into the fixture's Received, which therefore has to outlive the
    // computation.
    input->pixels = received.imagePixel;
    input->width = 1;
    input->height = 1;
}

// Links graphs through the whole linker sequence and keeps the linked bytes (8-byte aligned).
class SubstanceKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearSubstanceKitCalls();
        ClearSubstanceKitFailures();
    }
    void TearDown() override
    {
        // Cleared first so that a failure planned by the test cannot hit the releases below. The
        // handle then goes before the context it was made from; both are null in tests that never
        // open the engine.
        ClearSubstanceKitFailures();
        if (m_Handle != nullptr)
            substanceHandleRelease(m_Handle);
        if (m_Context != nullptr)
            substanceContextRelease(m_Context);
    }

    void OpenLinker()
    {
        ASSERT_EQ(substanceLinkerContextInit(&m_LinkerContext, kSubstanceKitVersion, kSubstanceLinkerMode),
                  0u);
        ASSERT_EQ(substanceLinkerContextSetCallback(m_LinkerContext, kSubstanceLinkerCallbackCollision,
                                                    reinterpret_cast<void*>(&RecordCollision), &m_Collisions),
                  0u);
        ASSERT_EQ(substanceLinkerHandleInit(&m_Linker, m_LinkerContext), 0u);
    }
    // Returns the linker's code instead of asserting, so the caller decides what to expect. The
    // serialized bytes are gone once this returns, while linking comes later, so the linker must
    // not hold on to the pointer.
    uint32_t Push(const SubstanceGraph& graph)
    {
        std::vector<uint8_t> bytes = WriteSubstanceGraph(graph, SubstanceGraphKind::Assembly);
        return substanceLinkerHandlePushAssemblyMemory(m_Linker, bytes.data(), bytes.size());
    }
    void LinkAndClose()
    {
        const void* data = nullptr;
        size_t size = 0;
        ASSERT_EQ(substanceLinkerHandleLink(m_Linker, &data, &size), 0u);
        // The result is copied before the linker that handed it out is released. Whole 64-bit
        // words give the alignment, with the size rounded up: 20 bytes take (20 + 7) / 8 = 3
        // words, and m_LinkedSize keeps the exact 20.
        m_Linked.assign((size + 7) / 8, 0);
        std::memcpy(m_Linked.data(), data, size);
        m_LinkedSize = size;
        EXPECT_EQ(substanceLinkerHandleRelease(m_Linker), 0u);
        EXPECT_EQ(substanceLinkerContextRelease(m_LinkerContext), 0u);
    }
    // Needs LinkAndClose first, which fills m_Linked. Those bytes stay in the fixture until
    // TearDown has released the handle made on them.
    void OpenEngine()
    {
        SubstanceContextCallbacks callbacks = {&TakeOutput, &FillImage, &AlignedMalloc, &std::free,
                                               &m_Received};
        ASSERT_EQ(substanceContextInit(&m_Context, &callbacks), 0u);
        ASSERT_EQ(substanceHandleInit(&m_Handle, m_Context, m_Linked.data(), m_LinkedSize, nullptr), 0u);
    }
    // Requests the outputs, starts the computation and flushes it. Tests read m_Received right
    // after this returns, so the flush must not come back before the callback has taken the
    // outputs.
    void Generate(std::vector<uint32_t> outputs)
    {
        ASSERT_EQ(substanceHandlePushOutputs(m_Handle, kSubstanceOutputsByIdentifier, outputs.data(),
                                             static_cast<uint32_t>(outputs.size()), nullptr),
                  0u);
        ASSERT_EQ(substanceHandleStart(m_Handle, 0), 0u);
        ASSERT_EQ(substanceHandleFlush(m_Handle), 0u);
    }

    SubstanceLinkerContext* m_LinkerContext = nullptr;
    SubstanceLinkerHandle* m_Linker = nullptr;
    std::vector<Collision> m_Collisions;
    std::vector<uint64_t> m_Linked;
    size_t m_LinkedSize = 0;
    SubstanceContext* m_Context = nullptr;
    SubstanceHandle* m_Handle = nullptr;
    Received m_Received;
};

TEST_F(SubstanceKit, LinksAndGeneratesRecordingEveryCallInOrder)
{
    OpenLinker();
    ASSERT_EQ(Push(SmallGraph()), 0u);
    LinkAndClose();
    OpenEngine();
    SubstanceInputDesc desc;
    ASSERT_EQ(substanceHandleGetInputDesc(m_Handle, 0, &desc), 0u);
    EXPECT_EQ(desc.identifier, 10u);
    EXPECT_EQ(desc.type, kSubstanceInputFloat4);
    EXPECT_EQ(static_cast<const float*>(desc.defaultValue)[1], 0.5f);
    EXPECT_NE(substanceHandleGetInputDesc(m_Handle, 3, &desc), 0u) << "past the last input";
    Generate({20});

    ASSERT_EQ(m_Received.outputs.count(20), 1u);
    const Output& output = m_Received.outputs[20];
    EXPECT_EQ(output.desc.width, 2);
    EXPECT_EQ(output.desc.height, 2);
    EXPECT_EQ(output.desc.pixelFormat, kSubstancePixelRGBA);
    EXPECT_EQ(output.desc.mipmapCount, 1);
    std::vector<uint8_t> expected;
    // Four pixels for 2x2, each the input's default colour 1, 0.5, 0, 1 as bytes; 0.5 * 255 =
    // 127.5 is rounded up to 128.
    for (int i = 0; i < 4; ++i)
        expected.insert(expected.end(), {255, 128, 0, 255});
    EXPECT_EQ(output.pixels, expected);

    // Read before TearDown, so the engine's releases are not in the list. The second description
    // call, which was refused, is.
    std::vector<std::string> names = GetSubstanceKitCallNames();
    std::vector<std::string> order = {
        "substanceLinkerContextInit",    "substanceLinkerContextSetCallback",
        "substanceLinkerHandleInit",     "substanceLinkerHandlePushAssemblyMemory",
        "substanceLinkerHandleLink",     "substanceLinkerHandleRelease",
        "substanceLinkerContextRelease", "substanceContextInit",
        "substanceHandleInit",           "substanceHandleGetInputDesc",
        "substanceHandleGetInputDesc",   "substanceHandlePushOutputs",
        "substanceHandleStart",          "substanceHandleFlush"};
    EXPECT_EQ(names, order);
    std::vector<SubstanceKitCall> calls = GetSubstanceKitCalls();
    EXPECT_EQ(calls[0].values, (std::vector<uint32_t>{0x10001, 27}));
    EXPECT_EQ(calls[1].values, (std::vector<uint32_t>{4, 1}));
    // Call 11, counted from zero in the list above, is the output request: the selection mode, a
    // count of 1 and the identifier 20.
    EXPECT_EQ(calls[11].values, (std::vector<uint32_t>{2, 1, 20}));
}

TEST_F(SubstanceKit, PushedInputsChangeTheOutputs)
{
    OpenLinker();
    ASSERT_EQ(Push(SmallGraph()), 0u);
    LinkAndClose();
    OpenEngine();
    float colour[4] = {0.0f, 0.0f, 1.0f, 0.25f};
    ASSERT_EQ(substanceHandlePushInput(m_Handle, 0, 0, kSubstanceInputFloat4, colour), 0u);
    // Log2 sizes again: 2 and 0 give 4x1 pixels, and integer2 uses just the first two of the four
    // values.
    int32_t size[4] = {2, 0, 0, 0};
    ASSERT_EQ(substanceHandlePushInput(m_Handle, 0, 1, kSubstanceInputInteger2, size), 0u);
    // A hint carries no value and changes nothing.
    ASSERT_EQ(substanceHandlePushInput(m_Handle, kSubstancePushHint, 2, kSubstanceInputInteger, nullptr), 0u);
    Generate({20, 21});

    const Output& plain = m_Received.outputs[20];
    EXPECT_EQ(plain.desc.width, 4);
    EXPECT_EQ(plain.desc.height, 1);
    // Blue 1 becomes 255, and alpha 0.25 * 255 = 63.75 is rounded to 64.
    EXPECT_EQ((std::vector<uint8_t>(plain.pixels.begin(), plain.pixels.begin() + 4)),
              (std::vector<uint8_t>{0, 0, 255, 64}));
    const Output& gradient = m_Received.outputs[21];
    ASSERT_EQ(gradient.pixels.size(), 16u);
    EXPECT_EQ(gradient.pixels[0], 0);
    // At four bytes a pixel, byte 12 is the red of the last of the four pixels.
    EXPECT_EQ(gradient.pixels[12], 255) << "red runs with x";

    // The resources record is taken whole and recorded word by word after the flags.
    SubstanceResources resources = {};
    resources.bytes[4] = 9;
    resources.bytes[5] = 1;
    uint64_t budget = 1ull << 33;
    std::memcpy(resources.bytes + 72, &budget, sizeof budget);
    ASSERT_EQ(substanceHandleSetHardResources(m_Handle, 0, &resources, nullptr, 0), 0u);
    std::vector<uint32_t> recorded = GetSubstanceKitCalls().back().values;
    // One word of flags, 28 words for the 112-byte record and two for the remaining arguments.
    ASSERT_EQ(recorded.size(), 1u + 28u + 2u);
    // With the flags at index 0, record word n sits at index n + 1. Bytes 4 and 5 fall in word 1
    // and read as 0x0109 in little-endian order. The budget at byte 72 fills words 18 and 19, and
    // 1 << 33 leaves 0 in the lower and 2 in the upper.
    EXPECT_EQ(recorded[2], 0x0109u);
    EXPECT_EQ(recorded[1 + 18], 0u);
    EXPECT_EQ(recorded[1 + 19], 2u) << "the budget's upper word";
    EXPECT_NE(substanceHandleSetHardResources(m_Handle, 1, &resources, nullptr, 0), 0u);

    // The wrong type and a string are refused; an index past the inputs too.
    int32_t seed[4] = {7, 0, 0, 0};
    EXPECT_NE(substanceHandlePushInput(m_Handle, 0, 2, kSubstanceInputFloat, seed), 0u);
    EXPECT_NE(substanceHandlePushInput(m_Handle, 0, 2, kSubstanceInputString, seed), 0u);
    EXPECT_NE(substanceHandlePushInput(m_Handle, 0, 9, kSubstanceInputInteger, seed), 0u);
}

TEST_F(SubstanceKit, SecondPushOfAGraphReportsEveryReplacedIdentifier)
{
    OpenLinker();
    ASSERT_EQ(Push(SmallGraph()), 0u);
    ASSERT_EQ(Push(SmallGraph()), 0u);
    // Outputs first (kind 0), then inputs (kind 1); each takes one above the highest identifier in use.
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> seen;
    for (const Collision& collision : m_Collisions)
        seen.emplace_back(collision.kind, collision.oldIdentifier, collision.newIdentifier);
    // Inputs and outputs draw on one range of identifiers. The first copy's highest is 21, so
    // output 20 becomes 22 and 21 becomes 23, and the inputs carry on from 24.
    EXPECT_EQ(seen, (std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
                        {0, 20, 22}, {0, 21, 23}, {1, 10, 24}, {1, 11, 25}, {1, 12, 26}}));

    // At the top of the identifier space a clash takes the lowest free identifier instead of wrapping.
    SubstanceGraph top;
    top.outputs.resize(2);
    // The first of the two keeps the value, so there is a single collision. Nothing lies above it,
    // and the search for a free identifier begins at 1, not 0.
    top.outputs[0].identifier = top.outputs[1].identifier = UINT32_MAX;
    m_Collisions.clear();
    ASSERT_EQ(Push(top), 0u);
    ASSERT_EQ(m_Collisions.size(), 1u);
    EXPECT_EQ(m_Collisions[0].newIdentifier, 1u);

    LinkAndClose();
    OpenEngine();
    SubstanceInputDesc desc;
    // Inputs keep the order of the pushes: the first copy holds indices 0 to 2, so index 3 is the
    // second copy's colour, renamed from 10 to 24.
    ASSERT_EQ(substanceHandleGetInputDesc(m_Handle, 3, &desc), 0u);
    EXPECT_EQ(desc.identifier, 24u);
    // The second copy's colour output reads its own colour input.
    float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_EQ(substanceHandlePushInput(m_Handle, 0, 3, kSubstanceInputFloat4, colour), 0u);
    Generate({20, 22});
    // Output 20 still shows the first copy's default green of 0.5, while 22 shows the green of 1
    // pushed to index 3.
    EXPECT_EQ(m_Received.outputs[20].pixels[1], 128);
    EXPECT_EQ(m_Received.outputs[22].pixels[1], 255);
}

TEST_F(SubstanceKit, ShuffledOutputsConstantsAndSelection)
{
    OpenLinker();
    ASSERT_EQ(Push(SmallGraph()), 0u);
    // A plain-normal-map style shuffle: green inverted by levels 1 to 0.
    SubstanceShuffleRecord record = {
        {{20, 0, 0.0f, 1.0f}, {20, 1, 1.0f, 0.0f}, {20, 2, 0.0f, 1.0f}, {20, 3, 0.0f, 1.0f}}, 1};
    uint32_t shuffled = 0;
    ASSERT_EQ(substanceLinkerHandleCreateShuffledOutput(m_Linker, &shuffled, kSubstancePixelRGBA, 0,
                                                        kSubstanceShuffleMode, &record),
              0u);
    EXPECT_EQ(shuffled, 22u);
    std::vector<uint32_t> recorded = GetSubstanceKitCalls().back().values;
    // Four channels of four words and one closing word make 17 words, or 68 bytes.
    ASSERT_EQ(recorded.size(), 3u + 17u) << "format, mipmaps, mode and the 68-byte record";
    EXPECT_EQ((std::vector<uint32_t>(recorded.begin(), recorded.begin() + 3)),
              (std::vector<uint32_t>{0, 0, 2}));
    // Skips the three leading words, red's four words, and green's source and channel.
    EXPECT_EQ(recorded[3 + 4 + 2], FloatBits(1.0f)) << "green's level start";

    // A shuffle of an unknown source or a made-up format is refused.
    SubstanceShuffleRecord unknown = record;
    unknown.channels[2].sourceOutput = 99;
    uint32_t ignored = 0;
    EXPECT_NE(substanceLinkerHandleCreateShuffledOutput(m_Linker, &ignored, 0, 1, 2, &unknown), 0u);
    EXPECT_NE(substanceLinkerHandleCreateShuffledOutput(m_Linker, &ignored, 3, 1, 2, &record), 0u);

    int32_t size[4] = {2, 2, 0, 0};
    // Fixes the output size input at log2 2 by 2, so outputs become 4x4 and the size can no longer
    // be pushed.
    ASSERT_EQ(substanceLinkerHandleFixConstant(m_Linker, 11, size), 0u);
    EXPECT_NE(substanceLinkerHandleFixConstant(m_Linker, 99, size), 0u);
    // Clearing the selection first leaves the shuffled output as the only one selected. Its
    // source, output 20, is still computed for it although it cannot be requested itself.
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, kSubstanceSelectNone, 0), 0u);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, kSubstanceSelectOne, shuffled), 0u);
    EXPECT_NE(substanceLinkerHandleSelectOutputs(m_Linker, kSubstanceSelectOne, 99), 0u);
    LinkAndClose();
    OpenEngine();

    // The constant is gone from the descriptions; only the selected output can be asked for.
    SubstanceInputDesc desc;
    // The remaining inputs close the gap: 12 moves from index 2 to index 1, and index 2 is now
    // past the end.
    ASSERT_EQ(substanceHandleGetInputDesc(m_Handle, 1, &desc), 0u);
    EXPECT_EQ(desc.identifier, 12u);
    EXPECT_NE(substanceHandleGetInputDesc(m_Handle, 2, &desc), 0u);
    EXPECT_NE(substanceHandlePushOutputs(m_Handle, kSubstanceOutputsByIdentifier,
                                         std::vector<uint32_t>{20}.data(), 1, nullptr),
              0u);
    Generate({shuffled});
    const Output& output = m_Received.outputs[shuffled];
    EXPECT_EQ(output.desc.width, 4);
    EXPECT_EQ(output.desc.mipmapCount, 0);
    ASSERT_EQ(output.pixels.size(), (16u + 4u + 1u) * 4u) << "the full chain of 4x4";
    // The last four bytes are the 1x1 level. Green is 127 because the source's byte 128 is what
    // gets inverted, 255 - 128; inverting 0.5 before rounding would give 128 again.
    EXPECT_EQ((std::vector<uint8_t>(output.pixels.end() - 4, output.pixels.end())),
              (std::vector<uint8_t>{255, 127, 0, 255}));
}

TEST_F(SubstanceKit, BlockFormatsFillEveryLevelWithFlatBlocks)
{
    struct Case
    {
        uint32_t format;
        size_t size; // 8x8 with the full chain
    };
    // The 8x8 level takes four 4x4 blocks, and 4x4, 2x2 and 1x1 take one each, since a partly
    // filled block still counts whole. PVRTC at 4 bits per pixel has a smallest level of 8 * 8 * 4
    // / 8 = 32 bytes, so its four levels cost the same.
    for (Case c :
         {Case{kSubstancePixelDXT1, 8 * (4 + 1 + 1 + 1)}, Case{kSubstancePixelDXT5, 16 * (4 + 1 + 1 + 1)},
          Case{kSubstancePixelETC, 8 * (4 + 1 + 1 + 1)}, Case{kSubstancePixelPVRTC4, 32 * 4}})
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(GetSubstanceOutputSize(c.format, 8, 8, 0), c.size);
    }

    OpenLinker();
    SubstanceGraph graph = SmallGraph();
    // Input 1 is the output size, and log2 3 makes it 8x8, the size used in the table above.
    graph.inputs[1].value[0] = graph.inputs[1].value[1] = 3;
    ASSERT_EQ(Push(graph), 0u);
    SubstanceShuffleRecord record = {{{20, 0, 0, 1}, {20, 1, 0, 1}, {20, 2, 0, 1}, {20, 3, 0, 1}}, 0};
    uint32_t dxt5 = 0;
    ASSERT_EQ(substanceLinkerHandleCreateShuffledOutput(m_Linker, &dxt5, kSubstancePixelDXT5, 0, 2, &record),
              0u);
    LinkAndClose();
    OpenEngine();
    Generate({dxt5});
    const Output& output = m_Received.outputs[dxt5];
    ASSERT_EQ(output.pixels.size(), 16u * 7u);
    for (size_t block = 0; block < 7; ++block)
    {
        // A DXT5 block is 16 bytes: the alpha half starts with its first endpoint, and the colour
        // half starts at byte 8 with a little-endian 5:6:5 colour. Red 255 becomes 31, green 128
        // becomes 32 and blue stays 0.
        const uint8_t* at = output.pixels.data() + 16 * block;
        EXPECT_EQ(at[0], 255) << "alpha";
        uint16_t colour = static_cast<uint16_t>(at[8] | at[9] << 8);
        EXPECT_EQ(colour, (31 << 11) | (32 << 5)) << block;
    }
}

TEST_F(SubstanceKit, ImageInputsAreAskedForBeforeComputing)
{
    SubstanceGraph graph = SmallGraph();
    SubstanceGraphInput image;
    image.identifier = 13;
    image.type = kSubstanceInputImage;
    graph.inputs.push_back(image);
    OpenLinker();
    ASSERT_EQ(Push(graph), 0u);
    LinkAndClose();
    OpenEngine();
    // Pushed empty and filled in place by FillImage while Generate runs, so the record has to stay
    // alive until then. Output 20 does not read the image, yet the image is still requested once.
    SubstanceKitImageInput record = {};
    ASSERT_EQ(substanceHandlePushInput(m_Handle, 0, 3, kSubstanceInputImage, &record), 0u);
    Generate({20});
    EXPECT_EQ(m_Received.imageRequests, 1);
    EXPECT_EQ(record.width, 1u);
    EXPECT_EQ(record.pixels, m_Received.imagePixel);
}

TEST_F(SubstanceKit, ChosenCallsFailWithTheChosenCode)
{
    // With no further arguments the failure hits the next call of that name, once. The test keeps
    // its own linker objects because OpenLinker would stop at the failed call.
    FailSubstanceKitCall("substanceLinkerHandleInit", 77);
    SubstanceLinkerContext* context = nullptr;
    ASSERT_EQ(substanceLinkerContextInit(&context, kSubstanceKitVersion, kSubstanceLinkerMode), 0u);
    SubstanceLinkerHandle* handle = nullptr;
    EXPECT_EQ(substanceLinkerHandleInit(&handle, context), 77u);
    EXPECT_EQ(handle, nullptr);
    ASSERT_EQ(substanceLinkerHandleInit(&handle, context), 0u) << "a one-time failure is used up";

    // Skip two pushes, then fail every push after that.
    FailSubstanceKitCall("substanceLinkerHandlePushAssemblyMemory", 9, 2, true);
    std::vector<uint8_t> bytes = WriteSubstanceGraph(SmallGraph(), SubstanceGraphKind::Assembly);
    std::vector<uint32_t> codes;
    for (int i = 0; i < 4; ++i)
        codes.push_back(substanceLinkerHandlePushAssemblyMemory(handle, bytes.data(), bytes.size()));
    EXPECT_EQ(codes, (std::vector<uint32_t>{0, 0, 9, 9}));
    // A code of 0 ends the lasting failure, so the next push succeeds.
    FailSubstanceKitCall("substanceLinkerHandlePushAssemblyMemory", 0);
    EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(handle, bytes.data(), bytes.size()), 0u);

    // A failing release still lets go of the handle.
    FailSubstanceKitCall("substanceLinkerHandleRelease", 3);
    EXPECT_EQ(substanceLinkerHandleRelease(handle), 3u);
    EXPECT_EQ(substanceLinkerContextRelease(context), 0u);
    // One context init, two handle inits, five pushes and two releases.
    EXPECT_EQ(GetSubstanceKitCallNames().size(), 10u) << "failed calls are recorded too";
}

// A program that generates for its whole life (the player, a fuzzer) keeps only the latest calls.
TEST(SubstanceKitRecord, KeepsOnlyTheLatestCalls)
{
    // This test does not use the fixture, so it clears the shared record itself, before and after.
    ClearSubstanceKitCalls();
    // Each call carries its own number, which shows which ones were kept: ten too many push out 0
    // to 9, leaving 10 up to the limit plus 9.
    for (uint32_t i = 0; i < kSubstanceKitRecordedCallLimit + 10; ++i)
        RecordSubstanceKitCall("substanceHandleStart", {i});
    std::vector<SubstanceKitCall> calls = GetSubstanceKitCalls();
    ASSERT_EQ(calls.size(), kSubstanceKitRecordedCallLimit);
    EXPECT_EQ(calls.front().values, std::vector<uint32_t>{10u}) << "the oldest calls go first";
    EXPECT_EQ(calls.back().values, std::vector<uint32_t>{kSubstanceKitRecordedCallLimit + 9});
    ClearSubstanceKitCalls();
    EXPECT_TRUE(GetSubstanceKitCalls().empty());
}

TEST(SubstanceAssembly, RoundTripsAndRefusesDamagedData)
{
    SubstanceGraph graph = SmallGraph();
    // Turns the gradient into a shuffle of output 20, so that the last two damage cases have
    // shuffle data to spoil.
    graph.outputs[1].flags = kSubstanceOutputShuffled;
    graph.outputs[1].shuffle = {{{20, 0, 0, 1}, {20, 1, 1, 0}, {20, 2, 0, 1}, {20, 3, 0, 1}}, 1};
    std::vector<uint8_t> bytes = WriteSubstanceGraph(graph, SubstanceGraphKind::Linked);
    // The format is a header followed by fixed-size records without padding, inputs before
    // outputs. The offsets below depend on this.
    ASSERT_EQ(bytes.size(),
              kSubstanceGraphHeaderSize + 3 * kSubstanceGraphInputSize + 2 * kSubstanceGraphOutputSize);
    SubstanceGraph read;
    ASSERT_TRUE(ParseSubstanceGraph(bytes.data(), bytes.size(), SubstanceGraphKind::Linked, read));
    EXPECT_EQ(WriteSubstanceGraph(read, SubstanceGraphKind::Linked), bytes);
    EXPECT_FALSE(ParseSubstanceGraph(bytes.data(), bytes.size(), SubstanceGraphKind::Assembly, read))
        << "linked data is no assembly";

    struct Damage
    {
        const char* what;
        size_t offset; // a word to overwrite, or the size to cut to
        uint32_t word;
        bool cut;
    };
    size_t firstOutput = kSubstanceGraphHeaderSize + 3 * kSubstanceGraphInputSize;
    // Each case breaks one thing in otherwise valid data. Several values are the first ones out of
    // range: colour index 3 with three inputs, and channel 4 where 0 to 3 are red to alpha. The
    // huge count must be refused against the actual size, not used to read or reserve records.
    for (Damage damage :
         {Damage{"short", 0, 0, true}, Damage{"cut record", bytes.size() - 1, 0, true},
          Damage{"huge input count", 4, 0xFFFFFFFF, false},
          Damage{"unknown input type", kSubstanceGraphHeaderSize + 4, 11, false},
          Damage{"unknown generator", firstOutput + 4, 3, false},
          Damage{"colour input out of range", firstOutput + 8, 3, false},
          Damage{"shuffle of a missing source", firstOutput + kSubstanceGraphOutputSize + 24, 99, false},
          Damage{"shuffle channel past alpha", firstOutput + kSubstanceGraphOutputSize + 28, 4, false}})
    {
        SCOPED_TRACE(damage.what);
        // A fresh copy for each case, so that damage does not add up and hide which check refused
        // it.
        std::vector<uint8_t> damaged = bytes;
        if (damage.cut)
            damaged.resize(damage.offset);
        else
            std::memcpy(damaged.data() + damage.offset, &damage.word, 4);
        EXPECT_FALSE(ParseSubstanceGraph(damaged.data(), damaged.size(), SubstanceGraphKind::Linked, read));
    }
}
} // namespace
