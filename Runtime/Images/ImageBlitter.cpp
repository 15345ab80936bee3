/*
 * Copies, converts, scales, flips and clears uncompressed images, one row at a time. A blit first
 * settles whether it is a plain copy, a float blit, a scale or a conversion; the last two then run
 * span functions over the rows. Converters are generated from bit layouts and looked up in a
 * matrix, and pairs without a direct entry go through ARGB32 and a line buffer held by the chain.
 * Scaling steps through the source in 16.16 fixed point and adds conversions before or after the
 * scaler when the formats differ. Whoever makes a chain must free its line when the rows are done.
 */
#include "Runtime/Images/ImageBlitter.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
// ---- Pixel layouts of the integer formats -------------------------------------------------------

struct ChannelLayout
{
    // Zero bits mark a channel the format does not have.
    int bits;
    int shift;
};

// Shifts count from the low bit of the word that LoadPixel builds, where the first byte in memory
// is the lowest. ARGB32 therefore has alpha at shift 0, and BGRA32 has blue there.
struct Layout
{
    int bytes;
    ChannelLayout a, r, g, b;
};

constexpr Layout LayoutOf(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return {1, {8, 0}, {0, 0}, {0, 0}, {0, 0}};
    case kTexFormatR8: return {1, {0, 0}, {8, 0}, {0, 0}, {0, 0}};
    case kTexFormatYUV:
    case kTexFormatRG16: return {2, {0, 0}, {8, 8}, {8, 0}, {0, 0}};
    case kTexFormatRGB565: return {2, {0, 0}, {5, 11}, {6, 5}, {5, 0}};
    case kTexFormatARGB1555: return {2, {1, 15}, {5, 10}, {5, 5}, {5, 0}};
    case kTexFormatRGBA4444: return {2, {4, 0}, {4, 12}, {4, 8}, {4, 4}};
    case kTexFormatARGB4444: return {2, {4, 12}, {4, 8}, {4, 4}, {4, 0}};
    case kTexFormatRGB24: return {3, {0, 0}, {8, 0}, {8, 8}, {8, 16}};
    case kTexFormatBGR24: return {3, {0, 0}, {8, 16}, {8, 8}, {8, 0}};
    case kTexFormatABGR32: return {4, {8, 0}, {8, 24}, {8, 16}, {8, 8}};
    case kTexFormatARGB32: return {4, {8, 0}, {8, 8}, {8, 16}, {8, 24}};
    case kTexFormatBGRA32: return {4, {8, 24}, {8, 16}, {8, 8}, {8, 0}};
    // Any format without a case is treated as RGBA32, float formats included, so those have to be
    // routed elsewhere before a layout is used.
    default: return {4, {8, 24}, {8, 0}, {8, 8}, {8, 16}}; // RGBA32
    }
}

constexpr uint32_t MaskOf(ChannelLayout c)
{
    // For the red of RGB565, {5, 11}, this is 31 << 11 = 0xF800.
    return c.bits == 0 ? 0u : ((1u << c.bits) - 1u) << c.shift;
}

constexpr PixelChannel ToPixelChannel(ChannelLayout c)
{
    return {c.bits, c.shift, MaskOf(c)};
}

constexpr PixelFormatDescriptor IntegerDescriptor(TextureFormat format)
{
    const Layout l = LayoutOf(format);
    // Slot 0 is left empty, so alpha, red, green and blue sit in slots 1 to 4; ClearImage lines up
    // its colour bytes in the same order.
    return {1, 0, 0, l.bytes, {{0, 0, 0u}, ToPixelChannel(l.a), ToPixelChannel(l.r), ToPixelChannel(l.g),
                               ToPixelChannel(l.b)}};
}

constexpr PixelChannel Component(int index)
{
    // For float formats the shift holds a component index instead of a bit position, and the mask
    // has that one bit set. Component 2 gives {1, 2, 4}; a missing channel has a zero mask, as in
    // the integer formats.
    return index < 0 ? PixelChannel{0, 0, 0u} : PixelChannel{1, index, 1u << index};
}

// a, r, g, b: the component index of each channel, -1 when missing.
constexpr PixelFormatDescriptor FloatDescriptor(bool half, int bytes, int a, int r, int g, int b)
{
    return {0, static_cast<uint8_t>(half ? 0 : 1), static_cast<uint8_t>(half ? 1 : 0), bytes,
            {{0, 0, 0u}, Component(a), Component(r), Component(g), Component(b)}};
}

// Also the answer of GetPixelFormatDescriptor for formats it does not list.
const PixelFormatDescriptor kRGBA32Descriptor = IntegerDescriptor(kTexFormatRGBA32);

// ---- Pixel words ------------------------------------------------------------------------------

