/*
 * Keeps colour keys and alpha keys as two separate lists in shared slots, samples them at four
 * times per call and bakes them into a small table. The setters quantise times to 16 bits, sort,
 * and finish with the matching Validate call, which leaves at least two keys for the evaluators.
 * Evaluation scales a time to the key range, finds the keys around it in each list, and blends or
 * holds. Bake merges the times of both lists, drops repeats, sorts, and runs the same evaluator
 * over the result in groups of four.
 */
#include "Runtime/Core/Math/Gradient.h"

#include <algorithm>
#include <utility>

namespace
{
const float kInverse65535 = 1.5259022e-5f;

uint16_t ToKeyTime(float t)
{
    // Rounds to the nearest step: 0.5 gives 32767.5 + 0.5 = 32768.
    const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return static_cast<uint16_t>(clamped * 65535.0f + 0.5f);
}

// Adjacent swaps keep equal times in their input order.
template <typename Swap>
void GnomeSort(const uint16_t* times, int count, Swap swap)
{
    int i = 1;
    while (i < count)
    {
        if (i > 0 && times[i] < times[i - 1])
        {
            // swap must exchange the times as well as the data they belong to; the loop compares
            // the times again afterwards and would not end if they stayed as they were.
            swap(i - 1, i);
            --i;
        }
        else
            ++i;
    }
}

void GnomeSort(float* values, int count)
{
    int i = 1;
    while (i < count)
    {
        if (i > 0 && values[i] < values[i - 1])
        {
            std::swap(values[i - 1], values[i]);
            --i;
        }
        else
            ++i;
    }
}

// The scaled time clamped to the group's first and last key.
float ClampToKeys(float t, const uint16_t* times, int count)
{
    const float scaled = t * 65535.0f;
    const float first = times[0];
    const float last = times[count - 1];
    return scaled < first ? first : (scaled > last ? last : scaled);
}

// Index j >= 1 of the key that ends the segment holding t.
int SegmentEnd(float t, const uint16_t* times, int count)
{
    int j = 1;
    // The comparison is strict, so a time exactly on an inner key ends its segment there: with
    // keys 0, 16384, 65535 and t = 16384 the answer is 1 and the blend fraction is 1.
    while (j < count - 1 && static_cast<float>(times[j]) < t)
        ++j;
    return j;
}

float BlendFraction(float t, const uint16_t* times, int j)
{
    // Two keys at the same time would divide zero by zero; the lower bound makes the fraction 0
    // there.
    const float span = std::max(static_cast<float>(times[j]) - static_cast<float>(times[j - 1]), 1e-6f);
    return std::min((t - static_cast<float>(times[j - 1])) / span, 1.0f);
}

int FirstKeyAtOrAfter(float t, const uint16_t* times, int count)
{
    // A key's colour holds for the span before it: with keys 0, 32768, 65535 a time of 0.25 scales
    // to 16383.75 and selects index 1. A NaN fails the comparisons and gets the last key.
    for (int i = 0; i < count; ++i)
        if (static_cast<float>(times[i]) >= t)
            return i;
    return count - 1;
}
} // namespace

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = m_Keys[1] = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    m_ColorTimes[1] = m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
    m_Mode = 0;
}

void Gradient::SetColorKeys(const ColorKey* keys, int count)
{
    // A count of zero or less copies nothing; ValidateColorKeys then spreads the colour already in
    // slot 0 over the whole range.
    const int n = std::clamp(count, 0, static_cast<int>(kMaxKeys));
    for (int i = 0; i < n; ++i)
    {
        // Alpha is left alone, since the slot's a belongs to the alpha key with the same index.
        m_Keys[i].r = keys[i].colour.r;
        m_Keys[i].g = keys[i].colour.g;
        m_Keys[i].b = keys[i].colour.b;
        m_ColorTimes[i] = ToKeyTime(keys[i].time);
    }
    m_NumColorKeys = static_cast<uint8_t>(n);
    GnomeSort(m_ColorTimes, n,
              [this](int a, int b)
              {
                  std::swap(m_Keys[a].r, m_Keys[b].r);
                  std::swap(m_Keys[a].g, m_Keys[b].g);
                  std::swap(m_Keys[a].b, m_Keys[b].b);
                  std::swap(m_ColorTimes[a], m_ColorTimes[b]);
              });
    ValidateColorKeys();
}

void Gradient::SetAlphaKeys(const AlphaKey* keys, int count)
{
    const int n = std::clamp(count, 0, static_cast<int>(kMaxKeys));
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = keys[i].alpha;
        m_AlphaTimes[i] = ToKeyTime(keys[i].time);
    }
    m_NumAlphaKeys = static_cast<uint8_t>(n);
    GnomeSort(m_AlphaTimes, n,
              [this](int a, int b)
              {
                  std::swap(m_Keys[a].a, m_Keys[b].a);
                  std::swap(m_AlphaTimes[a], m_AlphaTimes[b]);
              });
    ValidateAlphaKeys();
}

void Gradient::ValidateColorKeys()
{
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumColorKeys < 2)
    {
        // A single key loses its own time: one at 0.3 becomes a constant from 0 to 1.
        m_NumColorKeys = 2;
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
}

void Gradient::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
}

