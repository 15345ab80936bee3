/*
 * Computes texture pixels on the CPU from a linked graph and its current input values. A context
 * holds the caller's callbacks; a handle owns the parsed graph, the current values and a queue of
 * output identifiers. Pushing inputs and outputs only changes that state: the start call drains
 * the queue, computes each output level by level and hands the pixels to the output callback.
 * Pixels depend on nothing but the graph, the values and the position, so equal input gives equal
 * output. A handle keeps a plain pointer to its context, which must still exist when the handle is
 * started.
 */
#include "Platform/Substance/SubstanceAssembly.h"
#include "Platform/Substance/SubstanceKit.h"
#include "Platform/Substance/SubstanceKitRecorder.h"
#include "Platform/Substance/SubstanceWords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

struct SubstanceContext
{
    SubstanceContextCallbacks callbacks = {};
};

// The graph keeps the default values and is not changed after init, while values holds what was
// pushed. The vectors values and images run parallel to graph.inputs, so one graph index fits all
// three.
struct SubstanceHandle
{
    SubstanceContext* context = nullptr;
    SubstanceGraph graph;
    std::vector<uint32_t> describedInputs;    // graph input indices that are not constants, in order
    std::vector<SubstanceGraphInput> values;  // current values, one per graph input
    std::vector<SubstanceKitImageInput*> images; // pushed image records, one per graph input
    // Identifiers waiting for the next start, each already found in the graph and selected.
    // Duplicates are kept and computed once per entry.
    std::vector<uint32_t> queued;
    SubstanceResources resources = {};
};