template <int Bytes>
inline uint32_t LoadPixel(const uint8_t* p)
{
    // The short sizes are assembled byte by byte, lowest first, and read nothing beyond the pixel.
    // The 4-byte case takes the machine's own byte order, which agrees with the layouts on a
    // little-endian CPU; memcpy lets the address be unaligned.
    if constexpr (Bytes == 1)
        return p[0];
    else if constexpr (Bytes == 2)
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
    else if constexpr (Bytes == 3)
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    else
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <int Bytes>
inline void StorePixel(uint8_t* p, uint32_t v)
{
    // Exactly Bytes bytes are written, so a 3-byte store does not touch the pixel after it.
    if constexpr (Bytes == 4)
        std::memcpy(p, &v, 4);
    else
        for (int i = 0; i < Bytes; ++i)
            p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A channel resized from s to d bits: narrowing keeps the top bits, widening repeats them from the top.
constexpr uint32_t ResizeChannel(uint32_t v, int s, int d)
{
    if (s == d)
        return v;
    if (d < s)
        return v >> (s - d);
    // Repeating the bits maps full range to full range. From 5 to 8 bits, 22 (10110) gives 22 << 3
    // = 176, then 22 >> 2 = 5, together 181; 31 gives 255. s must not be 0, or the loop would
    // never advance; MoveChannel returns before that can happen.
    uint32_t result = 0;
    for (int filled = 0; filled < d; filled += s)
    {
        const int shift = d - filled - s;
        result |= shift >= 0 ? v << shift : v >> -shift;
    }
    return result;
}

// Returns the channel already in its destination place, so the four results can simply be joined
// with OR.
constexpr uint32_t MoveChannel(uint32_t pixel, ChannelLayout s, ChannelLayout d, bool alpha)
{
    if (d.bits == 0)
        return 0;
    // A missing alpha is opaque; a missing colour is black.
    if (s.bits == 0)
        return alpha ? ((1u << d.bits) - 1u) << d.shift : 0u;
    const uint32_t value = (pixel >> s.shift) & ((1u << s.bits) - 1u);
    return ResizeChannel(value, s.bits, d.bits) << d.shift;
}

// ---- Converters -------------------------------------------------------------------------------

template <TextureFormat S, TextureFormat D>
void ConvertSpan(const BlitSpan& span)
{
    // Both layouts are compile-time constants, so the format tests resolve per instantiation and
    // not per pixel. For example, RGB565 0xF800 becomes ARGB32 0x0000FFFF: red 31 widens to 255 at
    // shift 8, and the missing alpha is filled with 255 at shift 0.
    constexpr Layout s = LayoutOf(S);
    constexpr Layout d = LayoutOf(D);
    const uint8_t* in = span.src;
    uint8_t* out = span.dst;
    for (int64_t i = 0; i < span.count; ++i, in += s.bytes, out += d.bytes)
    {
        const uint32_t v = LoadPixel<s.bytes>(in);
        StorePixel<d.bytes>(out, MoveChannel(v, s.a, d.a, true) | MoveChannel(v, s.r, d.r, false) |
                                     MoveChannel(v, s.g, d.g, false) | MoveChannel(v, s.b, d.b, false));
    }
}

// The formats of the conversion matrix, in table order.
constexpr TextureFormat kMatrixFormats[] = {
    kTexFormatAlpha8, kTexFormatRGB565, kTexFormatRGB24,  kTexFormatARGB1555, kTexFormatARGB4444, kTexFormatARGB32,
    kTexFormatBGR24,  kTexFormatABGR32, kTexFormatRGBA4444, kTexFormatBGRA32, kTexFormatRGBA32,
};
constexpr int kMatrixSize = static_cast<int>(std::size(kMatrixFormats));

// Returns -1 for formats outside the matrix, such as R8 and RG16. Callers must test for it before
// indexing the table.
int MatrixIndex(TextureFormat format)
{
    for (int i = 0; i < kMatrixSize; ++i)
        if (kMatrixFormats[i] == format)
            return i;
    return -1;
}

// One entry of the list from which the matrix is filled.
struct DirectConverter
{
    TextureFormat source;
    TextureFormat destination;
    SpanFunction function;
};

template <TextureFormat S, TextureFormat D>
constexpr DirectConverter Direct()
{
    return {S, D, &ConvertSpan<S, D>};
}

// Pairs without an entry run through ARGB32.
const DirectConverter kDirectConverters[] = {
    Direct<kTexFormatAlpha8, kTexFormatARGB32>(),
    Direct<kTexFormatRGB565, kTexFormatRGB24>(),
    Direct<kTexFormatRGB565, kTexFormatARGB4444>(),
    Direct<kTexFormatRGB565, kTexFormatARGB32>(),
    Direct<kTexFormatRGB565, kTexFormatBGR24>(),
    Direct<kTexFormatRGB24, kTexFormatRGB565>(),
    Direct<kTexFormatRGB24, kTexFormatARGB4444>(),
    Direct<kTexFormatRGB24, kTexFormatARGB32>(),
    Direct<kTexFormatARGB1555, kTexFormatARGB32>(),
    Direct<kTexFormatARGB1555, kTexFormatRGBA32>(),
    Direct<kTexFormatARGB4444, kTexFormatRGB565>(),
    Direct<kTexFormatARGB4444, kTexFormatRGB24>(),
    Direct<kTexFormatARGB4444, kTexFormatARGB32>(),
    Direct<kTexFormatARGB4444, kTexFormatABGR32>(),
    Direct<kTexFormatARGB32, kTexFormatAlpha8>(),
    Direct<kTexFormatARGB32, kTexFormatRGB565>(),
    Direct<kTexFormatARGB32, kTexFormatRGB24>(),
    Direct<kTexFormatARGB32, kTexFormatARGB1555>(),
    Direct<kTexFormatARGB32, kTexFormatARGB4444>(),
    Direct<kTexFormatARGB32, kTexFormatBGR24>(),
    Direct<kTexFormatARGB32, kTexFormatABGR32>(),
    Direct<kTexFormatARGB32, kTexFormatRGBA4444>(),
    Direct<kTexFormatARGB32, kTexFormatBGRA32>(),
    Direct<kTexFormatARGB32, kTexFormatRGBA32>(),
    Direct<kTexFormatBGR24, kTexFormatARGB32>(),
    Direct<kTexFormatABGR32, kTexFormatARGB32>(),
    Direct<kTexFormatRGBA4444, kTexFormatARGB32>(),
    Direct<kTexFormatRGBA4444, kTexFormatABGR32>(),
    Direct<kTexFormatBGRA32, kTexFormatARGB32>(),
    Direct<kTexFormatBGRA32, kTexFormatABGR32>(),
    Direct<kTexFormatRGBA32, kTexFormatARGB1555>(),
    Direct<kTexFormatRGBA32, kTexFormatARGB32>(),
    Direct<kTexFormatRGBA32, kTexFormatABGR32>(),
};

// Turns the list into a table indexed by source and destination; pairs not listed stay null. A
// format used in the list must also be in kMatrixFormats, since the index is not checked here.
struct ConverterMatrix
{
    SpanFunction table[kMatrixSize][kMatrixSize] = {};

    ConverterMatrix()
    {
        for (const DirectConverter& c : kDirectConverters)
            table[MatrixIndex(c.source)][MatrixIndex(c.destination)] = c.function;
    }
};

// Has to stay below kDirectConverters: objects in one source file are initialised in order of
// definition, and the constructor reads that list.
const ConverterMatrix kConverterMatrix;

// ---- Scalers ----------------------------------------------------------------------------------

template <int Bytes>
void PointScaleSpan(const BlitSpan& span)
{
    // x is a 16.16 position whose upper half selects the source pixel. Doubling a width of 2 to 4
    // uses start 0x4000 and step 0x8000, which picks pixels 0, 0, 1, 1.
    uint32_t x = span.xStart;
    uint8_t* out = span.dst;
    for (int64_t i = 0; i < span.count; ++i, out += Bytes, x += span.xStep)
        std::memcpy(out, span.src + static_cast<size_t>(x >> 16) * Bytes, Bytes);
}

// Indexed by bytes per pixel minus 1.
const SpanFunction kPointScalers[4] = {&PointScaleSpan<1>, &PointScaleSpan<2>, &PointScaleSpan<3>,
                                       &PointScaleSpan<4>};

// Formats of 8-bit channels: every byte is one channel, blended with 8 fraction bits.
template <int Bytes>
void BilinearBytesSpan(const BlitSpan& span)
{
    // Eight fraction bits keep the products of 8-bit channels far within 32 bits. The weights add
    // up to 256, so equal inputs come out unchanged: 255 * 256 >> 8 = 255.
    const uint32_t fy = span.yFraction >> 8;
    uint32_t x = span.xStart;
    uint8_t* out = span.dst;
    for (int64_t i = 0; i < span.count; ++i, out += Bytes, x += span.xStep)
    {
        const size_t c = static_cast<size_t>(x >> 16) * Bytes;
        const uint32_t fx = (x >> 8) & 0xFF;
        const uint8_t* upper = span.src + c;
        const uint8_t* lower = span.src2 + c;
        for (int k = 0; k < Bytes; ++k)
        {
            // Blends along x in both rows, then between the rows, rounding down each time; 0 and
            // 200 with fx 128 give 100. The right neighbour is read even when fx is 0, so the last
            // source pixel needs a readable one after it.
            const uint32_t h0 = (upper[k] * (256 - fx) + upper[k + Bytes] * fx) >> 8;
            const uint32_t h1 = (lower[k] * (256 - fx) + lower[k + Bytes] * fx) >> 8;
            out[k] = static_cast<uint8_t>((h0 * (256 - fy) + h1 * fy) >> 8);
        }
    }
}

// Blends one field of four neighbouring pixels, a0 and a1 from the upper row, b0 and b1 from the
// lower. Each field is brought down to bit 0 first, so no carry reaches a neighbouring field. With
// F = 5, green values 0 and 63 at fx 16 give 63 * 16 >> 5 = 31.
template <int F>
constexpr uint32_t BlendField(uint32_t a0, uint32_t a1, uint32_t b0, uint32_t b1, ChannelLayout c, uint32_t fx,
                              uint32_t fy)
{
    if (c.bits == 0)
        return 0;
    const uint32_t m = (1u << c.bits) - 1u;
    const uint32_t one = 1u << F;
    const uint32_t h0 = (((a0 >> c.shift) & m) * (one - fx) + ((a1 >> c.shift) & m) * fx) >> F;
    const uint32_t h1 = (((b0 >> c.shift) & m) * (one - fx) + ((b1 >> c.shift) & m) * fx) >> F;
    return ((h0 * (one - fy) + h1 * fy) >> F) << c.shift;
}

// 16-bit formats of packed fields, blended field by field with F fraction bits.
template <TextureFormat Format, int F>
void BilinearPackedSpan(const BlitSpan& span)
{
    constexpr Layout l = LayoutOf(Format);
    const uint32_t fy = span.yFraction >> (16 - F);
    uint32_t x = span.xStart;
    uint8_t* out = span.dst;
    for (int64_t i = 0; i < span.count; ++i, out += 2, x += span.xStep)
    {
        const size_t c = static_cast<size_t>(x >> 16) * 2;
        // Keeps the top F bits of the 16-bit fraction: with F = 5, a fraction of 0x8000 becomes 16
        // of 32.
        const uint32_t fx = (x >> (16 - F)) & ((1u << F) - 1u);
        const uint32_t a0 = LoadPixel<2>(span.src + c), a1 = LoadPixel<2>(span.src + c + 2);
        const uint32_t b0 = LoadPixel<2>(span.src2 + c), b1 = LoadPixel<2>(span.src2 + c + 2);
        StorePixel<2>(out, BlendField<F>(a0, a1, b0, b1, l.a, fx, fy) | BlendField<F>(a0, a1, b0, b1, l.r, fx, fy) |
                               BlendField<F>(a0, a1, b0, b1, l.g, fx, fy) |
                               BlendField<F>(a0, a1, b0, b1, l.b, fx, fy));
    }
}

SpanFunction GetBilinearScaler(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return &BilinearBytesSpan<1>;
    case kTexFormatRGB24:
    case kTexFormatBGR24: return &BilinearBytesSpan<3>;
    case kTexFormatARGB32:
    case kTexFormatABGR32:
    case kTexFormatBGRA32:
    case kTexFormatRGBA32: return &BilinearBytesSpan<4>;
    case kTexFormatRGB565: return &BilinearPackedSpan<kTexFormatRGB565, 5>;
    case kTexFormatARGB4444: return &BilinearPackedSpan<kTexFormatARGB4444, 4>;
    case kTexFormatRGBA4444: return &BilinearPackedSpan<kTexFormatRGBA4444, 4>;
    // Formats such as ARGB1555 have no scaler of their own; BlitScaled then works in ARGB32.
    default: return nullptr;
    }
}

// ---- Scaled blits -----------------------------------------------------------------------------

TextureFormat ChooseScaleFormat(const ImageReference& source, const ImageReference& destination, int32_t mode)
{
    if (source.format == destination.format)
        return source.format;
    // Point scaling takes the format that leaves the shorter row to convert. When the width
    // shrinks, it scales first and converts the result; otherwise it converts the source row and
    // then scales.
    if (mode == kBlitModePoint)
        return source.width > destination.width ? source.format : destination.format;
    static const TextureFormat kPreferred[] = {kTexFormatARGB32, kTexFormatABGR32, kTexFormatBGRA32,
                                               kTexFormatRGBA32, kTexFormatRGB24,  kTexFormatBGR24,
                                               kTexFormatRGB565, kTexFormatARGB4444, kTexFormatRGBA4444,
                                               kTexFormatAlpha8};
    // Bilinear scaling works in whichever of the two formats comes first in the list, which puts
    // 8-bit channels before packed ones so that less precision is lost in blending.
    for (TextureFormat format : kPreferred)
        if (format == source.format || format == destination.format)
            return format;
    return kTexFormatNone;
}

void BlitScaled(const ImageReference& source, ImageReference& destination, int32_t mode)
{
    TextureFormat work = ChooseScaleFormat(source, destination, mode);
    // mode is passed on as the function kind, so both enumerations must give point and bilinear
    // the same numbers.
    SpanFunction scaler = work == kTexFormatNone ? nullptr : GetBlitFunction(work, work, mode);
    if (scaler == nullptr)
    {
        work = kTexFormatARGB32;
        scaler = GetBlitFunction(work, work, mode);
    }
    // Compared only after the fallback, which can change work. ARGB1555 scaled bilinearly to
    // ARGB1555 ends up converting on both sides of an ARGB32 scaler.
    const bool convertSource = work != source.format;
    const bool convertDestination = work != destination.format;
    // A chain allocates its line on first use, so leaving before any row has run leaves nothing to
    // free.
    ConverterChain sourceChain, destinationChain;
    if (convertSource)
        sourceChain = MakeConverterChain(source.format, work);
    if (convertDestination)
        destinationChain = MakeConverterChain(work, destination.format);
    // A format outside the converter matrix: the destination stays as it is.
    if ((convertSource && !sourceChain.IsValid()) || (convertDestination && !destinationChain.IsValid()))
        return;

    uint32_t xStart, xStep, yStart, yStep;
    ComputeScaleSteps(source.width, destination.width, mode, &xStart, &xStep);
    ComputeScaleSteps(source.height, destination.height, mode, &yStart, &yStep);

    // One block for every line: the upper and lower converted source rows and the destination row, each
    // with a spare pixel that the bilinear scalers may read.
    const int32_t workBytes = GetPixelFormatDescriptor(work).bytesPerPixel;
    // The width covers whichever converted row is longer. Scaling ARGB1555 bilinearly from 100 to
    // 50 pixels works in ARGB32, so a line is (100 + 1) * 4 = 404 bytes and the block holds three
    // of them.
    const size_t line = static_cast<size_t>(std::max(convertSource ? source.width : 0,
                                                     convertDestination ? destination.width : 0) +
                                            1) *
                        workBytes;
    const int lineCount = (convertSource ? (mode == kBlitModeBilinear ? 2 : 1) : 0) + (convertDestination ? 1 : 0);
    uint8_t* block = nullptr;
    if (convertSource || convertDestination)
    {
        block = static_cast<uint8_t*>(AllocateWithLabel(line * lineCount, 16, kMemTempAlloc));
        // Zeroing gives the spare pixels a defined value; the converters write only the real ones.
        std::memset(block, 0, line * lineCount);
    }
    uint8_t* slotA = block;
    uint8_t* slotB = convertSource && mode == kBlitModeBilinear ? block + line : nullptr;
    // The last line of the block. It takes no part in the swapping of slotA and slotB.
    uint8_t* destinationLine = convertDestination ? block + line * (lineCount - 1) : nullptr;
    // The source rows now held in slotA and slotB; -1 means none. In point mode rowB stays -1, so
    // the null slotB is never swapped in.
    int32_t rowA = -1, rowB = -1;

    uint32_t y = yStart;
    for (int32_t j = 0; j < destination.height; ++j, y += yStep)
    {
        const int32_t hi = static_cast<int32_t>(y >> 16);
        // The last source row has no row below it and is blended with itself.
        const int32_t next = hi + 1 < source.height ? hi + 1 : hi;
        BlitSpan span = {};
        if (convertSource)
        {
            if (hi != rowA)
            {
                // Moving down one row makes the old lower row the new upper one, so the slots
                // trade places and only one row is converted. With rows 0 and 1 held and hi now 1,
                // slotA takes over row 1 and slotB is refilled with row 2.
                if (hi == rowB)
                {
                    std::swap(slotA, slotB);
                    std::swap(rowA, rowB);
                }
                else
                {
                    RunConverterChain(sourceChain, {slotA, source.GetRowPtr(hi), nullptr, source.width, 0, 0, 0, 0});
                    rowA = hi;
                }
            }
            if (mode == kBlitModeBilinear && next != rowB)
            {
                RunConverterChain(sourceChain,
                                  {slotB, source.GetRowPtr(next), nullptr, source.width, 0, 0, 0, 0});
                rowB = next;
            }
            span.src = slotA;
            span.src2 = mode == kBlitModeBilinear ? slotB : slotA;
        }
        else
        {
            // Without conversion the scaler reads the source image directly. A bilinear read past
            // the row's last pixel then falls outside the row, which is what the margin of owned
            // images allows for.
            span.src = source.GetRowPtr(hi);
            span.src2 = source.GetRowPtr(next);
        }
        span.dst = convertDestination ? destinationLine : destination.GetRowPtr(j);
        span.count = destination.width;
        span.xStart = xStart;
        span.xStep = xStep;
        span.yFraction = y & 0xFFFF;
        scaler(span);
        if (convertDestination)
            RunConverterChain(destinationChain,
                              {destination.GetRowPtr(j), destinationLine, nullptr, destination.width, 0, 0, 0, 0});
    }
    if (block != nullptr)
        FreeWithLabel(block, kMemTempAlloc);
    // The chains outlive the loop so that one line buffer serves all rows; it has to be released
    // here by hand.
    sourceChain.FreeLine();
    destinationChain.FreeLine();
}

// Needs equal formats and copies just the area both images share. Each row is found through its
// own image's stride, so the strides may differ, and memmove allows source and destination bytes
// of a row to overlap.
void CopyRows(const ImageReference& source, ImageReference& destination)
{
    const size_t bytes = static_cast<size_t>(std::min(source.width, destination.width)) *
                         GetPixelFormatDescriptor(source.format).bytesPerPixel;
    const int32_t rows = std::min(source.height, destination.height);
    for (int32_t y = 0; y < rows; ++y)
        std::memmove(destination.GetRowPtr(y), source.GetRowPtr(y), bytes);
}

template <int Bytes>
void FillSpan(uint8_t* row, int32_t count, uint32_t value, uint32_t writeMask)
{
    // Bits outside writeMask are read back and stored unchanged, which lets a clear leave chosen
    // channels alone.
    for (int32_t i = 0; i < count; ++i, row += Bytes)
        StorePixel<Bytes>(row, (value & writeMask) | (LoadPixel<Bytes>(row) & ~writeMask));
}
} // namespace

