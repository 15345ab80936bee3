/*
 * Builds, copies and resets the shared ribbon settings. Construction ends in Reset, so a new
 * record starts with a flat width of 1, no extra corner or cap vertices and no lighting data. A
 * holder that wants to write calls MakeUnique first and then edits the record it gets back.
 */
#include "Runtime/Lighting/Lines/LineParameters.h"

#include "Runtime/Core/Memory/MemoryManager.h"

LineParameters::LineParameters(MemLabelIdentifier label) : ThreadSharedData(label), widthCurve(label)
{
    Reset();
}

LineParameters::LineParameters(const LineParameters& other)
    : ThreadSharedData(other), widthMultiplier(other.widthMultiplier), widthCurve(other.widthCurve),
      colorGradient(other.colorGradient), numCornerVertices(other.numCornerVertices),
      numCapVertices(other.numCapVertices), alignment(other.alignment), textureMode(other.textureMode),
      generateLightingData(other.generateLightingData)
{
}

LineParameters* LineParameters::Create(MemLabelIdentifier label)
{
    return PLIMO_NEW(LineParameters, label)(label);
}

LineParameters* LineParameters::MakeUnique(LineParameters*& parameters)
{
    if (parameters->GetRefCount() == 1)
        return parameters;
    LineParameters* copy = PLIMO_NEW(LineParameters, parameters->GetMemoryLabel())(*parameters);
    // The copy reads the old record, so this holder's reference is dropped only once the copy
    // exists.
    parameters->Release();
    parameters = copy;
    return copy;
}

void LineParameters::Reset()
{
    widthMultiplier = 1.0f;
    widthCurve.GetKeys().clear();
    widthCurve.AddKey(AnimationCurve<float>::KeyframeType(0.0f, 1.0f));
    // Clamped at both ends; rotation order as every curve starts with.
    widthCurve.SetPreInfinity(2);
    widthCurve.SetPostInfinity(2);
    widthCurve.SetRotationOrder(4);
    widthCurve.InvalidateCache();
    colorGradient = Gradient();
    numCornerVertices = 0;
    numCapVertices = 0;
    alignment = 0;
    textureMode = 0;
    generateLightingData = false;
}

void LineParameters::SetFromStartAndEndWidth(float startWidth, float endWidth)
{
    const float larger = std::max(startWidth, endWidth);
    // Widths 2 and 0.5 give multiplier 2 with keys 1 and 0.25. Widths 0.5 and 0.2 keep multiplier
    // 1, which also keeps the divisions below away from zero when both widths are 0.
    widthMultiplier = larger > 1.0f ? larger : 1.0f;
    widthCurve.GetKeys().clear();
    widthCurve.AddKey(AnimationCurve<float>::KeyframeType(0.0f, startWidth / widthMultiplier));
    widthCurve.AddKey(AnimationCurve<float>::KeyframeType(1.0f, endWidth / widthMultiplier));
    widthCurve.InvalidateCache();
}