namespace
{
constexpr uint32_t kDefaultLog2Size = 8;
constexpr uint32_t kLargestLog2Size = 12;

// Relies on the float types being numbered 0 to 3, below every other input type.
bool IsFloatType(uint32_t type)
{
    return type <= kSubstanceInputFloat4;
}

uint8_t FloatByte(float value)
{
    // Negated so that NaN also gives 0 instead of reaching lround, which has no useful answer for
    // it.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    // Rounds to nearest: 0.5 becomes 127.5 and then 128.
    return static_cast<uint8_t>(std::lround(value * 255.0f));
}

struct Colour
{
    uint8_t c[4];
};

// FNV-1a over the identifier and the four value words of every input, constants included. A pushed
// image does not change the hash, as its record is kept outside the values.
uint32_t HashValues(const SubstanceHandle& handle, uint32_t identifier)
{
    uint32_t hash = 2166136261u;
    // Takes the bytes of a word from the lowest up by shifting, so the hash is the same on any
    // byte order.
    auto mix = [&](uint32_t word)
    {
        for (int shift = 0; shift < 32; shift += 8)
            hash = (hash ^ ((word >> shift) & 0xFF)) * 16777619u;
    };
    mix(identifier);
    for (const SubstanceGraphInput& input : handle.values)
        for (uint32_t word : input.value)
            mix(word);
    return hash;
}

// Starts with the four hash bytes as a flat colour, then lets the generator replace them. A
// gradient replaces red and green only, so blue and alpha still follow the input values.
Colour BaseColour(const SubstanceHandle& handle, const SubstanceGraphOutput& output, uint32_t hash,
                  uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    Colour colour;
    for (int i = 0; i < 4; ++i)
        colour.c[i] = static_cast<uint8_t>(hash >> (8 * i));
    if (output.generator == SubstanceGenerator::InputColour)
    {
        const SubstanceGraphInput& input = handle.values[output.inputIndex];
        // Floats are scaled from 0..1, while integers are taken as bytes and clamped: -5 gives 0
        // and 300 gives 255. The signed cast must come before the clamp, or a negative value would
        // count as huge.
        for (int i = 0; i < 4; ++i)
            colour.c[i] =
                IsFloatType(input.type)
                    ? FloatByte(SubstanceBitsFloat(input.value[i]))
                    : static_cast<uint8_t>(std::clamp(static_cast<int32_t>(input.value[i]), 0, 255));
    }
    else if (output.generator == SubstanceGenerator::Gradient)
    {
        // Dividing by width - 1 makes the last column exactly 255: at width 5, x = 2 gives 510 / 4
        // = 127 and x = 4 gives 255. A side of one texel would divide by zero, so it takes 0.
        colour.c[0] = static_cast<uint8_t>(width > 1 ? x * 255 / (width - 1) : 0);
        colour.c[1] = static_cast<uint8_t>(height > 1 ? y * 255 / (height - 1) : 0);
    }
    return colour;
}

// A plain output is its base colour. A shuffled one builds each channel from a channel of another
// output, going one step deep: the source's own shuffle record would not be followed.
Colour PixelColour(const SubstanceHandle& handle, const SubstanceGraphOutput& output, uint32_t x, uint32_t y,
                   uint32_t width, uint32_t height)
{
    if ((output.flags & kSubstanceOutputShuffled) == 0)
        return BaseColour(handle, output, HashValues(handle, output.identifier), x, y, width, height);
    Colour colour;
    for (int c = 0; c < 4; ++c)
    {
        const SubstanceShuffleChannel& channel = output.shuffle.channels[c];
        // The source has to be in the graph; the linker refuses to create a shuffled output whose
        // sources it cannot find.
        const SubstanceGraphOutput& source = *FindSubstanceOutput(handle.graph, channel.sourceOutput);
        // Hashing with the source's identifier, not this output's, gives the byte the source
        // itself would have at this position and size.
        uint8_t value = BaseColour(handle, source, HashValues(handle, source.identifier), x, y, width, height)
                            .c[channel.sourceChannel];
        // Levels map 0..1 linearly onto start..end. With start 1 and end 0 the channel is
        // inverted: 51 is 0.2, becomes 0.8 and ends as 204. Results outside 0..1 are clamped by
        // FloatByte.
        if (output.shuffle.levelsUsed != 0)
            value =
                FloatByte(channel.levelStart + (channel.levelEnd - channel.levelStart) * (value / 255.0f));
        colour.c[c] = value;
    }
    return colour;
}

// Red takes the top five bits, green six, blue the low five, and the lower bits of each byte are
// dropped: (255, 128, 0) packs to 0xFC00.
uint16_t Pack565(const Colour& colour)
{
    return static_cast<uint16_t>((colour.c[0] >> 3) << 11 | (colour.c[1] >> 2) << 5 | (colour.c[2] >> 3));
}

// One flat-coloured block: every texel of it takes the block's colour (close enough for a stand-in).
void WriteBlock(uint8_t* at, uint32_t pixelFormat, const Colour& colour)
{
    uint16_t packed = Pack565(colour);
    // Both end colours are the same and every texel index is 0, so each texel selects that one
    // colour. The packed words are written low byte first, as the block format stores them.
    uint8_t colourBlock[8] = {static_cast<uint8_t>(packed),
                              static_cast<uint8_t>(packed >> 8),
                              static_cast<uint8_t>(packed),
                              static_cast<uint8_t>(packed >> 8),
                              0,
                              0,
                              0,
                              0};
    switch (pixelFormat)
    {
    case kSubstancePixelDXT5:
    {
        // Built like the colour block, with equal end values and zero indices. The alpha half
        // comes first in a DXT5 block.
        uint8_t alphaBlock[8] = {colour.c[3], colour.c[3], 0, 0, 0, 0, 0, 0};
        std::memcpy(at, alphaBlock, 8);
        std::memcpy(at + 8, colourBlock, 8);
        break;
    }
    // The low three bits of each colour byte hold the difference, so masking with 0xF8 makes it
    // zero: 203 becomes 200. The 0x02 sets the differential bit.
    case kSubstancePixelETC:
    {
        // Differential mode with a zero difference: both halves take the 5-bit base colour.
        uint8_t etc[8] = {static_cast<uint8_t>(colour.c[0] & 0xF8),
                          static_cast<uint8_t>(colour.c[1] & 0xF8),
                          static_cast<uint8_t>(colour.c[2] & 0xF8),
                          0x02,
                          0,
                          0,
                          0,
                          0};
        std::memcpy(at, etc, 8);
        break;
    }
    // Four copies make 32 bytes, which is 8 by 8 texels at 4 bits each and matches the block side
    // FillLevel uses for this format.
    case kSubstancePixelPVRTC4:
        for (int word = 0; word < 4; ++word)
            std::memcpy(at + 8 * word, colourBlock, 8);
        break;
    // DXT1 comes here; raw RGBA does not, as FillLevel handles it before it gets to blocks.
    default:
        std::memcpy(at, colourBlock, 8);
        break;
    }
}

// Writes one mipmap level from the given position on, row by row. Each level is computed afresh at
// its own size rather than scaled down from the one above, so a gradient spans its full range on
// every level with more than one texel a side.
void FillLevel(const SubstanceHandle& handle, const SubstanceGraphOutput& output, uint32_t pixelFormat,
               uint32_t width, uint32_t height, uint8_t* at)
{
    if (pixelFormat == kSubstancePixelRGBA)
    {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x, at += 4)
                std::memcpy(at, PixelColour(handle, output, x, y, width, height).c, 4);
        return;
    }
    uint32_t blockSide = pixelFormat == kSubstancePixelPVRTC4 ? 8 : 4;
    size_t blockBytes = GetSubstanceOutputSize(pixelFormat, blockSide, blockSide, 1);
    // The colour is sampled at the first texel of each block. A level smaller than a block still
    // gets one whole block, as the loops run once for any size above zero.
    for (uint32_t y = 0; y < height; y += blockSide)
        for (uint32_t x = 0; x < width; x += blockSide, at += blockBytes)
            WriteBlock(at, pixelFormat, PixelColour(handle, output, x, y, width, height));
}