const PixelFormatDescriptor& GetPixelFormatDescriptor(TextureFormat format)
{
    // Function statics are built on the first call and live to the end of the program, so the
    // returned reference may be kept.
    static const PixelFormatDescriptor kAlpha8 = IntegerDescriptor(kTexFormatAlpha8);
    static const PixelFormatDescriptor kR8 = IntegerDescriptor(kTexFormatR8);
    static const PixelFormatDescriptor kRG16 = IntegerDescriptor(kTexFormatRG16);
    static const PixelFormatDescriptor kRGB565 = IntegerDescriptor(kTexFormatRGB565);
    static const PixelFormatDescriptor kARGB1555 = IntegerDescriptor(kTexFormatARGB1555);
    static const PixelFormatDescriptor kRGBA4444 = IntegerDescriptor(kTexFormatRGBA4444);
    static const PixelFormatDescriptor kARGB4444 = IntegerDescriptor(kTexFormatARGB4444);
    static const PixelFormatDescriptor kRGB24 = IntegerDescriptor(kTexFormatRGB24);
    static const PixelFormatDescriptor kBGR24 = IntegerDescriptor(kTexFormatBGR24);
    static const PixelFormatDescriptor kABGR32 = IntegerDescriptor(kTexFormatABGR32);
    static const PixelFormatDescriptor kARGB32 = IntegerDescriptor(kTexFormatARGB32);
    static const PixelFormatDescriptor kBGRA32 = IntegerDescriptor(kTexFormatBGRA32);
    static const PixelFormatDescriptor kRHalf = FloatDescriptor(true, 2, -1, 0, -1, -1);
    static const PixelFormatDescriptor kRGHalf = FloatDescriptor(true, 4, -1, 0, 1, -1);
    static const PixelFormatDescriptor kRGBAHalf = FloatDescriptor(true, 8, 3, 0, 1, 2);
    static const PixelFormatDescriptor kRFloat = FloatDescriptor(false, 4, -1, 0, -1, -1);
    static const PixelFormatDescriptor kRGFloat = FloatDescriptor(false, 8, -1, 0, 1, -1);
    static const PixelFormatDescriptor kRGBFloat = FloatDescriptor(false, 12, -1, 0, 1, 2);
    static const PixelFormatDescriptor kRGBAFloat = FloatDescriptor(false, 16, 3, 0, 1, 2);
    static const PixelFormatDescriptor kARGBFloat = FloatDescriptor(false, 16, 0, 1, 2, 3);
    switch (format)
    {
    case kTexFormatAlpha8: return kAlpha8;
    case kTexFormatR8: return kR8;
    case kTexFormatYUV:
    case kTexFormatRG16: return kRG16;
    case kTexFormatRGB565: return kRGB565;
    case kTexFormatARGB1555: return kARGB1555;
    case kTexFormatRGBA4444: return kRGBA4444;
    case kTexFormatARGB4444: return kARGB4444;
    case kTexFormatRGB24: return kRGB24;
    case kTexFormatBGR24: return kBGR24;
    case kTexFormatABGR32: return kABGR32;
    case kTexFormatARGB32: return kARGB32;
    case kTexFormatBGRA32: return kBGRA32;
    case kTexFormatRHalf: return kRHalf;
    case kTexFormatRGHalf: return kRGHalf;
    case kTexFormatRGBAHalf: return kRGBAHalf;
    case kTexFormatRFloat: return kRFloat;
    case kTexFormatRGFloat: return kRGFloat;
    case kTexFormatRGBFloat: return kRGBFloat;
    case kTexFormatRGBAFloat: return kRGBAFloat;
    case kTexFormatARGBFloat: return kARGBFloat;
    // An unlisted format, a compressed one for instance, gets four bytes per pixel without any
    // sign that it is unknown; callers have to rule it out themselves.
    default: return kRGBA32Descriptor;
    }
}

