#pragma once

#include "Runtime/Core/Math/Color.h"

#include <cstdint>

// Four colours as four reds, four greens, four blues and four alphas.
struct ColorRGBAx4
{
    float r[4];
    float g[4];
    float b[4];
    float a[4];
};

// Colour at a time in [0, 1] as the particle modules sample it.
struct GradientBakedTable
{
    ColorRGBA8 colours[16];
    // Ascending; entries after the meaningful ones are 1.0.
    float times[16];
    // Entry k (k >= 1) is 1 / (times[k] - times[k - 1]); entry 0 is not written.
    float inverseSegmentLengths[16];
    int32_t count;
};

class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    struct ColorKey
    {
        ColorRGBA colour;
        float time;
    };
    struct AlphaKey
    {
        float alpha;
        float time;
    };

    // White and opaque: two keys at times 0 and 1 for both colour and alpha.
    Gradient();

    // At most eight keys are taken; times are clamped to [0, 1] and sorted; one key is doubled.
    void SetColorKeys(const ColorKey* keys, int count);
    void SetAlphaKeys(const AlphaKey* keys, int count);
    // After loading: at least two and at most eight keys in use.
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    // Key counts as used by the evaluators: loaded data may hold any byte, so at most kMaxKeys.
    int GetColorKeyCount() const { return m_NumColorKeys < kMaxKeys ? m_NumColorKeys : kMaxKeys; }
    int GetAlphaKeyCount() const { return m_NumAlphaKeys < kMaxKeys ? m_NumAlphaKeys : kMaxKeys; }

    static void EvaluateColor32x4(const Gradient& gradient, const float times[4], ColorRGBA8 out[4]);
    // One time, by the gradient's own mode.
    ColorRGBA8 EvaluateColor32(float time) const;
    static void Bake(const Gradient& gradient, GradientBakedTable& table);

    // r, g, b of colour key i and a of alpha key i share slot i.
    ColorRGBA m_Keys[kMaxKeys];
    // Times scaled so that 65535 is 1.0.
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
    // 0 blend, otherwise each key is held.
    int32_t m_Mode;
};

// Both scale the four times by 65535 and clamp them to the first and last key of each channel group;
// channels stay 1.0 when their group has fewer than two keys.
void GradientEvaluateBlend4(const Gradient& gradient, const float times[4], ColorRGBAx4& out);
void GradientEvaluateFixed4(const Gradient& gradient, const float times[4], ColorRGBAx4& out);