void GradientEvaluateBlend4(const Gradient& g, const float times[4], ColorRGBAx4& out)
{
    const int colorCount = g.GetColorKeyCount();
    const int alphaCount = g.GetAlphaKeyCount();
    for (int k = 0; k < 4; ++k)
    {
        out.r[k] = out.g[k] = out.b[k] = out.a[k] = 1.0f;
        if (colorCount >= 2)
        {
            const float t = ClampToKeys(times[k], g.m_ColorTimes, colorCount);
            const int j = SegmentEnd(t, g.m_ColorTimes, colorCount);
            const float f = BlendFraction(t, g.m_ColorTimes, j);
            const ColorRGBA& a = g.m_Keys[j - 1];
            const ColorRGBA& b = g.m_Keys[j];
            out.r[k] = a.r + (b.r - a.r) * f;
            out.g[k] = a.g + (b.g - a.g) * f;
            out.b[k] = a.b + (b.b - a.b) * f;
        }
        if (alphaCount >= 2)
        {
            const float t = ClampToKeys(times[k], g.m_AlphaTimes, alphaCount);
            const int j = SegmentEnd(t, g.m_AlphaTimes, alphaCount);
            const float f = BlendFraction(t, g.m_AlphaTimes, j);
            out.a[k] = g.m_Keys[j - 1].a + (g.m_Keys[j].a - g.m_Keys[j - 1].a) * f;
        }
    }
}

void GradientEvaluateFixed4(const Gradient& g, const float times[4], ColorRGBAx4& out)
{
    const int colorCount = g.GetColorKeyCount();
    const int alphaCount = g.GetAlphaKeyCount();
    for (int k = 0; k < 4; ++k)
    {
        out.r[k] = out.g[k] = out.b[k] = out.a[k] = 1.0f;
        if (colorCount >= 2)
        {
            const ColorRGBA& key = g.m_Keys[FirstKeyAtOrAfter(
                ClampToKeys(times[k], g.m_ColorTimes, colorCount), g.m_ColorTimes, colorCount)];
            out.r[k] = key.r;
            out.g[k] = key.g;
            out.b[k] = key.b;
        }
        if (alphaCount >= 2)
            out.a[k] = g.m_Keys[FirstKeyAtOrAfter(ClampToKeys(times[k], g.m_AlphaTimes, alphaCount),
                                                  g.m_AlphaTimes, alphaCount)]
                           .a;
    }
}

void Gradient::EvaluateColor32x4(const Gradient& gradient, const float times[4], ColorRGBA8 out[4])
{
    ColorRGBAx4 colours;
    if (gradient.m_Mode == 0)
        GradientEvaluateBlend4(gradient, times, colours);
    else
        GradientEvaluateFixed4(gradient, times, colours);
    for (int k = 0; k < 4; ++k)
        out[k] = ColorRGBA8(NormalizedFloatToByte(colours.r[k]), NormalizedFloatToByte(colours.g[k]),
                            NormalizedFloatToByte(colours.b[k]), NormalizedFloatToByte(colours.a[k]));
}

ColorRGBA8 Gradient::EvaluateColor32(float time) const
{
    const float times[4] = {time, time, time, time};
    ColorRGBA8 out[4];
    EvaluateColor32x4(*this, times, out);
    return out[0];
}

void Gradient::Bake(const Gradient& gradient, GradientBakedTable& table)
{
    // Room for eight colour and eight alpha times, the most that the count getters report even for
    // loaded data.
    float times[16];
    int count = 0;
    for (int i = 0; i < gradient.GetColorKeyCount(); ++i)
        times[count++] = static_cast<float>(gradient.m_ColorTimes[i]) * kInverse65535;
    for (int i = 0; i < gradient.GetAlphaKeyCount(); ++i)
        times[count++] = static_cast<float>(gradient.m_AlphaTimes[i]) / 65535.0f;

    for (int i = 0; i < count; ++i)
    {
        int j = i + 1;
        while (j < count)
        {
            // The last time fills the gap, so j stays put to test the value moved in. This breaks
            // the order, which the sort below restores.
            if (times[j] == times[i])
                times[j] = times[--count];
            else
                ++j;
        }
    }

    // A held key also covers the times just before it, so one step earlier still reads its colour
    // unless another key lies within that step.
    if (gradient.m_Mode == 1)
        for (int i = 0; i < count; ++i)
            times[i] -= kInverse65535;

    GnomeSort(times, count);

    // The table ends at 1.0. With 16 distinct times there is no room to append, so the largest is
    // replaced.
    if (count <= 15)
        times[count++] = 1.0f;
    else
        times[count - 1] = 1.0f;
    // Rounds up to whole groups of four for EvaluateColor32x4: 5 becomes 8, and 16 stays 16.
    const int padded = (count + 3) & ~3;
    for (int i = count; i < padded; ++i)
        times[i] = 1.0f;

    for (int i = 0; i < 16; ++i)
        table.times[i] = i < padded ? times[i] : 1.0f;
    for (int group = 0; group < padded; group += 4)
        EvaluateColor32x4(gradient, table.times + group, table.colours + group);
    for (int k = 1; k < padded; ++k)
        table.inverseSegmentLengths[k] = 1.0f / (table.times[k] - table.times[k - 1]);
    // Counts the closing 1.0 but not the padding.
    table.count = count;
}