bool IsFloatOrHalfFormat(TextureFormat format)
{
    const PixelFormatDescriptor& descriptor = GetPixelFormatDescriptor(format);
    return descriptor.isFloat || descriptor.isHalf;
}

// Conversion looks at both formats, the scalers at source alone. A null result means there is no
// such function and must be handled by the caller.
SpanFunction GetBlitFunction(TextureFormat source, TextureFormat destination, int32_t kind)
{
    switch (kind)
    {
    case kBlitFunctionConvert:
    {
        const int s = MatrixIndex(source);
        const int d = MatrixIndex(destination);
        return s < 0 || d < 0 ? nullptr : kConverterMatrix.table[s][d];
    }
    case kBlitFunctionPoint:
    {
        const int32_t bytes = GetPixelFormatDescriptor(source).bytesPerPixel;
        // Point scaling moves whole pixels without interpreting them, so size is the only
        // condition; 8-byte and larger pixels have no scaler.
        return bytes >= 1 && bytes <= 4 ? kPointScalers[bytes - 1] : nullptr;
    }
    case kBlitFunctionBilinear: return GetBilinearScaler(source);
    default: return nullptr;
    }
}

// The buffer grows but never shrinks, and its old contents are lost when it does grow. One zeroed
// pixel follows the count requested.
void ConverterChain::ReserveLine(int32_t count)
{
    if (lineCapacity >= count)
        return;
    // Must come before the new capacity is set, because FreeLine resets it to 0.
    FreeLine();
    const size_t bytes = static_cast<size_t>(count + 1) * intermediateBytesPerPixel;
    lineBuffer = static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempAlloc));
    std::memset(lineBuffer + static_cast<size_t>(count) * intermediateBytesPerPixel, 0, intermediateBytesPerPixel);
    lineCapacity = count;
}

