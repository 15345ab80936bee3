#pragma once

// Stands in for RakNet's string compressor: a static Huffman code built once from a fixed table of
// character frequencies, framed as a big-endian u32 count of coded bits followed by the bits.

#include "Platform/RakNet/BitStream.h"

#include <cstddef>

namespace RakNet
{
class StringCompressor
{
public:
    static constexpr size_t kMaxCharacters = 4096;

    // Writes at most kMaxCharacters characters of text (length bytes).
    static void EncodeString(const char* text, size_t length, BitStream& output);
    // Decodes into output (capacity bytes, at most kMaxCharacters used) and answers the length, or -1
    // when the framing is damaged: a bit count beyond the stream, a code that names no character, or more
    // characters than fit. A bit count beyond what is left consumes nothing.
    static long DecodeString(char* output, size_t capacity, BitStream& input);
};
} // namespace RakNet
