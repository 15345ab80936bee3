#pragma once

#include "Platform/Substance/SubstanceKit.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The stand-in kit's own byte format for graphs: an assembly (magic "PSA1") is what a package holds and
// the linker takes; linked data (magic "PSL1") is what the linker makes and a kit handle reads. Both are
// the same little-endian records: a 12-byte header {magic, input count, output count}, 32 bytes per
// input, 92 bytes per output.

enum class SubstanceGraphKind : uint32_t
{
    Assembly = 0x31415350, // "PSA1"
    Linked = 0x314C5350,   // "PSL1"
};

// What a graph output computes from the input values and the pixel position.
enum class SubstanceGenerator : uint32_t
{
    HashColour = 0,  // one flat colour hashed from every input value and the output's identifier
    InputColour = 1, // the first four values of one input as a colour (floats 0..1, integers 0..255)
    Gradient = 2,    // red runs with x, green with y, blue and alpha from the hash
};

enum : uint32_t
{
    kSubstanceRolePlain = 0,
    kSubstanceRoleOutputSize = 1, // two integers, log2 of width and height
    kSubstanceInputConstant = 0x1,
    kSubstanceOutputSelected = 0x1,
    kSubstanceOutputShuffled = 0x2,
};

struct SubstanceGraphInput
{
    uint32_t identifier = 0;
    uint32_t type = 0;
    uint32_t role = kSubstanceRolePlain;
    uint32_t value[4] = {}; // default, or the fixed value of a constant; float bits for float types
    uint32_t flags = 0;
};

struct SubstanceGraphOutput
{
    uint32_t identifier = 0;
    SubstanceGenerator generator = SubstanceGenerator::HashColour;
    uint32_t inputIndex = 0; // for InputColour
    uint32_t flags = 0;
    uint32_t pixelFormat = kSubstancePixelRGBA;
    uint32_t mipmapCount = 1;
    SubstanceShuffleRecord shuffle = {};
};

struct SubstanceGraph
{
    std::vector<SubstanceGraphInput> inputs;
    std::vector<SubstanceGraphOutput> outputs;
};

constexpr size_t kSubstanceGraphHeaderSize = 12;
constexpr size_t kSubstanceGraphInputSize = 32;
constexpr size_t kSubstanceGraphOutputSize = 92;

// False for a wrong magic, a size that does not match the counts, an unknown generator or input type,
// an input index out of range, an unknown pixel format or a shuffle source that names no output of the graph.
bool ParseSubstanceGraph(const void* data, size_t size, SubstanceGraphKind kind, SubstanceGraph& graph);
std::vector<uint8_t> WriteSubstanceGraph(const SubstanceGraph& graph, SubstanceGraphKind kind);
// The output with that identifier, or null.
const SubstanceGraphOutput* FindSubstanceOutput(const SubstanceGraph& graph, uint32_t identifier);
SubstanceGraphOutput* FindSubstanceOutput(SubstanceGraph& graph, uint32_t identifier);

// Bytes of an output's pixels, all levels: raw RGBA 4 per pixel; DXT1 and ETC 8 and DXT5 16 per 4x4
// block; PVRTC 32 per 8x8 block. A mipmap count of 0 means the full chain down to 1x1.
size_t GetSubstanceOutputSize(uint32_t pixelFormat, uint32_t width, uint32_t height, uint32_t mipmapCount);
bool IsKnownSubstancePixelFormat(uint32_t pixelFormat);
// Levels of the full chain for a size.
uint32_t GetSubstanceFullChainLevels(uint32_t width, uint32_t height);