// The size comes from the input with the output-size role, whose first two values are powers of
// two: 9 and 8 give 512 by 256. Without such an input it is 256 by 256, and with several the last
// one counts.
void OutputSize(const SubstanceHandle& handle, uint32_t& width, uint32_t& height)
{
    uint32_t log2Width = kDefaultLog2Size;
    uint32_t log2Height = kDefaultLog2Size;
    for (const SubstanceGraphInput& input : handle.values)
    {
        if (input.role != kSubstanceRoleOutputSize)
            continue;
        // Clamped as a signed number so that the shifts below stay in range: -1 gives a side of 1
        // and 20 gives 4096.
        log2Width = static_cast<uint32_t>(
            std::clamp(static_cast<int32_t>(input.value[0]), 0, int32_t(kLargestLog2Size)));
        log2Height = static_cast<uint32_t>(
            std::clamp(static_cast<int32_t>(input.value[1]), 0, int32_t(kLargestLog2Size)));
    }
    width = 1u << log2Width;
    height = 1u << log2Height;
}

// Allocates the whole mipmap chain in one block with the caller's allocator, fills it and passes
// it on. The callback is not called when the allocation fails.
uint32_t ComputeOutput(SubstanceHandle& handle, const SubstanceGraphOutput& output)
{
    const SubstanceContextCallbacks& callbacks = handle.context->callbacks;
    uint32_t width, height;
    OutputSize(handle, width, height);
    bool shuffled = (output.flags & kSubstanceOutputShuffled) != 0;
    // Only shuffled outputs have a format and mipmap count of their own choosing. Others are raw
    // RGBA, and a count of 0 means one level for them, not the full chain.
    uint32_t pixelFormat = shuffled ? output.pixelFormat : uint32_t{kSubstancePixelRGBA};
    uint32_t mipmapCount = shuffled ? output.mipmapCount : std::max(1u, output.mipmapCount);
    size_t size = GetSubstanceOutputSize(pixelFormat, width, height, mipmapCount);
    uint8_t* pixels = static_cast<uint8_t*>(callbacks.malloc(size, 16));
    if (pixels == nullptr)
        return kSubstanceErrorMemory;
    uint32_t levels = mipmapCount == 0 ? GetSubstanceFullChainLevels(width, height) : mipmapCount;
    uint8_t* at = pixels;
    for (uint32_t level = 0; level < levels; ++level)
    {
        // The shorter side of an oblong texture reaches zero first and must stay at 1: for 256 by
        // 64, level 7 is 2 by 1.
        uint32_t levelWidth = std::max(1u, width >> level);
        uint32_t levelHeight = std::max(1u, height >> level);
        FillLevel(handle, output, pixelFormat, levelWidth, levelHeight, at);
        // Levels lie back to back, largest first, without gaps.
        at += GetSubstanceOutputSize(pixelFormat, levelWidth, levelHeight, 1);
    }
    // The mipmap count goes out as asked for, so a full chain is described by 0 and not by its
    // number of levels.
    SubstanceOutputDesc desc = {static_cast<uint16_t>(width),      static_cast<uint16_t>(height),
                                static_cast<uint8_t>(pixelFormat), 0,
                                static_cast<uint8_t>(mipmapCount), 0};
    // Ownership of the pixels passes to the callback here, so nothing below may read or free them.
    callbacks.output(callbacks.userData, &handle, output.identifier, pixels, &desc);
    return kSubstanceOk;
}
} // namespace

