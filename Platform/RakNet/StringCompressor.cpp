#include "Platform/RakNet/StringCompressor.h"

#include <cstdint>

namespace RakNet
{
namespace
{
// How often each byte value is expected in the engine's strings (names, messages, English text).
const uint32_t kFrequencies[256] = {
    20,   1,   1,    1,    1,   1,   1,    1,    1,    20,   100,  1,    1,   1,   1,    1,    1,   1,
    1,    1,   1,    1,    1,   1,   1,    1,    1,    1,    1,    1,    1,   1,   7000, 40,   60,  20,
    10,   20,  20,   60,   80,  80,  20,   40,   300,  200,  400,  200,  600, 600, 600,  600,  600, 600,
    600,  600, 600,  600,  200, 40,  20,   60,   20,   40,   20,   817,  149, 278, 425,  1270, 223, 202,
    609,  697, 15,   77,   403, 241, 675,  751,  193,  10,   599,  633,  906, 276, 98,   236,  15,  197,
    7,    20,  10,   20,   10,  300, 10,   3268, 596,  1112, 1700, 5080, 892, 808, 2436, 2788, 60,  308,
    1612, 964, 2700, 3004, 772, 40,  2396, 2532, 3624, 1104, 392,  944,  60,  788, 28,   10,   10,  10,
    10,   1,   3,    3,    3,   3,   3,    3,    3,    3,    3,    3,    3,   3,   3,    3,    3,   3,
    3,    3,   3,    3,    3,   3,   3,    3,    3,    3,    3,    3,    3,   3,   3,    3,    3,   3,
    3,    3,   3,    3,    3,   3,   3,    3,    3,    3,    3,    3,    3,   3,   3,    3,    3,   3,
    3,    3,   3,    3,    3,   3,   3,    3,    3,    3,    3,    3,    3,   3,   3,    3,    3,   3,
    3,    3,   3,    3,    3,   3,   3,    3,    3,    3,    3,    3,    3,   3,   3,    3,    3,   3,
    3,    3,   3,    3,    3,   3,   3,    3,    3,    3,    3,    3,    3,   3,   3,    3,    3,   3,
    3,    3,   3,    3,    3,   3,   3,    3,    3,    3,    3,    3,    3,   3,   3,    3,    3,   3,
    3,    3,   3,    3,
};

constexpr int kMaxCodeLength = 32;

// A canonical code: lengths from the Huffman tree, codes assigned in order of (length, byte), so a
// decoder needs only the first code and the count of each length.
struct HuffmanCode
{
    uint8_t lengths[256];
    uint32_t codes[256];
    uint32_t firstCode[kMaxCodeLength + 1];
    int firstIndex[kMaxCodeLength + 1];
    int countOfLength[kMaxCodeLength + 1];
    uint8_t symbols[256];

    HuffmanCode()
    {
        // A tree of 511 nodes: the two lightest free nodes are joined each round, ties to the lower index.
        uint64_t weight[511];
        int parent[511] = {};
        bool used[511] = {};
        for (int i = 0; i < 256; ++i)
            weight[i] = kFrequencies[i];
        for (int nodes = 256; nodes < 511; ++nodes)
        {
            int pick[2] = {-1, -1};
            for (int k = 0; k < 2; ++k)
            {
                for (int i = 0; i < nodes; ++i)
                {
                    if (used[i] || i == pick[0])
                        continue;
                    if (pick[k] < 0 || weight[i] < weight[pick[k]])
                        pick[k] = i;
                }
            }
            used[pick[0]] = used[pick[1]] = true;
            parent[pick[0]] = parent[pick[1]] = nodes;
            weight[nodes] = weight[pick[0]] + weight[pick[1]];
        }
        for (int length = 0; length <= kMaxCodeLength; ++length)
            countOfLength[length] = 0;
        for (int i = 0; i < 256; ++i)
        {
            int depth = 0;
            for (int node = i; node != 510; node = parent[node])
                ++depth;
            lengths[i] = uint8_t(depth);
            ++countOfLength[depth];
        }
        uint32_t code = 0;
        int index = 0;
        for (int length = 1; length <= kMaxCodeLength; ++length)
        {
            firstCode[length] = code;
            firstIndex[length] = index;
            for (int i = 0; i < 256; ++i)
            {
                if (lengths[i] != length)
                    continue;
                codes[i] = code++;
                symbols[index++] = uint8_t(i);
            }
            code <<= 1;
        }
    }
};

const HuffmanCode& Code()
{
    static const HuffmanCode code;
    return code;
}
} // namespace

void StringCompressor::EncodeString(const char* text, size_t length, BitStream& output)
{
    const HuffmanCode& code = Code();
    if (length > kMaxCharacters)
        length = kMaxCharacters;
    uint32_t bitCount = 0;
    for (size_t i = 0; i < length; ++i)
        bitCount += code.lengths[uint8_t(text[i])];
    output.Write(bitCount);
    for (size_t i = 0; i < length; ++i)
    {
        uint8_t symbol = uint8_t(text[i]);
        for (int bit = code.lengths[symbol] - 1; bit >= 0; --bit)
            output.Write(bool((code.codes[symbol] >> bit) & 1u));
    }
}

long StringCompressor::DecodeString(char* output, size_t capacity, BitStream& input)
{
    const HuffmanCode& code = Code();
    size_t start = input.GetReadOffset();
    uint32_t bitCount;
    if (!input.Read(bitCount))
        return -1;
    if (bitCount > input.GetNumberOfUnreadBits())
    {
        input.SetReadOffset(start);
        return -1;
    }
    if (capacity > kMaxCharacters)
        capacity = kMaxCharacters;
    size_t end = input.GetReadOffset() + bitCount;
    size_t written = 0;
    bool fine = true;
    while (fine && input.GetReadOffset() < end)
    {
        uint32_t value = 0;
        bool found = false;
        for (int length = 1; length <= kMaxCodeLength && input.GetReadOffset() < end; ++length)
        {
            bool bit = false;
            input.Read(bit);
            value = (value << 1) | (bit ? 1u : 0u);
            if (value >= code.firstCode[length] &&
                value - code.firstCode[length] < uint32_t(code.countOfLength[length]))
            {
                found = written < capacity;
                if (found)
                    output[written++] =
                        char(code.symbols[code.firstIndex[length] + int(value - code.firstCode[length])]);
                break;
            }
        }
        fine = found;
    }
    input.SetReadOffset(end);
    return fine ? long(written) : -1;
}
} // namespace RakNet
