/*
 * Converts text between UTF-8 bytes and 16-bit units with two cursor-driven loops, each wrapped by
 * a whole-text function that turns the end position into a count. The loops decode one character
 * at a time into a 32-bit value, then encode it for the other side. On an early stop the source
 * cursor is left at the start of the character that could not be converted, and the target cursor
 * just past the last complete output.
 */
#include "Runtime/Core/Strings/UTF8.h"

namespace
{
typedef uint32_t UTF32;

const UTF32 kReplacementCharacter = 0xFFFD;
const UTF32 kMaxBMP = 0xFFFF;
const UTF32 kMaxLegalUTF32 = 0x10FFFF;
const UTF32 kSurrogateHighStart = 0xD800;
const UTF32 kSurrogateHighEnd = 0xDBFF;
const UTF32 kSurrogateLowStart = 0xDC00;
const UTF32 kSurrogateLowEnd = 0xDFFF;

// Trailing bytes that follow a given first byte.
int TrailingBytes(UTF8 first)
{
    // A stray continuation byte (0x80 to 0xBF) also gives 0 here; isLegalUTF8 then refuses it as a
    // one-byte sequence.
    if (first < 0xC0)
        return 0;
    if (first < 0xE0)
        return 1;
    if (first < 0xF0)
        return 2;
    if (first < 0xF8)
        return 3;
    // The 5 and 6 byte forms still get their length, so that isLegalUTF8 refuses them as longer
    // than 4.
    if (first < 0xFC)
        return 4;
    return 5;
}

// What the accumulated bytes of a sequence carry beyond its code point, by trailing-byte count.
const UTF32 kOffsetsFromUTF8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                   0x03C82080UL, 0xFA082080UL, 0x82082080UL};

// Indexed by the total length of the sequence, 1 to 4, not by the trailing-byte count used above.
const UTF8 kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
} // namespace

