#pragma once

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Threads/ThreadSharedData.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <algorithm>
#include <cstdint>

// The shape of a line or trail ribbon: width along it, colour along it, rounded corners and caps, how
// it faces and how its texture runs. Shared with the geometry jobs that read it, so holders never write
// it in place: they make it unique first.
class LineParameters : public ThreadSharedData
{
public:
    DECLARE_SERIALIZE_TYPE("LineParameters")

    static LineParameters* Create(MemLabelIdentifier label);
    // The record itself when this is its only holder, else a copy that replaces the holder's reference.
    static LineParameters* MakeUnique(LineParameters*& parameters);

    void Reset();

    float widthMultiplier = 1.0f;
    AnimationCurve<float> widthCurve;
    Gradient colorGradient;
    int32_t numCornerVertices = 0;
    int32_t numCapVertices = 0;
    // 0: faces the view; 1: lies across the Transform's local Z axis.
    int32_t alignment = 0;
    int32_t textureMode = 0;
    bool generateLightingData = false;

    // Version 1 kept a start and an end width and colour; they become the multiplier with a two-key width
    // curve and a two-key gradient. Fields an old stream lacks leave the current values as they are.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Widths over 1 move into the multiplier so that the curve stays within [0, 1].
    void SetFromStartAndEndWidth(float startWidth, float endWidth);

    explicit LineParameters(MemLabelIdentifier label);
    LineParameters(const LineParameters& other);
};

template <class TransferFunction>
void LineParameters::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(widthMultiplier);
    TRANSFER(widthCurve);
    TRANSFER(colorGradient);
    TRANSFER(numCornerVertices);
    TRANSFER(numCapVertices);
    TRANSFER(alignment);
    TRANSFER(textureMode);
    TRANSFER(generateLightingData);
    transfer.Align();
    if (!transfer.IsVersionSmallerOrEqual(1))
        return;
    float startWidth = 1.0f, endWidth = 1.0f;
    transfer.Transfer(startWidth, "startWidth");
    bool haveWidths = transfer.DidReadLastField();
    transfer.Transfer(endWidth, "endWidth");
    haveWidths = haveWidths && transfer.DidReadLastField();
    if (haveWidths)
        SetFromStartAndEndWidth(startWidth, endWidth);
    ColorRGBA8 startColor(255, 255, 255, 255), endColor(255, 255, 255, 255);
    transfer.Transfer(startColor, "m_StartColor");
    bool haveColors = transfer.DidReadLastField();
    transfer.Transfer(endColor, "m_EndColor");
    haveColors = haveColors && transfer.DidReadLastField();
    if (!haveColors)
        return;
    const ColorRGBA8 colors[2] = {startColor, endColor};
    Gradient::ColorKey colorKeys[2];
    Gradient::AlphaKey alphaKeys[2];
    for (int i = 0; i < 2; ++i)
    {
        colorKeys[i].colour =
            ColorRGBA(colors[i].r / 255.0f, colors[i].g / 255.0f, colors[i].b / 255.0f, 1.0f);
        colorKeys[i].time = float(i);
        alphaKeys[i].alpha = colors[i].a / 255.0f;
        alphaKeys[i].time = float(i);
    }
    colorGradient.SetColorKeys(colorKeys, 2);
    colorGradient.SetAlphaKeys(alphaKeys, 2);
}
