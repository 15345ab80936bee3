#pragma once

#include <cstddef>
#include <cstdint>

// Conversion between the engine's UTF-8 text and UTF-16 code units. The UTF-16 side is UCS-2:
// characters from U+10000 upwards become U+FFFD.

typedef uint8_t UTF8;
typedef uint16_t UTF16;

enum ConversionResult
{
    conversionOK = 0,
    sourceExhausted = 1, // the last sequence is incomplete
    targetExhausted = 2,
    sourceIllegal = 3,
};

// Both cursors advance in place. The caller guarantees room in the UTF-16 target.
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    bool lenient);
ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart,
                                    UTF8* targetEnd, bool lenient);
bool isLegalUTF8(const UTF8* sequence, int length);

// Lenient whole-text conversions. The output holds at least one unit per input byte; illegal input
// gives false and 0 units, a sequence cut off by the end is dropped.
bool UTF8ToUTF16(const char* source, size_t byteCount, UTF16* output, size_t* outUnitCount);
// The output holds 4 bytes per input unit.
bool UTF16ToUTF8(const UTF16* source, size_t unitCount, char* output, size_t* outByteCount);
