#include "Runtime/Particles/Modules/EmissionModule.h"

EmissionModule::EmissionModule() : ParticleSystemModule(true)
{
    Reset();
}

void EmissionModule::Reset()
{
    enabled = true;
    rateOverTime.Init(kMinMaxCurveConstant, 10.0f);
    rateOverDistance.Init(kMinMaxCurveConstant, 0.0f);
    m_BurstCount = 0;
    m_StoredBurstCount = 0;
    for (ParticleSystemEmissionBurst& burst : m_Bursts)
        burst = ParticleSystemEmissionBurst{0.0f, 30, 30, 1, 0.01f};
}

void EmissionModule::Validate(float duration)
{
    ClampCurveScalar(rateOverTime, 0.0f, std::numeric_limits<float>::infinity());
    ClampCurveScalar(rateOverDistance, 0.0f, std::numeric_limits<float>::infinity());
    for (int i = 0; i < m_BurstCount; ++i)
    {
        ParticleSystemEmissionBurst& b = m_Bursts[i];
        if (b.time < 0.0f)
            b.time = 0.0f;
        else if (b.time > duration)
            b.time = duration;
        // The counts are compared as signed values.
        if (int32_t(b.minCount) < 0)
            b.minCount = 0;
        if (int32_t(b.maxCount) < int32_t(b.minCount))
            b.maxCount = b.minCount;
        if (int32_t(b.cycleCount) < 0)
            b.cycleCount = 0;
        if (b.repeatInterval < 0.01f)
            b.repeatInterval = 0.01f;
    }
}
