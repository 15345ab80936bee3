#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <cstdint>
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

    // The count as stored when the last read found it outside 0..8, else 0..8 itself; the system
    // names itself in the error.
    int32_t GetStoredBurstCount() const { return m_StoredBurstCount; }
    bool BurstCountWasOutOfRange() const { return m_StoredBurstCount != m_BurstCount; }

    MinMaxCurve rateOverTime;
    MinMaxCurve rateOverDistance;
    ParticleSystemEmissionBurst m_Bursts[kMaxBursts];
    int32_t m_BurstCount;

private:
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
}
