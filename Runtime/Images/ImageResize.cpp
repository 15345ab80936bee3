/*
 * Resamples one image onto another of the same format. ResizeImageHighQuality checks both views
 * and looks up the channel layout, then sends HDR formats with at least one shrinking side to the
 * local two-pass resampler and the other accepted images to stb_image_resize. The local path
 * builds a weight table per axis, filters rows into a temporary float buffer, then filters that
 * buffer's columns into the destination.
 */
#include "Runtime/Images/ImageResize.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <stb/stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
struct ResampleLayout
{
    int channels;
    int alphaChannel;
    stbir_datatype type;
};

bool GetResampleLayout(TextureFormat format, ResampleLayout* layout)
{
    switch (format)
    {
    case kTexFormatAlpha8: *layout = {1, 0, STBIR_TYPE_UINT8}; return true;
    case kTexFormatRGB24:
    case kTexFormatBGR24: *layout = {3, STBIR_ALPHA_CHANNEL_NONE, STBIR_TYPE_UINT8}; return true;
    case kTexFormatRGBA32:
    case kTexFormatBGRA32: *layout = {4, 3, STBIR_TYPE_UINT8}; return true;
    case kTexFormatARGB32: *layout = {4, 0, STBIR_TYPE_UINT8}; return true;
    case kTexFormatRGBFloat: *layout = {3, STBIR_ALPHA_CHANNEL_NONE, STBIR_TYPE_FLOAT}; return true;
    case kTexFormatARGBFloat: *layout = {4, 0, STBIR_TYPE_FLOAT}; return true;
    case kTexFormatRGBAFloat: *layout = {4, 3, STBIR_TYPE_FLOAT}; return true;
    default: return false;
    }
}

// The cubic dips below zero between 8/7 and 2, to about -0.036 at 10/7; HDRShrinkKernel lifts that
// dip away.
float MitchellNetravali(float x)
{
    x = std::fabs(x);
    if (x < 1.0f)
        return (21.0f * x * x * x - 36.0f * x * x + 16.0f) / 18.0f;
    if (x < 2.0f)
        return (-7.0f * x * x * x + 36.0f * x * x - 60.0f * x + 32.0f) / 18.0f;
    return 0.0f;
}

// The library's cubic B-spline, for the sides that do not shrink.
float CubicBSpline(float x)
{
    // The weight is 4/6 at distance 0 and 1/6 at distance 1, so a side that keeps its size is
    // still smoothed slightly.
    x = std::fabs(x);
    if (x < 1.0f)
        return (4.0f + x * x * (3.0f * x - 6.0f)) / 6.0f;
    if (x < 2.0f)
        return (8.0f + x * (-12.0f + x * (6.0f - x))) / 6.0f;
    return 0.0f;
}

// Weights of one axis: for each output sample the first input index and its kernel taps, normalised.
struct AxisWeights
{
    int taps = 0;
    int* first = nullptr;
    float* weights = nullptr;

    // Both sizes must be positive. Going from 4 to 2 samples, scale is 0.5, support 4 and taps 9;
    // output 0 has its centre at 0.5 and covers inputs -3 to 5. Indices outside the image are kept
    // here and clamped by ResampleHDR.
    AxisWeights(int inSize, int outSize)
    {
        const bool shrink = outSize < inSize;
        const float scale = static_cast<float>(outSize) / static_cast<float>(inSize);
        // Shrinking stretches the kernel's radius of 2 over more input samples; with a fixed
        // radius, strong reductions would skip inputs.
        const float support = shrink ? 2.0f / scale : 2.0f;
        taps = static_cast<int>(std::ceil(support)) * 2 + 1;
        first = static_cast<int*>(AllocateWithLabel(sizeof(int) * outSize, alignof(int), kMemTempAlloc));
        weights = static_cast<float*>(
            AllocateWithLabel(sizeof(float) * static_cast<size_t>(outSize) * taps, alignof(float), kMemTempAlloc));
        for (int i = 0; i < outSize; ++i)
        {
            const float center = (static_cast<float>(i) + 0.5f) / scale - 0.5f;
            const int start = static_cast<int>(std::floor(center - support)) + 1;
            first[i] = start;
            float* w = weights + static_cast<size_t>(i) * taps;
            float total = 0.0f;
            for (int t = 0; t < taps; ++t)
            {
                const float distance = static_cast<float>(start + t) - center;
                w[t] = shrink ? HDRShrinkKernel(distance * scale) : CubicBSpline(distance);
                total += w[t];
            }
            // Dividing by the sum keeps a flat area at its value, as the sampled kernel need not
            // add up to exactly 1.
            for (int t = 0; t < taps; ++t)
                w[t] = total > 0.0f ? w[t] / total : 0.0f;
        }
    }
    ~AxisWeights()
    {
        FreeWithLabel(first, kMemTempAlloc);
        FreeWithLabel(weights, kMemTempAlloc);
    }
    AxisWeights(const AxisWeights&) = delete;
    AxisWeights& operator=(const AxisWeights&) = delete;
};

