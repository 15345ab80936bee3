/*
 * Holds a particle colour setting whose two gradients are heap objects made on demand, and samples
 * it for four particles at a time into 8-bit colours. SetMode creates the gradients its mode
 * samples; baking and evaluation dereference them without a test, so they must exist before either
 * runs. Where two colours or gradients are mixed, both sides are turned into bytes first and the
 * random number then weights them. The variant selector reads the key modes of the gradients, so
 * that a caller can pick the matching template instance.
 */
#include "Runtime/Particles/Curves/MinMaxGradient.h"

#include "Runtime/Core/Memory/MemoryManager.h"

MinMaxGradient::MinMaxGradient()
    : minColor(1.0f, 1.0f, 1.0f, 1.0f), maxColor(1.0f, 1.0f, 1.0f, 1.0f), m_MinGradient(nullptr),
      m_MaxGradient(nullptr), m_MinMaxState(kMinMaxGradientColor)
{
}

// Delegating to the default constructor sets both pointers to null first; CopyFrom goes through
// Ensure, which tests them.
MinMaxGradient::MinMaxGradient(const MinMaxGradient& other) : MinMaxGradient()
{
    CopyFrom(other);
}

MinMaxGradient& MinMaxGradient::operator=(const MinMaxGradient& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

MinMaxGradient::~MinMaxGradient()
{
    PLIMO_DELETE(m_MinGradient, kMemParticles);
    PLIMO_DELETE(m_MaxGradient, kMemParticles);
}

// Gradients are copied by value into objects this one owns, so the two settings never share one. A
// gradient that other lacks is kept here as it was, not deleted.
void MinMaxGradient::CopyFrom(const MinMaxGradient& other)
{
    minColor = other.minColor;
    maxColor = other.maxColor;
    m_MinMaxState = other.m_MinMaxState;
    if (other.m_MinGradient != nullptr)
        GetMinGradient() = *other.m_MinGradient;
    if (other.m_MaxGradient != nullptr)
        GetMaxGradient() = *other.m_MaxGradient;
}

// Takes the pointer by reference so that the new object lands in the member itself; later calls
// return that same object.
Gradient& MinMaxGradient::Ensure(Gradient*& gradient)
{
    if (gradient == nullptr)
        gradient = PLIMO_NEW(Gradient, kMemParticles)();
    return *gradient;
}

// Gradients the new mode does not use are kept, so switching back finds their keys again.
void MinMaxGradient::SetMode(int mode)
{
    m_MinMaxState = static_cast<uint16_t>(mode);
    if (mode == kMinMaxGradientGradient || mode == kMinMaxGradientTwoGradients ||
        mode == kMinMaxGradientRandomColor)
        GetMaxGradient();
    if (mode == kMinMaxGradientTwoGradients)
        GetMinGradient();
}

void MinMaxGradient::ResetToWhite(int mode)
{
    minColor = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    maxColor = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    // Existing gradients are overwritten in place, so references handed out earlier stay valid.
    if (m_MinGradient != nullptr)
        *m_MinGradient = Gradient();
    if (m_MaxGradient != nullptr)
        *m_MaxGradient = Gradient();
    SetMode(mode);
}

void MinMaxGradient::ReadMode(uint16_t stored)
{
    // This test relies on the random colour mode having the highest number; a mode added after it
    // must be named here instead.
    if (stored > kMinMaxGradientRandomColor)
    {
        // Damaged data: a mode that never created the gradients it would read.
        LogReport(kLogModeError, 0,
                  "MinMaxGradient: minMaxState %u is no gradient mode; it is read as 0 (colour).",
                  static_cast<unsigned>(stored));
        stored = kMinMaxGradientColor;
    }
    m_MinMaxState = stored;
}

// Tables the mode does not use are left untouched: with a gradient mode only out[0] is written,
// with plain colours neither.
void MinMaxGradient::BuildOptimizedGradients(GradientBakedTable out[2]) const
{
    if (m_MinMaxState == kMinMaxGradientGradient || m_MinMaxState == kMinMaxGradientRandomColor ||
        m_MinMaxState == kMinMaxGradientTwoGradients)
        Gradient::Bake(*m_MaxGradient, out[0]);
    if (m_MinMaxState == kMinMaxGradientTwoGradients)
        Gradient::Bake(*m_MinGradient, out[1]);
}

// A gradient that is missing or not used by the mode reports false, which selects blended
// sampling.
MinMaxGradientVariant SelectMinMaxGradientVariant(const MinMaxGradient& gradient)
{
    const uint16_t mode = gradient.GetMode();
    const Gradient* lo = gradient.GetMinGradientIfAny();
    const Gradient* hi = gradient.GetMaxGradientIfAny();
    MinMaxGradientVariant variant;
    variant.minFixed = mode == kMinMaxGradientTwoGradients && lo != nullptr && lo->m_Mode != 0;
    variant.maxFixed = (mode == kMinMaxGradientGradient || mode == kMinMaxGradientTwoGradients ||
                        mode == kMinMaxGradientRandomColor) &&
                       hi != nullptr && hi->m_Mode != 0;
    return variant;
}

ColorRGBA8 LerpColorRGBA8(ColorRGBA8 a, ColorRGBA8 b, float r)
{
    // The weight ends at 255 while the shift divides by 256: from 0 to 255, r = 1 gives (255 * 255
    // + 128) >> 8 = 254. With r = 0 the result is exactly a.
    const int w = static_cast<int>(r * 255.0f);
    // An arithmetic shift is the floor division the rounding relies on for negative differences.
    const auto channel = [w](uint8_t x, uint8_t y)
    { return static_cast<uint8_t>(x + (((static_cast<int>(y) - static_cast<int>(x)) * w + 128) >> 8)); };
    return ColorRGBA8(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

namespace
{
template <bool kFixed>
void Sample4(const Gradient& gradient, const float times[4], ColorRGBA8 out[4])
{
    ColorRGBAx4 colours;
    if (kFixed)
        GradientEvaluateFixed4(gradient, times, colours);
    else
        GradientEvaluateBlend4(gradient, times, colours);
    for (int k = 0; k < 4; ++k)
        out[k] = ColorRGBA8(NormalizedFloatToByte(colours.r[k]), NormalizedFloatToByte(colours.g[k]),
                            NormalizedFloatToByte(colours.b[k]), NormalizedFloatToByte(colours.a[k]));
}

ColorRGBA8 ToColor8(const ColorRGBA& c)
{
    ColorRGBA8 out;
    ColorRGBAToColorRGBA8(out, c);
    return out;
}
} // namespace

template <bool kMinFixed, bool kMaxFixed>
void EvaluateMinMaxGradient4(const MinMaxGradient& gradient, const float times[4], const float randoms[4],
                             ColorRGBA8 out[4])
{
    switch (gradient.GetMode())
    {
    case kMinMaxGradientGradient:
        Sample4<kMaxFixed>(*gradient.GetMaxGradientIfAny(), times, out);
        return;
    case kMinMaxGradientTwoColors:
    {
        const ColorRGBA8 lo = ToColor8(gradient.minColor), hi = ToColor8(gradient.maxColor);
        for (int k = 0; k < 4; ++k)
            out[k] = LerpColorRGBA8(lo, hi, randoms[k]);
        return;
    }
    case kMinMaxGradientTwoGradients:
    {
        // Only the min side needs a buffer: out first receives the max samples, and the loop reads
        // each one before overwriting it with the mix.
        ColorRGBA8 lo[4];
        Sample4<kMinFixed>(*gradient.GetMinGradientIfAny(), times, lo);
        Sample4<kMaxFixed>(*gradient.GetMaxGradientIfAny(), times, out);
        for (int k = 0; k < 4; ++k)
            out[k] = LerpColorRGBA8(lo[k], out[k], randoms[k]);
        return;
    }
    case kMinMaxGradientRandomColor:
        // The random numbers take the place of the times here, so a particle's age has no
        // influence on its colour.
        Gradient::EvaluateColor32x4(*gradient.GetMaxGradientIfAny(), randoms, out);
        return;
    // The plain colour mode ends up here and uses maxColor alone.
    default:
    {
        const ColorRGBA8 c = ToColor8(gradient.maxColor);
        for (int k = 0; k < 4; ++k)
            out[k] = c;
        return;
    }
    }
}

// The template's body is in this source file and the header only declares it, so each flag
// combination has to be instantiated here for callers elsewhere to link.
template void EvaluateMinMaxGradient4<false, false>(const MinMaxGradient&, const float*, const float*,
                                                    ColorRGBA8*);
template void EvaluateMinMaxGradient4<false, true>(const MinMaxGradient&, const float*, const float*,
                                                   ColorRGBA8*);
template void EvaluateMinMaxGradient4<true, false>(const MinMaxGradient&, const float*, const float*,
                                                   ColorRGBA8*);
template void EvaluateMinMaxGradient4<true, true>(const MinMaxGradient&, const float*, const float*,
                                                  ColorRGBA8*);