extern "C"
{

    // The image-input callback may be null, and is tested before use; the other three functions
    // are required. The callbacks are copied, so the caller's structure need not outlive the call.
    uint32_t substanceContextInit(SubstanceContext** context, const SubstanceContextCallbacks* callbacks)
    {
        if (uint32_t code = RecordSubstanceKitCall("substanceContextInit", {}))
            return code;
        if (context == nullptr || callbacks == nullptr || callbacks->output == nullptr ||
            callbacks->malloc == nullptr || callbacks->free == nullptr)
            return kSubstanceErrorArgument;
        *context = new (std::nothrow) SubstanceContext();
        if (*context == nullptr)
            return kSubstanceErrorMemory;
        (*context)->callbacks = *callbacks;
        return kSubstanceOk;
    }

    uint32_t substanceContextRelease(SubstanceContext* context)
    {
        // Released even when told to fail, so that a failing release leaks nothing.
        uint32_t code = RecordSubstanceKitCall("substanceContextRelease", {});
        delete context;
        return code;
    }

    uint32_t substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* linkedData,
                                 size_t size, const void* renderOptions)
    {
        if (uint32_t code = RecordSubstanceKitCall(
                "substanceHandleInit", {static_cast<uint32_t>(size), SubstancePresenceWord(renderOptions)}))
            return code;
        if (handle == nullptr || context == nullptr || renderOptions != nullptr)
            return kSubstanceErrorArgument;
        // Linked data must start on an 8-byte boundary; an address ending in 4 is refused before
        // anything is parsed.
        if (reinterpret_cast<uintptr_t>(linkedData) % 8 != 0)
            return kSubstanceErrorArgument;
        SubstanceGraph graph;
        if (!ParseSubstanceGraph(linkedData, size, SubstanceGraphKind::Linked, graph))
            return kSubstanceErrorData;
        SubstanceHandle* made = new (std::nothrow) SubstanceHandle();
        if (made == nullptr)
            return kSubstanceErrorMemory;
        made->context = context;
        // Current values begin as the defaults. They are a separate copy, so a push leaves the
        // defaults in the graph as they were.
        made->values = graph.inputs;
        made->images.assign(graph.inputs.size(), nullptr);
        // Callers count only the inputs that are not constant. With three inputs of which the
        // second is constant, this holds {0, 2}, and the caller's index 1 means graph input 2.
        for (uint32_t i = 0; i < graph.inputs.size(); ++i)
            if ((graph.inputs[i].flags & kSubstanceInputConstant) == 0)
                made->describedInputs.push_back(i);
        // Moved last, because the lines above still read graph.inputs.
        made->graph = std::move(graph);
        *handle = made;
        return kSubstanceOk;
    }

    uint32_t substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* desc)
    {
        if (uint32_t code = RecordSubstanceKitCall("substanceHandleGetInputDesc", {index}))
            return code;
        if (handle == nullptr || desc == nullptr)
            return kSubstanceErrorArgument;
        if (index >= handle->describedInputs.size())
            return kSubstanceErrorIndex;
        // Describes the default from the graph, not the value pushed last. The pointer handed out
        // stays valid because graph.inputs is not resized after init.
        const SubstanceGraphInput& input = handle->graph.inputs[handle->describedInputs[index]];
        *desc = {input.identifier, input.type, input.value};
        return kSubstanceOk;
    }

    uint32_t substanceHandlePushInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, uint32_t type,
                                      const void* value)
    {
        std::vector<uint32_t> recorded = {flags, index, type};
        // Four words are read whatever the type, so even a single float must be passed in a
        // 16-byte value. An image is left out, as its value is a record and not four words.
        if (value != nullptr && type != kSubstanceInputImage)
        {
            uint32_t words[4];
            std::memcpy(words, value, sizeof words);
            recorded.insert(recorded.end(), words, words + 4);
        }
        if (uint32_t code = RecordSubstanceKitCall("substanceHandlePushInput", std::move(recorded)))
            return code;
        if (handle == nullptr || (flags != 0 && flags != kSubstancePushHint))
            return kSubstanceErrorArgument;
        if (index >= handle->describedInputs.size())
            return kSubstanceErrorIndex;
        uint32_t graphIndex = handle->describedInputs[index];
        SubstanceGraphInput& input = handle->values[graphIndex];
        // The type must match the graph exactly, with no conversion between types. Strings are
        // refused even when the graph has such an input.
        if (type != input.type || type == kSubstanceInputString)
            return kSubstanceErrorArgument;
        // A hint goes through the checks above but stores nothing, so its value may be null.
        if (flags == kSubstancePushHint)
            return kSubstanceOk;
        if (value == nullptr)
            return kSubstanceErrorArgument;
        // Images are kept by pointer, so the caller's record must stay alive for every later start
        // that has outputs queued. The const is cast away because the image-input callback fills
        // the record.
        if (type == kSubstanceInputImage)
            handle->images[graphIndex] = static_cast<SubstanceKitImageInput*>(const_cast<void*>(value));
        else
            std::memcpy(input.value, value, sizeof input.value);
        return kSubstanceOk;
    }

    uint32_t substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* identifiers,
                                        uint32_t count, const void* reserved)
    {
        std::vector<uint32_t> recorded = {flags, count};
        if (identifiers != nullptr)
            recorded.insert(recorded.end(), identifiers, identifiers + count);
        if (uint32_t code = RecordSubstanceKitCall("substanceHandlePushOutputs", std::move(recorded)))
            return code;
        if (handle == nullptr || (identifiers == nullptr && count != 0) || reserved != nullptr ||
            (flags != kSubstanceOutputsByIdentifier && flags != kSubstanceOutputsByIdentifierHint))
            return kSubstanceErrorArgument;
        // All identifiers are checked before any is queued, so one bad identifier leaves the queue
        // as it was. An output that exists but is not selected is answered as unknown.
        for (uint32_t i = 0; i < count; ++i)
        {
            const SubstanceGraphOutput* output = FindSubstanceOutput(handle->graph, identifiers[i]);
            if (output == nullptr || (output->flags & kSubstanceOutputSelected) == 0)
                return kSubstanceErrorUnknownIdentifier;
        }
        // Appends to what earlier calls queued; a hint stops after the checks.
        if (flags == kSubstanceOutputsByIdentifier)
            handle->queued.insert(handle->queued.end(), identifiers, identifiers + count);
        return kSubstanceOk;
    }

    uint32_t substanceHandleStart(SubstanceHandle* handle, uint32_t flags)
    {
        if (uint32_t code = RecordSubstanceKitCall("substanceHandleStart", {flags}))
            return code;
        if (handle == nullptr || flags != 0)
            return kSubstanceErrorArgument;
        const SubstanceContextCallbacks& callbacks = handle->context->callbacks;
        // Image records are filled once per start, before the first output, however many outputs
        // are queued. With nothing queued the callback is not called.
        if (!handle->queued.empty() && callbacks.imageInput != nullptr)
            for (SubstanceKitImageInput* image : handle->images)
                if (image != nullptr)
                    callbacks.imageInput(callbacks.userData, handle, image);
        std::vector<uint32_t> queued;
        // Emptying the handle's queue first means a failure drops the rest: if the second of three
        // outputs fails, the first has been delivered, the third is lost and the next start begins
        // empty. It also lets a callback queue more outputs without disturbing this loop.
        queued.swap(handle->queued);
        for (uint32_t identifier : queued)
            if (uint32_t code = ComputeOutput(*handle, *FindSubstanceOutput(handle->graph, identifier)))
                return code;
        return kSubstanceOk;
    }

    uint32_t substanceHandleFlush(SubstanceHandle* handle)
    {
        if (uint32_t code = RecordSubstanceKitCall("substanceHandleFlush", {}))
            return code;
        if (handle == nullptr)
            return kSubstanceErrorArgument;
        // Drops the outputs still waiting without computing them; pushed values and images stay.
        handle->queued.clear();
        return kSubstanceOk;
    }

    uint32_t substanceHandleSetHardResources(SubstanceHandle* handle, uint32_t flags,
                                             const SubstanceResources* resources, const void* reserved,
                                             uint32_t reservedCount)
    {
        // Recorded as the flags, the record's 112 bytes as 28 words, then the two reserved
        // arguments: 31 words, or 3 when the record is null.
        std::vector<uint32_t> recorded = {flags};
        if (resources != nullptr)
        {
            uint32_t words[sizeof resources->bytes / 4];
            std::memcpy(words, resources->bytes, sizeof words);
            recorded.insert(recorded.end(), words, words + sizeof resources->bytes / 4);
        }
        recorded.push_back(SubstancePresenceWord(reserved));
        recorded.push_back(reservedCount);
        if (uint32_t code = RecordSubstanceKitCall("substanceHandleSetHardResources", std::move(recorded)))
            return code;
        if (handle == nullptr || resources == nullptr || flags != 0 || reserved != nullptr ||
            reservedCount != 0)
            return kSubstanceErrorArgument;
        handle->resources = *resources;
        return kSubstanceOk;
    }

    uint32_t substanceHandleRelease(SubstanceHandle* handle)
    {
        uint32_t code = RecordSubstanceKitCall("substanceHandleRelease", {});
        // Deleted whatever code is answered. Pushed image records belong to the caller and are not
        // freed.
        delete handle;
        return code;
    }

} // extern "C"
