/*
 * Blits between images when at least one side holds float or half pixels. BlitFloatImage decides
 * whether to scale, then works with row functions looked up in tables by FloatIndex. Float to
 * float takes a direct converter, while an integer format on either side is reached by a
 * ConverterChain of one or two stages. Scaling happens in the float format, so a float source is
 * scaled before its conversion and an integer source after it. Chains are checked before a
 * temporary image is made.
 */
#include "Runtime/Images/Image.h"
#include "Runtime/Images/ImageBlitter.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Half.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

// The float and half branch of the blitter: float images are always scaled bilinearly in float
// arithmetic, and reach the integer formats through ARGB32.
namespace
{
// The component index of R, G, B and A within a pixel, -1 where missing.
struct FloatLayout
{
    // True for 2-byte components, false for 4-byte ones; the indices below count components, not
    // bytes.
    bool half;
    int components;
    int r, g, b, a;
};

// The span templates evaluate this at compile time. A format not listed gets the RGBAHalf layout,
// so a new format needs its own case here.
constexpr FloatLayout FloatLayoutOf(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatRFloat: return {false, 1, 0, -1, -1, -1};
    case kTexFormatRGFloat: return {false, 2, 0, 1, -1, -1};
    case kTexFormatRGBFloat: return {false, 3, 0, 1, 2, -1};
    case kTexFormatRGBAFloat: return {false, 4, 0, 1, 2, 3};
    case kTexFormatARGBFloat: return {false, 4, 1, 2, 3, 0};
    case kTexFormatRHalf: return {true, 1, 0, -1, -1, -1};
    case kTexFormatRGHalf: return {true, 2, 0, 1, -1, -1};
    default: return {true, 4, 0, 1, 2, 3}; // RGBAHalf
    }
}

template <bool Half>
inline float LoadComponent(const uint8_t* pixel, int index)
{
    if constexpr (Half)
    {
        uint16_t h;
        // memcpy reads the component whatever the alignment of the byte pointer, which a plain
        // uint16_t access could not promise.
        std::memcpy(&h, pixel + index * 2, 2);
        return HalfToFloat(h);
    }
    else
    {
        float f;
        std::memcpy(&f, pixel + index * 4, 4);
        return f;
    }
}

template <bool Half>
inline void StoreComponent(uint8_t* pixel, int index, float value)
{
    if constexpr (Half)
    {
        const uint16_t h = FloatToHalf(value);
        std::memcpy(pixel + index * 2, &h, 2);
    }
    else
        std::memcpy(pixel + index * 4, &value, 4);
}

// ---- Converters between float and half formats: a component the source lacks becomes 1.0 ----

template <TextureFormat S, TextureFormat D>
void ConvertFloatSpan(const BlitSpan& span)
{
    constexpr FloatLayout s = FloatLayoutOf(S);
    constexpr FloatLayout d = FloatLayoutOf(D);
    constexpr int sBytes = s.components * (s.half ? 2 : 4);
    constexpr int dBytes = d.components * (d.half ? 2 : 4);
    const uint8_t* in = span.src;
    uint8_t* out = span.dst;
    for (int64_t i = 0; i < span.count; ++i, in += sBytes, out += dBytes)
    {
        // Both arrays are in R, G, B, A order, so c names the same channel on both sides. RFloat
        // holding 0.5 becomes 0.5, 1, 1, 1 in RGBAFloat, and RGBAFloat to RGHalf drops blue and
        // alpha.
        const int sourceIndex[4] = {s.r, s.g, s.b, s.a};
        const int destinationIndex[4] = {d.r, d.g, d.b, d.a};
        for (int c = 0; c < 4; ++c)
        {
            if (destinationIndex[c] < 0)
                continue;
            const float value = sourceIndex[c] < 0 ? 1.0f : LoadComponent<s.half>(in, sourceIndex[c]);
            StoreComponent<d.half>(out, destinationIndex[c], value);
        }
    }
}