// The caller must have checked that length bytes are readable, and length must be the one the
// first byte calls for, as TrailingBytes + 1 is.
bool isLegalUTF8(const UTF8* sequence, int length)
{
    if (length < 1 || length > 4)
        return false;
    for (int i = length - 1; i >= 1; --i)
        if (sequence[i] < 0x80 || sequence[i] > 0xBF)
            return false;
    const UTF8 first = sequence[0];
    if (length >= 2)
    {
        // The second byte settles four ranges: after E0 and F0 a low value would be an overlong
        // form, after ED a high one would encode a surrogate (ED A0 80 is U+D800), and after F4 a
        // high one would pass U+10FFFF.
        const UTF8 second = sequence[1];
        if (first == 0xE0 && second < 0xA0)
            return false;
        if (first == 0xED && second >= 0xA0)
            return false;
        if (first == 0xF0 && second < 0x90)
            return false;
        if (first == 0xF4 && second >= 0x90)
            return false;
    }
    // Continuation bytes cannot start a sequence, and C0 and C1 could only start overlong forms of
    // ASCII.
    if (first >= 0x80 && first < 0xC2)
        return false;
    return first <= 0xF4;
}

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    bool lenient)
{
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd)
    {
        const int extra = TrailingBytes(*source);
        // Must come before the legality check, which reads all extra + 1 bytes. With E2 82 left,
        // extra is 2 and 2 bytes remain, so the loop stops on E2.
        if (extra >= sourceEnd - source)
        {
            result = sourceExhausted;
            break;
        }
        if (!isLegalUTF8(source, extra + 1))
        {
            result = sourceIllegal;
            break;
        }
        // The bytes are summed with their marker bits still in, and one subtraction removes them
        // all: E2 82 AC adds up to 0xE412C, less 0xE2080 gives 0x20AC.
        UTF32 ch = 0;
        for (int i = 0; i <= extra; ++i)
        {
            ch += *source++;
            if (i < extra)
                ch <<= 6;
        }
        ch -= kOffsetsFromUTF8[extra];

        if (ch <= kMaxBMP)
        {
            if (ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd)
            {
                if (!lenient)
                {
                    source -= extra + 1;
                    result = sourceIllegal;
                    break;
                }
                *target++ = static_cast<UTF16>(kReplacementCharacter);
            }
            else
                *target++ = static_cast<UTF16>(ch);
        }
        else if (ch <= kMaxLegalUTF32)
            *target++ = static_cast<UTF16>(kReplacementCharacter); // no surrogate pairs: UCS-2 only
        else
        {
            if (!lenient)
            {
                source -= extra + 1;
                result = sourceIllegal;
                break;
            }
            *target++ = static_cast<UTF16>(kReplacementCharacter);
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart,
                                    UTF8* targetEnd, bool lenient)
{
    ConversionResult result = conversionOK;
    const UTF16* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd)
    {
        // Kept because a surrogate pair moves source by two units, and a full target has to undo
        // both.
        const UTF16* unitStart = source;
        UTF32 ch = *source++;
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd)
        {
            if (source < sourceEnd)
            {
                const UTF32 low = *source;
                if (low >= kSurrogateLowStart && low <= kSurrogateLowEnd)
                {
                    // Each half carries 10 bits: D83D DE00 gives 0xF400 + 0x200 + 0x10000 =
                    // 0x1F600. In lenient mode a high surrogate without its partner keeps its own
                    // value and is written as three bytes; the unit after it is left for the next
                    // round.
                    ch = ((ch - kSurrogateHighStart) << 10) + (low - kSurrogateLowStart) + 0x10000;
                    ++source;
                }
                else if (!lenient)
                {
                    --source;
                    result = sourceIllegal;
                    break;
                }
            }
            // A high surrogate as the last unit is written alone.
        }
        else if (!lenient && ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd)
        {
            --source;
            result = sourceIllegal;
            break;
        }

        int bytes;
        if (ch < 0x80)
            bytes = 1;
        else if (ch < 0x800)
            bytes = 2;
        else if (ch < 0x10000)
            bytes = 3;
        else
            bytes = 4;

        // Tested before anything is written, so the target never ends in a partial character.
        if (bytes > targetEnd - target)
        {
            source = unitStart;
            result = targetExhausted;
            break;
        }
        // The bytes are filled in from last to first, six bits at a time. For 0x20AC that writes
        // AC, then 82, then 2 | 0xE0 = E2, and p ends where the character starts.
        target += bytes;
        UTF8* p = target;
        for (int i = bytes; i > 1; --i)
        {
            *--p = static_cast<UTF8>((ch | 0x80) & 0xBF);
            ch >>= 6;
        }
        *--p = static_cast<UTF8>(ch | kFirstByteMark[bytes]);
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool UTF8ToUTF16(const char* source, size_t byteCount, UTF16* output, size_t* outUnitCount)
{
    const UTF8* cursor = reinterpret_cast<const UTF8*>(source);
    UTF16* target = output;
    // Each sequence yields a single unit, so one unit per input byte is always enough room. Units
    // converted before an illegal byte stay in output although the count is set to 0.
    const ConversionResult result = ConvertUTF8toUTF16(&cursor, cursor + byteCount, &target, true);
    if (result == sourceIllegal)
    {
        *outUnitCount = 0;
        return false;
    }
    *outUnitCount = static_cast<size_t>(target - output);
    return true;
}

bool UTF16ToUTF8(const UTF16* source, size_t unitCount, char* output, size_t* outByteCount)
{
    const UTF16* cursor = source;
    UTF8* target = reinterpret_cast<UTF8*>(output);
    // The room cannot run out: a single unit needs at most 3 bytes, and a pair needs 4 for its two
    // units.
    const ConversionResult result =
        ConvertUTF16toUTF8(&cursor, source + unitCount, &target, target + unitCount * 4, true);
    if (result == sourceIllegal)
    {
        *outByteCount = 0;
        return false;
    }
    *outByteCount = static_cast<size_t>(target - reinterpret_cast<UTF8*>(output));
    return true;
}