const float* FloatRow(const ImageReference& image, int y)
{
    return reinterpret_cast<const float*>(image.GetRowPtr(y));
}

// The separable resampler of float images with the HDR shrink kernel; edges clamped.
void ResampleHDR(const ImageReference& source, ImageReference& destination, int channels)
{
    const AxisWeights horizontal(source.width, destination.width);
    const AxisWeights vertical(source.height, destination.height);
    const size_t rowFloats = static_cast<size_t>(destination.width) * channels;
    // Holds one row per source row, already at the destination width. The vertical pass reads
    // several of these rows for each output row, so the horizontal pass has to finish first.
    float* columns = static_cast<float*>(
        AllocateWithLabel(sizeof(float) * rowFloats * source.height, alignof(float), kMemTempAlloc));
    for (int y = 0; y < source.height; ++y)
    {
        const float* in = FloatRow(source, y);
        float* out = columns + rowFloats * y;
        for (int x = 0; x < destination.width; ++x)
        {
            const float* w = horizontal.weights + static_cast<size_t>(x) * horizontal.taps;
            for (int c = 0; c < channels; ++c)
            {
                float sum = 0.0f;
                for (int t = 0; t < horizontal.taps; ++t)
                {
                    const int sx = std::clamp(horizontal.first[x] + t, 0, source.width - 1);
                    sum += w[t] * in[sx * channels + c];
                }
                out[x * channels + c] = sum;
            }
        }
    }
    for (int y = 0; y < destination.height; ++y)
    {
        float* out = reinterpret_cast<float*>(destination.GetRowPtr(y));
        const float* w = vertical.weights + static_cast<size_t>(y) * vertical.taps;
        for (size_t i = 0; i < rowFloats; ++i)
        {
            float sum = 0.0f;
            for (int t = 0; t < vertical.taps; ++t)
            {
                const int sy = std::clamp(vertical.first[y] + t, 0, source.height - 1);
                sum += w[t] * columns[rowFloats * sy + i];
            }
            out[i] = sum;
        }
    }
    FreeWithLabel(columns, kMemTempAlloc);
}
} // namespace

float HDRShrinkKernel(float x)
{
    // Just below 2 the raised kernel is still about 2/35, so it has to be cut off here rather than
    // fading to zero.
    if (std::fabs(x) >= 2.0f)
        return 0.0f;
    // The lift adds 4 x 2/27 to an area of 1, giving 35/27, which the factor 27/35 undoes. With no
    // negative weight, a filtered value stays within the range of its inputs, apart from float
    // rounding.
    return (MitchellNetravali(x) + 2.0f / 27.0f) * 27.0f / 35.0f;
}

void ResizeImageHighQuality(const ImageReference& source, ImageReference& destination)
{
    ResampleLayout layout;
    if (!source.IsValidImage() || !destination.IsValidImage() || source.format != destination.format ||
        !GetResampleLayout(source.format, &layout))
        return;
    const bool shrinkX = destination.width < source.width;
    const bool shrinkY = destination.height < source.height;
    // ResampleHDR reads its rows as floats, so among the accepted formats only the float ones may
    // take this branch. A side that grows while the other shrinks still gets the B-spline through
    // its own AxisWeights.
    if (IsHDRTextureFormat(source.format) && (shrinkX || shrinkY))
    {
        ResampleHDR(source, destination, layout.channels);
        return;
    }
    // The premultiplied flag stops the library from weighting colours by alpha, and the linear
    // colour space keeps it from converting the stored values.
    stbir_resize(source.data, source.width, source.height, source.rowBytes, destination.data, destination.width,
                 destination.height, destination.rowBytes, layout.type, layout.channels, layout.alphaChannel,
                 STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                 shrinkX ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE,
                 shrinkY ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE, STBIR_COLORSPACE_LINEAR, nullptr);
}