// ARGB32 bytes A, R, G, B to the components the destination has.
template <TextureFormat D>
void ConvertARGB32ToFloatSpan(const BlitSpan& span)
{
    constexpr FloatLayout d = FloatLayoutOf(D);
    constexpr int dBytes = d.components * (d.half ? 2 : 4);
    const float kScale = 1.0f / 255.0f;
    const uint8_t* in = span.src;
    uint8_t* out = span.dst;
    for (int64_t i = 0; i < span.count; ++i, in += 4, out += dBytes)
    {
        // Ordered like the source bytes, so in[c] belongs to slot c. A byte of 51 is stored as
        // about 0.2.
        const int destinationIndex[4] = {d.a, d.r, d.g, d.b};
        for (int c = 0; c < 4; ++c)
            if (destinationIndex[c] >= 0)
                StoreComponent<d.half>(out, destinationIndex[c], in[c] * kScale);
    }
}

// Negative and NaN to 0, else rounded and saturated at 255; a missing component is 255.
inline uint8_t FloatToByte(float x)
{
    // Written as a negated comparison because NaN fails the test and so lands here as well.
    if (!(x >= 0.0f))
        return 0;
    // The cap comes before the cast, so infinity becomes 255 instead of overflowing the integer.
    // 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(static_cast<int32_t>(std::min(x, 1.0f) * 255.0f + 0.5f));
}

template <TextureFormat S>
void ConvertFloatToARGB32Span(const BlitSpan& span)
{
    constexpr FloatLayout s = FloatLayoutOf(S);
    constexpr int sBytes = s.components * (s.half ? 2 : 4);
    const uint8_t* in = span.src;
    uint8_t* out = span.dst;
    for (int64_t i = 0; i < span.count; ++i, in += sBytes, out += 4)
    {
        // In output byte order: an RFloat pixel of 0.5 is written as 255, 128, 255, 255.
        const int sourceIndex[4] = {s.a, s.r, s.g, s.b};
        for (int c = 0; c < 4; ++c)
            out[c] = sourceIndex[c] < 0 ? 255 : FloatToByte(LoadComponent<s.half>(in, sourceIndex[c]));
    }
}

// ---- Bilinear scalers ---------------------------------------------------------------------------

template <TextureFormat F>
void BilinearFloatSpan(const BlitSpan& span)
{
    // Blends the rows src and src2 into one output row. Components are taken in storage order, so
    // only their number and size matter, not which channel they hold. Nothing is clamped, so
    // values above 1 survive.
    constexpr FloatLayout l = FloatLayoutOf(F);
    constexpr int bytes = l.components * (l.half ? 2 : 4);
    const float fy = span.yFractionFloat;
    uint32_t x = span.xStart;
    uint8_t* out = span.dst;
    for (int64_t i = 0; i < span.count; ++i, out += bytes, x += span.xStep)
    {
        // x is 16.16 fixed point: 0x18000 is column 1 with fx 0.5, so neighbours 2 and 4 blend to
        // 3. The pixel to the right is read even when fx is 0, so it must be readable.
        const size_t c = static_cast<size_t>(x >> 16) * bytes;
        const float fx = static_cast<float>(x & 0xFFFF) * (1.0f / 65536.0f);
        for (int k = 0; k < l.components; ++k)
        {
            const float u0 = LoadComponent<l.half>(span.src + c, k);
            const float u1 = LoadComponent<l.half>(span.src + c + bytes, k);
            const float l0 = LoadComponent<l.half>(span.src2 + c, k);
            const float l1 = LoadComponent<l.half>(span.src2 + c + bytes, k);
            // Separate multiplications and additions, never fused.
            const float upperLeft = (1.0f - fx) * u0;
            const float upperRight = fx * u1;
            const float upper = upperLeft + upperRight;
            const float lowerLeft = (1.0f - fx) * l0;
            const float lowerRight = fx * l1;
            const float lower = lowerLeft + lowerRight;
            const float top = (1.0f - fy) * upper;
            const float bottom = fy * lower;
            StoreComponent<l.half>(out, k, top + bottom);
        }
    }
}

// ---- Tables, in the order RFloat, RGFloat, RGBFloat, RGBAFloat, ARGBFloat, RHalf, RGHalf, RGBAHalf ----

