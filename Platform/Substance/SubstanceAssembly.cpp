/*
 * Converts graphs between structs and little-endian records, and computes how many bytes an
 * output's pixels take. ParseSubstanceGraph first matches the counts against the exact data size,
 * then walks the inputs and outputs in order, and checks shuffle sources last, when all outputs
 * are known. WriteSubstanceGraph emits the same fields in the same order, so a change to the
 * layout must be made in both and in the size constants.
 */
#include "Platform/Substance/SubstanceAssembly.h"
#include "Platform/Substance/SubstanceWords.h"

#include <algorithm>
#include <cstring>

namespace
{
// Putting the word together byte by byte works at unaligned addresses and on hosts of either byte
// order: 50 53 41 31 in hex gives 0x31415350. The caller must make sure that four bytes are there.
uint32_t ReadWord(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void AppendWord(std::vector<uint8_t>& out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(word >> shift));
}

// Relies on kSubstanceInputInteger4 being the highest input type; a type numbered above it would
// be refused.
bool IsKnownInputType(uint32_t type)
{
    return type <= kSubstanceInputInteger4;
}
} // namespace

bool ParseSubstanceGraph(const void* data, size_t size, SubstanceGraphKind kind, SubstanceGraph& graph)
{
    // Cleared first, so a bad header leaves an empty graph. A refusal further down leaves the
    // records read so far, so the graph is meaningful only when the result is true.
    graph = {};
    if (data == nullptr || size < kSubstanceGraphHeaderSize)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (ReadWord(bytes) != static_cast<uint32_t>(kind))
        return false;
    // Held in 64 bits so that multiplying by the record size cannot wrap at 32. Two inputs and one
    // output, for example, need exactly 12 + 64 + 92 = 168 bytes; extra bytes at the end are
    // refused as well.
    uint64_t inputCount = ReadWord(bytes + 4);
    uint64_t outputCount = ReadWord(bytes + 8);
    if (inputCount > size || outputCount > size ||
        kSubstanceGraphHeaderSize + inputCount * kSubstanceGraphInputSize +
                outputCount * kSubstanceGraphOutputSize !=
            size)
        return false;

    // The size was matched exactly above, so the loops below advance without further bounds
    // checks.
    const uint8_t* at = bytes + kSubstanceGraphHeaderSize;
    graph.inputs.resize(inputCount);
    for (SubstanceGraphInput& input : graph.inputs)
    {
        input.identifier = ReadWord(at);
        input.type = ReadWord(at + 4);
        input.role = ReadWord(at + 8);
        for (int i = 0; i < 4; ++i)
            input.value[i] = ReadWord(at + 12 + 4 * i);
        input.flags = ReadWord(at + 28);
        at += kSubstanceGraphInputSize;
        if (!IsKnownInputType(input.type))
            return false;
    }
    graph.outputs.resize(outputCount);
    for (SubstanceGraphOutput& output : graph.outputs)
    {
        output.identifier = ReadWord(at);
        // Kept as a plain number until its range is checked, and only then turned into the enum.
        uint32_t generator = ReadWord(at + 4);
        output.inputIndex = ReadWord(at + 8);
        output.flags = ReadWord(at + 12);
        output.pixelFormat = ReadWord(at + 16);
        output.mipmapCount = ReadWord(at + 20);
        for (int c = 0; c < 4; ++c)
        {
            // The four channels take 16 bytes each, at offsets 24, 40, 56 and 72; levelsUsed
            // follows at 88 and ends the 92-byte record.
            const uint8_t* channel = at + 24 + 16 * c;
            output.shuffle.channels[c] = {ReadWord(channel), ReadWord(channel + 4),
                                          SubstanceBitsFloat(ReadWord(channel + 8)),
                                          SubstanceBitsFloat(ReadWord(channel + 12))};
        }
        output.shuffle.levelsUsed = ReadWord(at + 88);
        at += kSubstanceGraphOutputSize;
        if (generator > static_cast<uint32_t>(SubstanceGenerator::Gradient))
            return false;
        output.generator = static_cast<SubstanceGenerator>(generator);
        // The index matters to this generator alone; for the others it may hold any value.
        if (output.generator == SubstanceGenerator::InputColour && output.inputIndex >= inputCount)
            return false;
        // A count of 0 passes, as it stands for the full chain.
        if (output.mipmapCount > 16 || !IsKnownSubstancePixelFormat(output.pixelFormat))
            return false;
    }
    // A separate pass, because a shuffled output may name a source that comes after it.
    for (const SubstanceGraphOutput& output : graph.outputs)
    {
        if ((output.flags & kSubstanceOutputShuffled) == 0)
            continue;
        for (const SubstanceShuffleChannel& channel : output.shuffle.channels)
        {
            bool found = false;
            // The source must not be shuffled itself, which rules out chains, cycles and an output
            // that draws on itself. All four channels must pass.
            for (const SubstanceGraphOutput& source : graph.outputs)
                found = found || (source.identifier == channel.sourceOutput &&
                                  (source.flags & kSubstanceOutputShuffled) == 0);
            if (!found || channel.sourceChannel > 3)
                return false;
        }
    }
    return true;
}