void ConverterChain::FreeLine()
{
    if (lineBuffer != nullptr)
        FreeWithLabel(lineBuffer, kMemTempAlloc);
    lineBuffer = nullptr;
    lineCapacity = 0;
}

ConverterChain MakeConverterChain(TextureFormat source, TextureFormat destination)
{
    ConverterChain chain;
    if (SpanFunction direct = GetBlitFunction(source, destination, kBlitFunctionConvert))
    {
        chain.first = direct;
        return chain;
    }
    // Every other matrix format has a direct converter to and from ARGB32, so two stages connect
    // any two of them. Alpha8 to RGB24, for example, has no entry and runs Alpha8 to ARGB32 to
    // RGB24. With a format outside the matrix, one of the lookups is null and the chain is
    // returned unset.
    SpanFunction toARGB = GetBlitFunction(source, kTexFormatARGB32, kBlitFunctionConvert);
    SpanFunction fromARGB = GetBlitFunction(kTexFormatARGB32, destination, kBlitFunctionConvert);
    if (toARGB == nullptr || fromARGB == nullptr)
        return chain;
    chain.twoStage = true;
    chain.first = toARGB;
    chain.second = fromARGB;
    return chain;
}

// The chain must be valid, since its functions are called unchecked. With two stages, the first
// writes the chain's line and the second reads it back into the caller's destination.
void RunConverterChain(ConverterChain& chain, const BlitSpan& span)
{
    if (!chain.twoStage)
    {
        chain.first(span);
        return;
    }
    chain.ReserveLine(static_cast<int32_t>(span.count));
    BlitSpan stage = span;
    stage.dst = chain.lineBuffer;
    chain.first(stage);
    stage.dst = span.dst;
    stage.src = chain.lineBuffer;
    chain.second(stage);
}