constexpr TextureFormat kFloatFormats[8] = {kTexFormatRFloat,  kTexFormatRGFloat, kTexFormatRGBFloat,
                                            kTexFormatRGBAFloat, kTexFormatARGBFloat, kTexFormatRHalf,
                                            kTexFormatRGHalf,  kTexFormatRGBAHalf};

// Gives the position in the tables below, which are built from kFloatFormats and share its order.
// Callers index with the result directly, so they must pass one of the eight formats.
int FloatIndex(TextureFormat format)
{
    for (int i = 0; i < 8; ++i)
        if (kFloatFormats[i] == format)
            return i;
    return -1;
}

template <TextureFormat S, size_t... D>
constexpr std::array<SpanFunction, 8> FloatRow(std::index_sequence<D...>)
{
    // Pairs source S with each destination in turn; the entry for S itself is null, as there is
    // nothing to convert.
    return {(kFloatFormats[D] == S ? nullptr : &ConvertFloatSpan<S, kFloatFormats[D]>)...};
}

template <size_t... S>
constexpr std::array<std::array<SpanFunction, 8>, 8> FloatMatrix(std::index_sequence<S...>)
{
    // Expands to one FloatRow per source, so the outer index is the source format and the inner
    // one the destination.
    return {FloatRow<kFloatFormats[S]>(std::make_index_sequence<8>())...};
}

const std::array<std::array<SpanFunction, 8>, 8> kFloatConverters = FloatMatrix(std::make_index_sequence<8>());

template <size_t... I>
constexpr std::array<SpanFunction, 8> FromARGB32Table(std::index_sequence<I...>)
{
    // The pack expands to one instance per entry of kFloatFormats, which ties position i to format
    // i.
    return {&ConvertARGB32ToFloatSpan<kFloatFormats[I]>...};
}
template <size_t... I>
constexpr std::array<SpanFunction, 8> ToARGB32Table(std::index_sequence<I...>)
{
    return {&ConvertFloatToARGB32Span<kFloatFormats[I]>...};
}
template <size_t... I>
constexpr std::array<SpanFunction, 8> BilinearTable(std::index_sequence<I...>)
{
    return {&BilinearFloatSpan<kFloatFormats[I]>...};
}

// These three tables need only one index, the float format, since the other side is ARGB32 or the
// same format.
const std::array<SpanFunction, 8> kFromARGB32 = FromARGB32Table(std::make_index_sequence<8>());
const std::array<SpanFunction, 8> kToARGB32 = ToARGB32Table(std::make_index_sequence<8>());
const std::array<SpanFunction, 8> kBilinearFloat = BilinearTable(std::make_index_sequence<8>());

// The chain from an integer format into a float one, through ARGB32; invalid outside the matrix.
ConverterChain IntegerToFloatChain(TextureFormat source, TextureFormat destination)
{
    ConverterChain chain;
    SpanFunction fromARGB = kFromARGB32[FloatIndex(destination)];
    // ARGB32 is already the middle format, so a single stage is enough.
    if (source == kTexFormatARGB32)
    {
        chain.first = fromARGB;
        return chain;
    }
    SpanFunction toARGB = GetBlitFunction(source, kTexFormatARGB32, kBlitFunctionConvert);
    // Failure is reported by returning the chain as constructed; BlitFloatImage tests it with
    // IsValid.
    if (toARGB == nullptr)
        return chain;
    chain.twoStage = true;
    chain.first = toARGB;
    chain.second = fromARGB;
    return chain;
}

// The reverse of IntegerToFloatChain. Values pass through bytes on the way, so the result is
// clamped to 0..1 and carries at most 8 bits per channel, even if the destination could hold more.
ConverterChain FloatToIntegerChain(TextureFormat source, TextureFormat destination)
{
    ConverterChain chain;
    SpanFunction toARGB = kToARGB32[FloatIndex(source)];
    if (destination == kTexFormatARGB32)
    {
        chain.first = toARGB;
        return chain;
    }
    SpanFunction fromARGB = GetBlitFunction(kTexFormatARGB32, destination, kBlitFunctionConvert);
    if (fromARGB == nullptr)
        return chain;
    chain.twoStage = true;
    chain.first = toARGB;
    chain.second = fromARGB;
    return chain;
}

