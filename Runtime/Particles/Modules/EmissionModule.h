#pragma once

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <cstdint>
#include <cstdio>
#include <limits>

struct ParticleSystemEmissionBurst
{
    DECLARE_SERIALIZE_TYPE("ParticleSystemEmissionBurst")
    float time;
    uint32_t minCount;
    uint32_t maxCount;
    uint32_t cycleCount;
    float repeatInterval;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(minCount);
        TRANSFER(maxCount);
        TRANSFER(cycleCount);
        TRANSFER(repeatInterval);
    }
};

// The caller's counting state: the spacing of the last call's particles as a fraction of its window, the
// fractional particle carried into the next call (shared by both rates) and the generator of the draws.
struct EmissionAccumulator
{
    float spacing = 0;
    float carry = 0;
    XorShiftRandom random{0, 1, 1812433254u, 1900727103u};

    // What every restart of emission does.
    void Restart(uint32_t seed)
    {
        spacing = 0;
        carry = 0;
        random.Seed(seed);
    }
};

// Rate over time and distance, and up to eight bursts kept inside the module.
class EmissionModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("EmissionModule")
    static constexpr int kMaxBursts = 8;

    EmissionModule();
    void Reset();
    // Keeps the fields in range for a loop of duration seconds.
    void Validate(float duration);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Particles for the window of system time from previous to time (a time below previous wrapped past
    // the loop's end): the rate part, also written to rateCount, plus the bursts.
    static uint64_t EmitOverTime(EmissionAccumulator& acc, uint64_t& rateCount, const EmissionModule& module,
                                 float previous, float time, float duration);
    // Particles for travelling at velocity for dt; the rate is evaluated at time. Zero rate draws nothing.
    static uint64_t EmitOverDistance(EmissionAccumulator& acc, const EmissionModule& module,
                                     const Vector3f& velocity, float time, float dt, float duration);
    // Burst particles of the window; an entry fires at most once per call.
    static uint32_t CountBursts(EmissionAccumulator& acc, const EmissionModule& module, bool allowRepeats,
                                float from, float to);
    // A random count of one burst entry's range, as collision and death sub-emitters draw it.
    static uint32_t DrawBurstCount(XorShiftRandom& random, uint32_t minCount, uint32_t maxCount);

    // The count as stored when the last read found it outside 0..8, else 0..8 itself; the system
    // names itself in the error.
    int32_t GetStoredBurstCount() const { return m_StoredBurstCount; }
    bool BurstCountWasOutOfRange() const { return m_StoredBurstCount != m_BurstCount; }

    MinMaxCurve rateOverTime;
    MinMaxCurve rateOverDistance;
    ParticleSystemEmissionBurst m_Bursts[kMaxBursts];
    int32_t m_BurstCount;

private:
    template <class TransferFunction>
    void ConvertOlderVersions(TransferFunction& transfer);

    int32_t m_StoredBurstCount = 0;
};

template <class TransferFunction>
void EmissionModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    TransferBase(transfer);
    TRANSFER(rateOverTime);
    TRANSFER(rateOverDistance);
    TRANSFER(m_BurstCount);
    transfer.Align();
    // The count sizes the view over the fixed entries, so damaged data must not make it larger.
    m_StoredBurstCount = m_BurstCount;
    if (m_BurstCount < 0)
        m_BurstCount = 0;
    else if (m_BurstCount > kMaxBursts)
        m_BurstCount = kMaxBursts;
    if (!transfer.IsRemapPPtrTransfer())
    {
        dynamic_array<ParticleSystemEmissionBurst> view(kMemParticles);
        view.assign_external(m_Bursts, m_Bursts + m_BurstCount);
        transfer.Transfer(view, "m_Bursts");
        // A longer stored list was read into storage of the view's own, dropped with it.
        transfer.Align();
    }
    if (transfer.IsTypeTreeReading())
        ConvertOlderVersions(transfer);
}

// Older layouts kept one rate with a kind switch and four bursts as loose fields; absent fields leave
// their targets alone.
template <class TransferFunction>
void EmissionModule::ConvertOlderVersions(TransferFunction& transfer)
{
    if (transfer.IsVersionSmallerOrEqual(2))
    {
        int32_t type = 0;
        transfer.Transfer(type, "m_Type");
        MinMaxCurve rate;
        transfer.Transfer(rate, "rate");
        const bool hasRate = transfer.DidReadLastField();
        if (type != 0)
        {
            if (hasRate)
                rateOverDistance = rate;
            rateOverTime.SetScalar(0.0f);
            m_BurstCount = 0;
        }
        else
        {
            if (hasRate)
                rateOverTime = rate;
            rateOverDistance.SetScalar(0.0f);
        }
    }
    if (transfer.IsVersionSmallerOrEqual(3))
    {
        char name[16];
        for (int i = 0; i < 4; ++i)
        {
            std::snprintf(name, sizeof(name), "cnt%d", i);
            transfer.Transfer(m_Bursts[i].minCount, name);
            std::snprintf(name, sizeof(name), "cntmax%d", i);
            transfer.Transfer(m_Bursts[i].maxCount, name);
            std::snprintf(name, sizeof(name), "time%d", i);
            transfer.Transfer(m_Bursts[i].time, name);
        }
    }
    if (transfer.IsVersionSmallerOrEqual(1))
        for (ParticleSystemEmissionBurst& burst : m_Bursts)
            burst.maxCount = burst.minCount;
}