// Converts the area common to both images. The chain is passed by reference so that its line is
// allocated once and reused; the caller frees it.
void ConvertImageRows(const ImageReference& source, ImageReference& destination, ConverterChain& chain)
{
    const int32_t rows = std::min(source.height, destination.height);
    const int32_t count = std::min(source.width, destination.width);
    for (int32_t y = 0; y < rows; ++y)
        RunConverterChain(chain, {destination.GetRowPtr(y), source.GetRowPtr(y), nullptr, count, 0, 0, 0, 0});
}

// Yields the first position and the step in 16.16 for scaling s pixels to d. d must be positive,
// and s must stay below 32768 for s << 16 to fit in 32 bits. Point scaling 4 to 2 gives step
// 0x20000 and start 0x10000, picking pixels 1 and 3. Bilinear starts at 0x8000 instead and blends
// halfway between 0 and 1, then 2 and 3. Bilinear 2 to 3 has step 0x8000, so it samples 0, 0.5 and
// 1.
void ComputeScaleSteps(int32_t s, int32_t d, int32_t mode, uint32_t* start, uint32_t* step)
{
    if (mode == kBlitModePoint)
    {
        *step = static_cast<uint32_t>((s << 16) / d);
        *start = *step >> 1;
    }
    else if (d < s)
    {
        // The centre of the first destination pixel, less half a source pixel.
        *step = static_cast<uint32_t>((s << 16) / d);
        *start = (*step >> 1) - 0x8000u;
    }
    else
    {
        // The last destination pixel lands on, or after truncation just short of, the last source pixel.
        *start = 0;
        *step = static_cast<uint32_t>(((s << 16) - 0x10000) / (d > 1 ? d - 1 : 1));
    }
}

