#pragma once

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Particles/Curves/PolynomialCurves.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

enum MinMaxCurveMode : uint16_t
{
    kMinMaxCurveConstant = 0,
    kMinMaxCurveCurve = 1,
    kMinMaxCurveTwoCurves = 2,
    kMinMaxCurveTwoConstants = 3,
};

// A keyed curve with its split cubic form, owned by a MinMaxCurve.
struct alignas(16) CurveRecord
{
    AnimationCurveFloat curve;
    SplitCubicCurve polynomial;

    CurveRecord();
};

// Both halves of a curve in one form: max first, then min (a copy of max unless the mode is two curves).
struct MinMaxSegmentedCubicCurves
{
    SegmentedCubicCurve max;
    SegmentedCubicCurve min;
};
struct MinMaxSplitCubicCurves
{
    SplitCubicCurve max;
    SplitCubicCurve min;
};

// An animatable particle number: a constant, a curve over normalised age times scalar, or a random choice
// between two constants or two curves.
class MinMaxCurve
{
public:
    DECLARE_SERIALIZE_TYPE("MinMaxCurve")

    // A constant 1.
    MinMaxCurve();
    MinMaxCurve(const MinMaxCurve& other);
    MinMaxCurve& operator=(const MinMaxCurve& other);
    ~MinMaxCurve();

    // Sets the mode and both constants; the curve modes get the ramp 0 -> 1.
    void Init(int mode, float value);

    // The curves, created flat on first use. After editing keys call UpdateOptimized.
    AnimationCurveFloat& GetMaxCurve() { return EnsureRecord(m_MaxCurve, m_Scalar).curve; }
    AnimationCurveFloat& GetMinCurve() { return EnsureRecord(m_MinCurve, m_MinScalar).curve; }
    const CurveRecord* GetMaxRecord() const { return m_MaxCurve; }
    const CurveRecord* GetMinRecord() const { return m_MinCurve; }

    // Rebuilds the split cubic forms of the mode's curves; the answer is also kept as IsOptimized.
    bool UpdateOptimized();
    bool IsOptimized() const { return (m_Flags & kOptimizedBit) != 0; }

    uint16_t GetMode() const { return m_MinMaxState; }
    float GetScalar() const { return m_Scalar; }
    float GetMinScalar() const { return m_MinScalar; }
    // The polynomials hold the scalar, so setting it rebuilds them.
    void SetScalar(float value);
    void SetMinScalar(float value) { m_MinScalar = value; }

    // Whether both halves fit the segmented form.
    bool CanUsePiecewisePolynomials() const;

    // The values the setting can take: between 0 and the constant, the two constants, or the curves'
    // extremes times the scalar.
    FloatRange GetScalarRange() const;
    // Ranges over t in [0, 1] of the integral, respectively double integral, of the value from 0 to t.
    FloatRange GetIntegralRange() const;
    FloatRange GetDoubleIntegralRange() const;

    void BuildSegmentedCubics(MinMaxSegmentedCubicCurves& out) const;
    void CopySplitCubics(MinMaxSplitCubicCurves& out) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    static constexpr uint8_t kOptimizedBit = 1;

    CurveRecord& EnsureRecord(CurveRecord*& record, float owningScalar);
    void ResetFlat(CurveRecord& record, float owningScalar);
    void CopyFrom(const MinMaxCurve& other);
    void ReadMode(uint16_t stored);
    void SetOptimized(bool on)
    {
        m_Flags = static_cast<uint8_t>((m_Flags & ~kOptimizedBit) | (on ? kOptimizedBit : 0));
    }

    uint16_t m_MinMaxState;
    uint8_t m_Flags;
    float m_MinScalar;
    float m_Scalar;
    CurveRecord* m_MinCurve;
    CurveRecord* m_MaxCurve;
};

void IntegrateSegmented(MinMaxSegmentedCubicCurves& curves);
void DoubleIntegrateSegmented(MinMaxSegmentedCubicCurves& curves);
void DoubleIntegrateSegmentedMaxOnly(MinMaxSegmentedCubicCurves& curves);
void IntegrateSplit(MinMaxSplitCubicCurves& curves);
void DoubleIntegrateSplit(MinMaxSplitCubicCurves& curves);

template <class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    if (transfer.IsRemapPPtrTransfer())
    {
        if (m_MinMaxState == kMinMaxCurveCurve || m_MinMaxState == kMinMaxCurveTwoCurves)
            GetMaxCurve();
        if (m_MinMaxState == kMinMaxCurveTwoCurves)
            GetMinCurve();
        return;
    }
    uint16_t mode = m_MinMaxState;
    transfer.Transfer(mode, "minMaxState");
    transfer.Align();
    if (transfer.IsReading())
        ReadMode(mode);
    transfer.Transfer(m_Scalar, "scalar");
    transfer.Transfer(m_MinScalar, "minScalar");

    const bool oldTwoConstants =
        transfer.IsVersionSmallerOrEqual(1) && m_MinMaxState == kMinMaxCurveTwoConstants;
    AnimationCurveFloat unusedMax(kMemParticles), unusedMin(kMemParticles);
    const bool realMax = m_MinMaxState == kMinMaxCurveCurve || m_MinMaxState == kMinMaxCurveTwoCurves;
    const bool realMin = m_MinMaxState == kMinMaxCurveTwoCurves;
    transfer.Transfer(realMax ? GetMaxCurve() : unusedMax, "maxCurve");
    transfer.Transfer(realMin ? GetMinCurve() : unusedMin, "minCurve");

    if (transfer.IsReading())
    {
        // Older data kept the two constants as the first keys of the curves, scaled.
        if (oldTwoConstants)
        {
            const float stored = m_Scalar;
            m_MinScalar = unusedMin.GetKeyCount() > 0 ? unusedMin.GetKey(0).value * stored : 0.0f;
            m_Scalar = unusedMax.GetKeyCount() > 0 ? unusedMax.GetKey(0).value * stored : 0.0f;
        }
        UpdateOptimized();
    }
}