// Writes the graph as given, without the parser's checks. The kind is chosen here, so a graph
// parsed as an assembly can be written out as linked data.
std::vector<uint8_t> WriteSubstanceGraph(const SubstanceGraph& graph, SubstanceGraphKind kind)
{
    std::vector<uint8_t> out;
    out.reserve(kSubstanceGraphHeaderSize + graph.inputs.size() * kSubstanceGraphInputSize +
                graph.outputs.size() * kSubstanceGraphOutputSize);
    AppendWord(out, static_cast<uint32_t>(kind));
    AppendWord(out, static_cast<uint32_t>(graph.inputs.size()));
    AppendWord(out, static_cast<uint32_t>(graph.outputs.size()));
    for (const SubstanceGraphInput& input : graph.inputs)
    {
        AppendWord(out, input.identifier);
        AppendWord(out, input.type);
        AppendWord(out, input.role);
        for (uint32_t word : input.value)
            AppendWord(out, word);
        AppendWord(out, input.flags);
    }
    for (const SubstanceGraphOutput& output : graph.outputs)
    {
        AppendWord(out, output.identifier);
        AppendWord(out, static_cast<uint32_t>(output.generator));
        AppendWord(out, output.inputIndex);
        AppendWord(out, output.flags);
        AppendWord(out, output.pixelFormat);
        AppendWord(out, output.mipmapCount);
        for (const SubstanceShuffleChannel& channel : output.shuffle.channels)
        {
            AppendWord(out, channel.sourceOutput);
            AppendWord(out, channel.sourceChannel);
            AppendWord(out, SubstanceFloatBits(channel.levelStart));
            AppendWord(out, SubstanceFloatBits(channel.levelEnd));
        }
        AppendWord(out, output.shuffle.levelsUsed);
    }
    return out;
}

namespace
{
size_t LevelSize(uint32_t pixelFormat, uint32_t width, uint32_t height)
{
    // Rounds partial blocks up: a 5x5 level takes 2 x 2 = 4 blocks, which is 32 bytes in DXT1 and
    // 64 in DXT5.
    size_t blocks4 = size_t((width + 3) / 4) * ((height + 3) / 4);
    switch (pixelFormat)
    {
    case kSubstancePixelDXT1:
    case kSubstancePixelETC:
        return blocks4 * 8;
    case kSubstancePixelDXT5:
        return blocks4 * 16;
    case kSubstancePixelPVRTC4:
        // Even a 1x1 level takes a whole 8x8 block of 32 bytes.
        return size_t((width + 7) / 8) * ((height + 7) / 8) * 32;
    default:
        return size_t(width) * height * 4;
    }
}
} // namespace

// Halves the longer side until it reaches 1: 256x64 has 9 levels. A size of 0x0 still counts as
// one level.
uint32_t GetSubstanceFullChainLevels(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    for (uint32_t side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}

size_t GetSubstanceOutputSize(uint32_t pixelFormat, uint32_t width, uint32_t height, uint32_t mipmapCount)
{
    uint32_t levels = mipmapCount == 0 ? GetSubstanceFullChainLevels(width, height) : mipmapCount;
    size_t total = 0;
    // The shorter side stops at 1 while the longer keeps halving: 8x2 goes to 4x1, 2x1 and 1x1,
    // which in raw RGBA is 64 + 16 + 8 + 4 = 92 bytes.
    for (uint32_t level = 0; level < levels; ++level)
        total += LevelSize(pixelFormat, std::max(1u, width >> level), std::max(1u, height >> level));
    return total;
}

// The first match wins, as parsing does not refuse repeated identifiers. The pointer leads into
// graph.outputs and is lost when that vector reallocates.
const SubstanceGraphOutput* FindSubstanceOutput(const SubstanceGraph& graph, uint32_t identifier)
{
    for (const SubstanceGraphOutput& output : graph.outputs)
        if (output.identifier == identifier)
            return &output;
    return nullptr;
}

SubstanceGraphOutput* FindSubstanceOutput(SubstanceGraph& graph, uint32_t identifier)
{
    // Casting const away is valid here because the graph passed in is not const.
    return const_cast<SubstanceGraphOutput*>(
        FindSubstanceOutput(static_cast<const SubstanceGraph&>(graph), identifier));
}

// A new format needs an entry here and a case in LevelSize, which otherwise counts it as four
// bytes per pixel.
bool IsKnownSubstancePixelFormat(uint32_t pixelFormat)
{
    return pixelFormat == kSubstancePixelRGBA || pixelFormat == kSubstancePixelDXT1 ||
           pixelFormat == kSubstancePixelDXT5 || pixelFormat == kSubstancePixelPVRTC4 ||
           pixelFormat == kSubstancePixelETC;
}