// {0, 0, 100, 50} and {90, -10, 20, 30} meet in {90, 0, 10, 20}. Rectangles that do not meet give
// a zero width or height, never a negative one.
RectInt32 IntersectRectInt(const RectInt32& a, const RectInt32& b)
{
    RectInt32 r;
    r.x = std::max(a.x, b.x);
    r.y = std::max(a.y, b.y);
    r.width = std::max(0, std::min(a.x + a.width, b.x + b.width) - r.x);
    r.height = std::max(0, std::min(a.y + a.height, b.y + b.height) - r.y);
    return r;
}

void ImageReference::BlitImage(const ImageReference& source, ImageReference& destination, int32_t mode)
{
    if (!source.IsValidImage() || !destination.IsValidImage())
        return;
    const bool sizesDiffer = source.width != destination.width || source.height != destination.height;
    // Scaling needs both a scaling mode and different sizes. Any other mode with different sizes
    // handles just the common area, and a scaling mode at equal sizes becomes a copy or
    // conversion.
    const bool scale = sizesDiffer && (mode == kBlitModePoint || mode == kBlitModeBilinear);
    if (!scale && source.format == destination.format)
    {
        CopyRows(source, destination);
        return;
    }
    // Tested before the scaling and conversion paths, whose bit layouts cover integer formats
    // only. A float blit between equal formats without scaling has already been served by the row
    // copy.
    if (IsFloatOrHalfFormat(source.format) || IsFloatOrHalfFormat(destination.format))
    {
        BlitFloatImage(source, destination, mode);
        return;
    }
    if (scale)
    {
        BlitScaled(source, destination, mode);
        return;
    }
    // A format outside the converter matrix has no chain: the destination stays as it is.
    ConverterChain chain = MakeConverterChain(source.format, destination.format);
    if (!chain.IsValid())
        return;
    ConvertImageRows(source, destination, chain);
    chain.FreeLine();
}

