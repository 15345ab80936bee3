#pragma once

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

enum MinMaxGradientMode : uint16_t
{
    kMinMaxGradientColor = 0,
    kMinMaxGradientGradient = 1,
    kMinMaxGradientTwoColors = 2,
    kMinMaxGradientTwoGradients = 3,
    kMinMaxGradientRandomColor = 4,
};

// An animatable particle colour: a colour, a gradient over normalised age, a random choice between two
// colours or two gradients, or a gradient sampled at a random time.
class MinMaxGradient
{
public:
    DECLARE_SERIALIZE_TYPE("MinMaxGradient")

    // Opaque white.
    MinMaxGradient();
    MinMaxGradient(const MinMaxGradient& other);
    MinMaxGradient& operator=(const MinMaxGradient& other);
    ~MinMaxGradient();

    // Creates the gradients the mode uses.
    void SetMode(int mode);
    // Both colours opaque white, every existing gradient the default one, then SetMode.
    void ResetToWhite(int mode);
    uint16_t GetMode() const { return m_MinMaxState; }

    Gradient& GetMaxGradient() { return Ensure(m_MaxGradient); }
    Gradient& GetMinGradient() { return Ensure(m_MinGradient); }
    const Gradient* GetMaxGradientIfAny() const { return m_MaxGradient; }
    const Gradient* GetMinGradientIfAny() const { return m_MinGradient; }

    // The baked tables of the gradients in use: max into out[0], min (two-gradients mode) into out[1].
    void BuildOptimizedGradients(GradientBakedTable out[2]) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    ColorRGBA minColor;
    ColorRGBA maxColor;

private:
    static Gradient& Ensure(Gradient*& gradient);
    void CopyFrom(const MinMaxGradient& other);
    void ReadMode(uint16_t stored);

    Gradient* m_MinGradient;
    Gradient* m_MaxGradient;
    uint16_t m_MinMaxState;
};

// Four particles' colours. kMinFixed / kMaxFixed: whether the min / max gradient is sampled with held keys;
// SelectMinMaxGradientVariant gives them for a value.
template <bool kMinFixed, bool kMaxFixed>
void EvaluateMinMaxGradient4(const MinMaxGradient& gradient, const float times[4], const float randoms[4],
                             ColorRGBA8 out[4]);

struct MinMaxGradientVariant
{
    bool minFixed;
    bool maxFixed;
};
MinMaxGradientVariant SelectMinMaxGradientVariant(const MinMaxGradient& gradient);

// a + floor(((b - a) w + 128) / 256) per channel, w = trunc(255 r).
ColorRGBA8 LerpColorRGBA8(ColorRGBA8 a, ColorRGBA8 b, float r);

template <class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    if (transfer.IsRemapPPtrTransfer())
        return;
    uint16_t mode = m_MinMaxState;
    transfer.Transfer(mode, "minMaxState");
    transfer.Align();
    if (transfer.IsReading())
        ReadMode(mode);
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // Older data stored 8-bit colours.
        ColorRGBA8 minColor8(255, 255, 255, 255), maxColor8(255, 255, 255, 255);
        transfer.Transfer(minColor8, "minColor");
        transfer.Transfer(maxColor8, "maxColor");
        const auto toFloat = [](ColorRGBA8 c)
        { return ColorRGBA(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); };
        minColor = toFloat(minColor8);
        maxColor = toFloat(maxColor8);
    }
    else
    {
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
    }
    Gradient unusedMax, unusedMin;
    const bool realMax = m_MinMaxState == kMinMaxGradientGradient ||
                         m_MinMaxState == kMinMaxGradientTwoGradients ||
                         m_MinMaxState == kMinMaxGradientRandomColor;
    const bool realMin = m_MinMaxState == kMinMaxGradientTwoGradients;
    transfer.Transfer(realMax ? GetMaxGradient() : unusedMax, "maxGradient");
    transfer.Transfer(realMin ? GetMinGradient() : unusedMin, "minGradient");
}