// FreeLine is called only once the rows are done, so a line the chain holds lasts through the
// whole conversion.
void RunChain(const ImageReference& source, ImageReference& destination, ConverterChain chain)
{
    ConvertImageRows(source, destination, chain);
    chain.FreeLine();
}

// Scales within one format; with different ones it logs an error and leaves the destination
// unchanged. For integer formats BlitFloatImage meets this rule with a temporary image in the
// float format.
void BlitBilinearFloat(const ImageReference& source, ImageReference& destination)
{
    if (source.format != destination.format)
    {
        LogReport(kLogModeError, 0, "Bilinear floating-point blitter is not supported for different pixel formats");
        return;
    }
    SpanFunction scaler = kBilinearFloat[FloatIndex(source.format)];
    uint32_t xStart, xStep, yStart, yStep;
    ComputeScaleSteps(source.width, destination.width, kBlitModeBilinear, &xStart, &xStep);
    ComputeScaleSteps(source.height, destination.height, kBlitModeBilinear, &yStart, &yStep);
    uint32_t y = yStart;
    for (int32_t j = 0; j < destination.height; ++j, y += yStep)
    {
        const int32_t hi = static_cast<int32_t>(y >> 16);
        // The last row has none below it and is blended with itself: with height 4, y = 0x38000
        // gives hi 3 and next 3.
        const int32_t next = hi + 1 < source.height ? hi + 1 : hi;
        BlitSpan span = {};
        span.dst = destination.GetRowPtr(j);
        span.src = source.GetRowPtr(hi);
        span.src2 = source.GetRowPtr(next);
        span.count = destination.width;
        span.xStart = xStart;
        span.xStep = xStep;
        span.yFractionFloat = static_cast<float>(y & 0xFFFF) * (1.0f / 65536.0f);
        scaler(span);
    }
}
} // namespace

// At least one of the two formats must be float or half, since the last branch looks the
// destination up in the float tables.
void BlitFloatImage(const ImageReference& source, ImageReference& destination, int32_t mode)
{
    const bool sizesDiffer = source.width != destination.width || source.height != destination.height;
    // Point mode also ends in the bilinear scaler. In other modes a size difference is not scaled,
    // and the images go to ConvertImageRows as they are.
    const bool scale = sizesDiffer && (mode == kBlitModePoint || mode == kBlitModeBilinear);
    const bool sourceFloat = IsFloatOrHalfFormat(source.format);
    const bool destinationFloat = IsFloatOrHalfFormat(destination.format);
    if (sourceFloat && destinationFloat)
    {
        if (scale)
            BlitBilinearFloat(source, destination);
        else
        {
            ConverterChain chain;
            // For equal formats this is the null diagonal entry, so the chain reaches
            // ConvertImageRows without a converter.
            chain.first = kFloatConverters[FloatIndex(source.format)][FloatIndex(destination.format)];
            RunChain(source, destination, chain);
        }
        return;
    }
    // The integer side must be in the converter matrix; otherwise the destination stays as it is.
    if (sourceFloat)
    {
        ConverterChain chain = FloatToIntegerChain(source.format, destination.format);
        if (!chain.IsValid())
            return;
        if (!scale)
        {
            RunChain(source, destination, chain);
            return;
        }
        // Has the destination's size in the source's format, as BlitBilinearFloat requires.
        // Scaling first lets 3.0 and 0.0 blend to 1.5 before the bytes cap them at 1.
        Image scaled(destination.width, destination.height, source.format);
        BlitBilinearFloat(source, scaled);
        RunChain(scaled, destination, chain);
        return;
    }
    ConverterChain chain = IntegerToFloatChain(source.format, destination.format);
    if (!chain.IsValid())
        return;
    if (!scale)
    {
        RunChain(source, destination, chain);
        return;
    }
    // Has the source's size in the destination's format: the integers become floats first, and the
    // scaler then writes straight into destination.
    Image converted(source.width, source.height, destination.format);
    RunChain(source, converted, chain);
    BlitBilinearFloat(converted, destination);
}