// Pastes without scaling by building two views of equal size over the visible part and blitting
// between them. Both keep their parent's rowBytes, so they step through the full images.
void BlitImageAt(const ImageReference& source, ImageReference& destination, int32_t x, int32_t y)
{
    if (!source.IsValidImage() || !destination.IsValidImage())
        return;
    const RectInt32 r =
        IntersectRectInt({0, 0, destination.width, destination.height}, {x, y, source.width, source.height});
    if (r.width <= 0 || r.height <= 0)
        return;
    ImageReference to(r.width, r.height, destination.rowBytes, destination.format,
                      destination.GetRowPtr(r.y) + r.x * GetPixelFormatDescriptor(destination.format).bytesPerPixel);
    // Skips the part of source that lies left of or above the destination: with x = -3, r.x is 0
    // and reading starts at source column 3.
    const ImageReference from(r.width, r.height, source.rowBytes, source.format,
                              source.GetRowPtr(r.y - y) +
                                  (r.x - x) * GetPixelFormatDescriptor(source.format).bytesPerPixel);
    ImageReference::BlitImage(from, to, kBlitModeCopy);
}

void FlipImageY(ImageReference& image)
{
    if (image.width == 0 || image.height == 0 || image.data == nullptr)
        return;
    const size_t bytes = static_cast<size_t>(image.width) * GetPixelFormatDescriptor(image.format).bytesPerPixel;
    // Swaps rows in place from the outside inwards: of 5 rows, 0 trades with 4 and 1 with 3, and
    // the middle one stays. Only pixel bytes move; any padding at the row ends keeps its place.
    for (int32_t top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.GetRowPtr(top), image.GetRowPtr(top) + bytes, image.GetRowPtr(bottom));
}

// The qualified call reaches the free function; the plain name would find this member.
void ImageReference::FlipImageY()
{
    ::FlipImageY(*this);
}

// Builds one pixel word and one write mask, then applies them to all rows. Bit 0 of channelMask
// selects the colour channels and bit 1 alpha. A float image is reported and left unchanged.
void ImageReference::ClearImage(const ColorRGBA8& color, int32_t channelMask)
{
    if (!IsValidImage())
        return;
    const PixelFormatDescriptor& descriptor = GetPixelFormatDescriptor(format);
    if (!descriptor.isInteger)
    {
        LogReport(kLogModeError, 0, "Clearing float images not supported in player");
        return;
    }
    // Each channel takes the top bits of its colour byte.
    const uint8_t bytes[5] = {0, color.a, color.r, color.g, color.b};
    uint32_t value = 0;
    for (int c = kChannelA; c <= kChannelB; ++c)
    {
        const PixelChannel& channel = descriptor.channels[c];
        // For a 5-bit channel, a colour byte of 200 becomes 200 >> 3 = 25 before it is shifted
        // into place. Channels the format lacks have a zero mask and are skipped.
        if (channel.mask != 0)
            value |= (static_cast<uint32_t>(bytes[c]) >> (8 - channel.bits) << channel.shift) & channel.mask;
    }
    const uint32_t writeMask =
        ((channelMask & 1) ? descriptor.channels[kChannelR].mask | descriptor.channels[kChannelG].mask |
                                 descriptor.channels[kChannelB].mask
                           : 0u) |
        ((channelMask & 2) ? descriptor.channels[kChannelA].mask : 0u);
    for (int32_t y = 0; y < height; ++y)
    {
        uint8_t* row = GetRowPtr(y);
        // Integer descriptors have 1 to 4 bytes per pixel, so the default case stands for 4.
        switch (descriptor.bytesPerPixel)
        {
        case 1: FillSpan<1>(row, width, value, writeMask); break;
        case 2: FillSpan<2>(row, width, value, writeMask); break;
        case 3: FillSpan<3>(row, width, value, writeMask); break;
        default: FillSpan<4>(row, width, value, writeMask); break;
        }
    }
}
