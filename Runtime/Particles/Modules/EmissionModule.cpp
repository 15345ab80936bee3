/*
 * Turns emission rates and bursts into whole particle counts for a slice of system time or of
 * travel. EmitOverTime integrates the time rate and adds the bursts that CountBursts finds, while
 * EmitOverDistance handles movement. Both rates pass through TakeWholeParticles, which keeps the
 * fraction in the caller's accumulator. The random draws advance that accumulator's generator, so
 * the order of calls affects the results.
 */
#include "Runtime/Particles/Modules/EmissionModule.h"

#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"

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
    // All eight entries get defaults although the count is 0, so raising the count later exposes
    // initialised bursts.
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
        // Runs after minCount is raised to zero, so the pair ends with 0 <= min <= max: -5 and -2
        // become 0 and 0.
        if (int32_t(b.maxCount) < int32_t(b.minCount))
            b.maxCount = b.minCount;
        if (int32_t(b.cycleCount) < 0)
            b.cycleCount = 0;
        // CountBursts divides by this interval, so it must stay above zero.
        if (b.repeatInterval < 0.01f)
            b.repeatInterval = 0.01f;
    }
}

namespace
{
// The curve's value at normalised time u with the random blend r (only the first of four is used).
float EvaluateRate(const MinMaxCurve& curve, float u, float r)
{
    const float times[4] = {u, u, u, u};
    const float randoms[4] = {r, r, r, r};
    float out[4];
    EvaluateMinMaxCurve4(curve, times, randoms, out);
    return out[0] > 0.0f ? out[0] : 0.0f;
}

// Both rates feed one carry; the spacing spreads this call's particles over its window.
uint64_t TakeWholeParticles(EmissionAccumulator& acc, float expected)
{
    // With 2.5 expected and 0.7 carried, the total is 3.2: 3 particles are returned, about 0.2 is
    // carried on and the spacing is 1 / 2.5 = 0.4.
    const float total = expected + acc.carry;
    const uint64_t count = total > 0.0f ? uint64_t(total) : 0u;
    acc.carry = total - float(count);
    acc.spacing = expected < 0.0001f ? 1.0f : 1.0f / expected;
    return count;
}
} // namespace

uint32_t EmissionModule::DrawBurstCount(XorShiftRandom& random, uint32_t minCount, uint32_t maxCount)
{
    const int32_t lo = int32_t(minCount);
    const int32_t hi = int32_t(maxCount);
    // Both ends are included: 2 and 5 give modulus 4, hence 2 to 5. In the reversed case below the
    // upper argument is reached but the lower is not: 5 and 2 give modulus 2, hence 5 or 4. When
    // min is exactly max + 1 that modulus would be 0, so min is returned without a draw.
    if (lo <= hi)
        return minCount + random.Next() % (maxCount - minCount + 1u);
    if (lo > hi + 1)
        return minCount - random.Next() % (minCount - maxCount - 1u);
    return minCount;
}

uint32_t EmissionModule::CountBursts(EmissionAccumulator& acc, const EmissionModule& module, bool allowRepeats,
                                     float from, float to)
{
    uint32_t total = 0;
    for (int i = 0; i < module.m_BurstCount; ++i)
    {
        const ParticleSystemEmissionBurst& burst = module.m_Bursts[i];
        const bool inWindow = from <= burst.time && burst.time < to;
        bool fires = inWindow;
        if (allowRepeats && !inWindow)
        {
            fires = false;
            if (burst.time < from && burst.cycleCount != 1)
            {
                // Repeats passed by the window's start. For time 1, interval 0.5, 3 cycles and
                // window 1.9 to 2.1, elapsed is 1.8, below the limit of 2, and the end gives 2 >
                // 1, so it fires. A cycleCount of 0 has no limit.
                const float elapsed = (from - burst.time) / burst.repeatInterval;
                const bool over = burst.cycleCount != 0 && elapsed >= float(int32_t(burst.cycleCount) - 1);
                if (!over)
                    fires = int32_t((to - burst.time) / burst.repeatInterval) > int32_t(elapsed);
            }
        }
        if (fires)
            total += DrawBurstCount(acc.random, burst.minCount, burst.maxCount);
    }
    return total;
}

uint64_t EmissionModule::EmitOverTime(EmissionAccumulator& acc, uint64_t& rateCount, const EmissionModule& module,
                                      float previous, float time, float duration)
{
    // Drawn before the rate is tested, so even a zero rate uses one number ahead of the burst
    // draws.
    const float r = acc.random.NextFloat01();
    const float p = previous > 0.0f ? previous : 0.0f;
    const float t = time > 0.0f ? time : 0.0f;
    const bool wrapped = t < p;
    float expected = 0.0f;
    if (module.rateOverTime.GetScalar() > 0.0f)
    {
        // On a wrap, the new loop's start and the old loop's tail are summed. With duration 5,
        // previous 4.9, time 0.2 and a constant rate of 10, that is about 2 + 1 = 3 particles.
        expected = wrapped ? t * EvaluateRate(module.rateOverTime, t / duration, r) +
                                 (duration - p) * EvaluateRate(module.rateOverTime, 1.0f, r)
                           : (t - p) * EvaluateRate(module.rateOverTime, t / duration, r);
    }
    uint32_t bursts;
    if (wrapped)
    {
        bursts = CountBursts(acc, module, true, 0.0f, t);
        // The window's end is exclusive, so the small extension lets a burst at exactly duration
        // fire. Repeats are left to the other window.
        bursts += CountBursts(acc, module, false, p, duration + 0.0001f);
    }
    else
        bursts = CountBursts(acc, module, true, p, t);
    rateCount = TakeWholeParticles(acc, expected);
    return rateCount + bursts;
}

uint64_t EmissionModule::EmitOverDistance(EmissionAccumulator& acc, const EmissionModule& module,
                                          const Vector3f& velocity, float time, float dt, float duration)
{
    // Leaves before the draw, so the generator, carry and spacing all stay as they were.
    if (module.rateOverDistance.GetScalar() == 0.0f)
        return 0;
    const float r = acc.random.NextFloat01();
    const float value = EvaluateRate(module.rateOverDistance, time / duration, r);
    return TakeWholeParticles(acc, value * dt * Magnitude(velocity));
}
