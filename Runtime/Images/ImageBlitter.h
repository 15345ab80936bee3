#pragma once

#include "Runtime/Images/ImageReference.h"

#include <cstdint>

// The span engine of the CPU blitter: per-format descriptors, span converters and scalers, and the
// chains that join two converters through ARGB32.

struct PixelChannel
{
    int32_t bits;
    int32_t shift;
    uint32_t mask;
};

enum PixelChannelIndex
{
    kChannelL = 0,
    kChannelA = 1,
    kChannelR = 2,
    kChannelG = 3,
    kChannelB = 4,
};

struct PixelFormatDescriptor
{
    uint8_t isInteger;
    uint8_t isFloat;
    uint8_t isHalf;
    int32_t bytesPerPixel;
    // L, A, R, G, B. Integer formats: bits, lowest bit and mask within the little-endian pixel word;
    // float and half formats: {1, component index, 1 << index}.
    PixelChannel channels[5];
};

// Formats without an entry (the compressed ones among them) read as RGBA32.
const PixelFormatDescriptor& GetPixelFormatDescriptor(TextureFormat format);
bool IsFloatOrHalfFormat(TextureFormat format);

// What every span function receives. xStart and xStep are 16.16 source columns; yFraction is the low 16
// bits of the source row position for integer scalers, yFractionFloat the same in [0, 1) for float ones.
struct BlitSpan
{
    uint8_t* dst;
    const uint8_t* src;
    const uint8_t* src2;
    int64_t count;
    uint32_t xStart;
    uint32_t xStep;
    uint32_t yFraction;
    float yFractionFloat;
};

typedef void (*SpanFunction)(const BlitSpan& span);

enum BlitFunctionKind
{
    kBlitFunctionConvert = 0,
    kBlitFunctionPoint = 1,
    kBlitFunctionBilinear = 2,
};

// Convert: the direct converter of the matrix, or null. Point: the scaler for the source's pixel size.
// Bilinear: the source format's scaler, or null. The destination is read only for Convert.
SpanFunction GetBlitFunction(TextureFormat source, TextureFormat destination, int32_t kind);

// One converter, or two through an ARGB32 line. Invalid (first null) when a format has no converter.
struct ConverterChain
{
    bool twoStage = false;
    SpanFunction first = nullptr;
    SpanFunction second = nullptr;
    uint8_t* lineBuffer = nullptr;
    int32_t lineCapacity = 0;
    int32_t intermediateBytesPerPixel = 4;

    bool IsValid() const { return first != nullptr; }
    void ReserveLine(int32_t count);
    void FreeLine();
};

ConverterChain MakeConverterChain(TextureFormat source, TextureFormat destination);
void RunConverterChain(ConverterChain& chain, const BlitSpan& span);
// The top-left overlap, row by row.
void ConvertImageRows(const ImageReference& source, ImageReference& destination, ConverterChain& chain);

// 16.16 start and step of a point (mode 1) or bilinear (mode 2) scale from s to d pixels.
void ComputeScaleSteps(int32_t s, int32_t d, int32_t mode, uint32_t* start, uint32_t* step);

struct RectInt32
{
    int32_t x, y, width, height;
};
RectInt32 IntersectRectInt(const RectInt32& a, const RectInt32& b);

// Pastes source with its top-left pixel at (x, y) of destination, clipped, converting the format.
void BlitImageAt(const ImageReference& source, ImageReference& destination, int32_t x, int32_t y);
void FlipImageY(ImageReference& image);

// The float and half branch: called by BlitImage when either format stores floats or halves.
void BlitFloatImage(const ImageReference& source, ImageReference& destination, int32_t mode);
