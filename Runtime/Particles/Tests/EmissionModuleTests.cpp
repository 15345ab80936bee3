/*
 * Checks how the emission module turns a time window or a travelled distance into a whole number
 * of particles, and how its settings are validated and read back from storage. The counting
 * functions keep what must last between calls in an EmissionAccumulator: the carried fraction, the
 * spacing and the random generator. The order of calls on one accumulator therefore matters, and
 * tests restart it from a seed to get repeatable draws. The reading tests write an older layout,
 * or patch the bytes of the current one, and load the result through a type tree.
 */
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
EmissionModule RateOnly(float rate)
{
    // Adds no burst, so with a rate of 0 whatever is emitted later comes from the bursts a test
    // adds.
    EmissionModule module;
    module.rateOverTime.Init(kMinMaxCurveConstant, rate);
    return module;
}

void AddBurst(EmissionModule& module, float time, uint32_t minCount, uint32_t maxCount, uint32_t cycles,
              float interval)
{
    // Appends behind the entries in use and counts the new one. The index is not checked here, so
    // the caller has to stay within the module's fixed array.
    module.m_Bursts[module.m_BurstCount++] = ParticleSystemEmissionBurst{time, minCount, maxCount, cycles, interval};
}

EmissionAccumulator SeededAccumulator(uint32_t seed)
{
    // The same seed gives the same generator state, so a test can copy the generator and replay
    // the draws.
    EmissionAccumulator acc;
    acc.Restart(seed);
    return acc;
}

// The stored layouts of versions 1 to 3: one rate with its kind, and four bursts as loose fields.
struct OldEmissionModule
{
    // Stored under the current module's type name, since the bytes are read into an
    // EmissionModule.
    DECLARE_SERIALIZE_TYPE("EmissionModule")
    int version = 2;
    bool enabled = true;
    // On reading, 0 sends the rate to rateOverTime and 1 sends it to rateOverDistance.
    int32_t m_Type = 0;
    MinMaxCurve rate;
    uint32_t cnt[4] = {0, 0, 0, 0};
    uint32_t cntmax[4] = {0, 0, 0, 0};
    float times[4] = {0, 0, 0, 0};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version is an ordinary member, so one struct can write three layouts. Set it before
        // the tree is built, as the branches below depend on it.
        transfer.SetVersion(version);
        TRANSFER(enabled);
        transfer.Align();
        // Version 3 writes no rate here, so the reader finds none and keeps the rates it was
        // constructed with.
        if (version <= 2)
        {
            TRANSFER(m_Type);
            TRANSFER(rate);
        }
        const char* const cntNames[] = {"cnt0", "cnt1", "cnt2", "cnt3"};
        const char* const maxNames[] = {"cntmax0", "cntmax1", "cntmax2", "cntmax3"};
        const char* const timeNames[] = {"time0", "time1", "time2", "time3"};
        for (int i = 0; i < 4; ++i)
        {
            // The fields are interleaved burst by burst: count, maximum from version 2 on, then
            // time.
            transfer.Transfer(cnt[i], cntNames[i]);
            if (version >= 2)
                transfer.Transfer(cntmax[i], maxNames[i]);
            transfer.Transfer(times[i], timeNames[i]);
        }
    }
};

EmissionModule ReadOld(OldEmissionModule& old)
{
    // Tree and bytes must come from the same object at the same version, or the tree would
    // describe fields the bytes do not hold.
    TypeTree tree;
    BuildTree(old, tree);
    dynamic_array<uint8_t> bytes = WriteToBytes(old);
    EmissionModule read;
    ReadByTree(tree, bytes, read);
    return read;
}
} // namespace

TEST(EmissionModuleCounting, TheCarryAlternatesHalfParticlesAndTinyWindowsWaitForAWholeOne)
{
    const EmissionModule tenPerSecond = RateOnly(10.0f);
    EmissionAccumulator acc = SeededAccumulator(1);
    std::vector<uint64_t> counts;
    for (int i = 0; i < 6; ++i)
    {
        // A value the call cannot produce here, so the check below fails if the output is left
        // unwritten.
        uint64_t rate = 99;
        // Each window expects 10 x 0.05 = 0.5 particles. The first call returns 0 and carries 0.5,
        // the second reaches 1 and emits it. The spacing is 1 / 0.5 = 2.
        counts.push_back(EmissionModule::EmitOverTime(acc, rate, tenPerSecond, 0.05f * i, 0.05f * (i + 1), 5.0f));
        EXPECT_EQ(rate, counts.back());
        EXPECT_FLOAT_EQ(acc.spacing, 2.0f);
    }
    EXPECT_EQ(counts, (std::vector<uint64_t>{0, 1, 0, 1, 0, 1}));

    const EmissionModule onePerSecond = RateOnly(1.0f);
    acc = SeededAccumulator(1);
    uint64_t rate = 0;
    int calls = 0;
    // Each call adds about 0.00001 to the carry, so a whole particle takes about 100000 calls. The
    // cap ends the loop if the carry never gets there.
    while (EmissionModule::EmitOverTime(acc, rate, onePerSecond, 1.0f, 1.00001f, 5.0f) == 0 && calls < 200000)
    {
        ++calls;
        ASSERT_EQ(acc.spacing, 1.0f) << "an expectation below 0.0001 spreads nothing";
    }
    EXPECT_GT(calls, 90000) << "the count waits until the carry reaches a whole particle";
    EXPECT_LT(calls, 110000);
}

TEST(EmissionModuleCounting, AWrappedWindowCountsBothEndsOfTheLoop)
{
    EmissionModule module;
    module.rateOverTime.Init(kMinMaxCurveCurve, 100.0f); // the ramp: 100 x normalised time
    // The counts 7, 20 and 300 show in the sum which bursts fired, and equal bounds keep the
    // random draw from changing them.
    AddBurst(module, 0.0f, 7, 7, 1, 0.01f);
    AddBurst(module, 4.95f, 20, 20, 1, 0.01f);
    AddBurst(module, 5.0f, 300, 300, 1, 0.01f);
    EmissionAccumulator acc = SeededAccumulator(3);
    uint64_t rate = 0;
    // A start later than the end means the window ran over the end of the loop: 4.9 to 5.0, then
    // 0.0 to 0.1. Each part uses the rate at its own end.
    const uint64_t total = EmissionModule::EmitOverTime(acc, rate, module, 4.9f, 0.1f, 5.0f);
    // 0.1 x rate(0.02) + 0.1 x rate(1.0) = 0.2 + 10.
    EXPECT_EQ(rate, 10u);
    EXPECT_NEAR(acc.carry, 0.2f, 1e-4f);
    EXPECT_NEAR(acc.spacing, 1.0f / 10.2f, 1e-5f);
    EXPECT_EQ(total, 10u + 7u + 20u + 300u) << "the tail reaches 5.0001, so a burst at the end fires";

    // An unwrapped window for comparison: 98 x 0.9 = 88.2 gives 88, and the burst at 4.95 comes
    // just after it.
    EmissionAccumulator plain = SeededAccumulator(3);
    EXPECT_EQ(EmissionModule::EmitOverTime(plain, rate, module, 4.0f, 4.9f, 5.0f), 88u)
        << "0.9 x rate(0.98) and no burst in the window";
}

TEST(EmissionModuleCounting, RepeatedBurstsFireOncePerCycleBoundary)
{
    EmissionModule module = RateOnly(0.0f);
    // Three cycles 0.5 s apart put the firings at 1.0, 1.5 and 2.0.
    AddBurst(module, 1.0f, 1, 1, 3, 0.5f);
    EmissionAccumulator acc = SeededAccumulator(5);
    std::vector<int> fired;
    for (int i = 0; i < 50; ++i)
    {
        uint64_t rate = 0;
        if (EmissionModule::EmitOverTime(acc, rate, module, float(i) * 0.1f, float(i + 1) * 0.1f, 5.0f) != 0)
            fired.push_back(i);
    }
    // The first firing belongs to the window that starts on it, but a repeat belongs to the window
    // that ends on it: 1.5 is counted in 1.4 to 1.5.
    EXPECT_EQ(fired, (std::vector<int>{10, 14, 19})) << "windows starting at 1.0, 1.4 and 1.9";

    // Endless cycles every 0.25 s, one window of 1 s just after the burst: one firing per call.
    EmissionModule endless = RateOnly(0.0f);
    // A cycle count of 0 repeats without end. The window spans the boundaries 0.75, 1.0, 1.25 and
    // 1.5, yet the result is one firing of 4, not 16.
    AddBurst(endless, 0.5f, 4, 4, 0, 0.25f);
    EXPECT_EQ(EmissionModule::CountBursts(acc, endless, true, 0.51f, 1.51f), 4u);
    EXPECT_EQ(EmissionModule::CountBursts(acc, endless, false, 0.51f, 1.51f), 0u) << "no repeats when not allowed";
}

TEST(EmissionModuleCounting, BurstCountsDrawTheirRangeAndEqualBoundsStillDraw)
{
    struct Case
    {
        uint32_t minCount, maxCount;
        int draws;
    };
    // Bounds 2 and 9 give 2 + word % 8, so 2 to 9. Reversed bounds 9 and 2 give 9 - word % 6, so 4
    // to 9. For 5 and 4 the width is 0 in both formulas, so nothing is drawn and the minimum is
    // used.
    const Case cases[] = {{5, 5, 1}, {2, 9, 1}, {5, 4, 0}, {9, 2, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.minCount << ".." << c.maxCount);
        EmissionAccumulator acc = SeededAccumulator(11);
        // A copy of the generator, stepped beside the real one to predict both the word the burst
        // uses and the state left afterwards.
        XorShiftRandom expected = acc.random;
        expected.Next(); // the rate's random factor comes first
        uint32_t word = 0;
        for (int d = 0; d < c.draws; ++d)
            word = expected.Next();
        EmissionModule module = RateOnly(0.0f);
        AddBurst(module, 0.0f, c.minCount, c.maxCount, 1, 0.01f);
        acc = SeededAccumulator(11);
        uint64_t rate = 0;
        const uint64_t total = EmissionModule::EmitOverTime(acc, rate, module, 0.0f, 0.1f, 5.0f);
        EXPECT_EQ(acc.random.w, expected.w) << "one float for the rate, then the burst's draws";
        if (c.minCount <= c.maxCount)
            EXPECT_EQ(total, c.minCount + word % (c.maxCount - c.minCount + 1));
        else if (c.minCount > c.maxCount + 1)
            EXPECT_EQ(total, c.minCount - word % (c.minCount - c.maxCount - 1));
        else
            EXPECT_EQ(total, c.minCount);
        EXPECT_GE(total, std::min(c.minCount, c.maxCount));
    }
}

TEST(EmissionModuleCounting, DistanceCountsNothingAtZeroRateAndSharesTheCarry)
{
    EmissionModule module = RateOnly(0.0f);
    EmissionAccumulator acc = SeededAccumulator(2);
    const XorShiftRandom before = acc.random;
    acc.carry = 0.5f;
    // 1.5 units are travelled, but the zero rate must leave both the generator and the carry
    // untouched.
    EXPECT_EQ(EmissionModule::EmitOverDistance(acc, module, Vector3f(0, 3, 0), 0.0f, 0.5f, 5.0f), 0u);
    EXPECT_EQ(acc.random.w, before.w) << "no draw";
    EXPECT_EQ(acc.carry, 0.5f);

    module.rateOverDistance.Init(kMinMaxCurveConstant, 2.0f);
    acc.carry = 0.0f;
    // A speed of 3 for 0.5 s covers 1.5 units, and 2 particles per unit make 3.
    EXPECT_EQ(EmissionModule::EmitOverDistance(acc, module, Vector3f(0, 3, 0), 0.0f, 0.5f, 5.0f), 3u);
    EXPECT_NE(acc.random.w, before.w);
    EXPECT_FLOAT_EQ(acc.spacing, 1.0f / 3.0f);
    // 0.75 and 0.25 are exact in binary, so the carry left over can be compared with 0 exactly.
    acc.carry = 0.75f;
    EXPECT_EQ(EmissionModule::EmitOverDistance(acc, module, Vector3f(0, 0, 1), 0.0f, 0.125f, 5.0f), 1u)
        << "0.25 expected plus the 0.75 carried";
    EXPECT_EQ(acc.carry, 0.0f);
}

TEST(EmissionModule, ValidateKeepsRatesAndBurstsInRange)
{
    EmissionModule module;
    module.rateOverTime.Init(kMinMaxCurveConstant, -4.0f);
    module.rateOverDistance.Init(kMinMaxCurveConstant, -1.0f);
    // In the unsigned fields -3 and -1 become huge numbers. They are expected to come out as 0,
    // not as a large count.
    AddBurst(module, -1.0f, uint32_t(-3), 2, uint32_t(-1), 0.001f);
    // The time is cut to the duration 2 passed to Validate, and the maximum is raised to the
    // minimum 6.
    AddBurst(module, 9.0f, 6, 2, 2, 1.0f);
    // NaN fails every ordered comparison, and the checks below expect it to pass through
    // unchanged.
    AddBurst(module, std::numeric_limits<float>::quiet_NaN(), 1, 1, 1, std::numeric_limits<float>::quiet_NaN());
    module.m_Bursts[3].time = -5.0f; // past the used entries: left alone
    module.Validate(2.0f);
    EXPECT_EQ(module.rateOverTime.GetScalar(), 0.0f);
    EXPECT_EQ(module.rateOverDistance.GetScalar(), 0.0f);
    EXPECT_EQ(module.m_Bursts[0].time, 0.0f);
    EXPECT_EQ(module.m_Bursts[0].minCount, 0u);
    EXPECT_EQ(module.m_Bursts[0].maxCount, 2u);
    EXPECT_EQ(module.m_Bursts[0].cycleCount, 0u);
    EXPECT_EQ(module.m_Bursts[0].repeatInterval, 0.01f);
    EXPECT_EQ(module.m_Bursts[1].time, 2.0f);
    EXPECT_EQ(module.m_Bursts[1].maxCount, 6u);
    EXPECT_TRUE(std::isnan(module.m_Bursts[2].time));
    EXPECT_TRUE(std::isnan(module.m_Bursts[2].repeatInterval));
    EXPECT_EQ(module.m_Bursts[3].time, -5.0f);
}

TEST(EmissionModule, OlderVersionsConvertTheirRateAndLooseBursts)
{
    {
        SCOPED_TRACE("version 2, emission by distance");
        OldEmissionModule old;
        old.m_Type = 1;
        old.rate.Init(kMinMaxCurveConstant, 4.0f);
        old.cnt[0] = 3;
        old.cntmax[0] = 6;
        const EmissionModule read = ReadOld(old);
        EXPECT_EQ(read.rateOverDistance.GetScalar(), 4.0f);
        EXPECT_EQ(read.rateOverTime.GetScalar(), 0.0f);
        // The old layout stores no burst count. The loose values land in the entries while the
        // count stays 0, so the entries are checked directly.
        EXPECT_EQ(read.m_BurstCount, 0);
        EXPECT_EQ(read.m_Bursts[0].minCount, 3u);
        EXPECT_EQ(read.m_Bursts[0].maxCount, 6u);
    }
    {
        SCOPED_TRACE("version 2, emission over time");
        OldEmissionModule old;
        old.rate.Init(kMinMaxCurveTwoConstants, 7.0f);
        old.rate.SetMinScalar(2.0f);
        old.times[2] = 1.5f;
        const EmissionModule read = ReadOld(old);
        // The curve moves over whole, with its mode and minimum, not just its main scalar.
        EXPECT_EQ(read.rateOverTime.GetMode(), kMinMaxCurveTwoConstants);
        EXPECT_EQ(read.rateOverTime.GetMinScalar(), 2.0f);
        EXPECT_EQ(read.rateOverDistance.GetScalar(), 0.0f);
        EXPECT_EQ(read.m_Bursts[2].time, 1.5f);
    }
    {
        SCOPED_TRACE("version 1: no maximum counts");
        OldEmissionModule old;
        old.version = 1;
        old.cnt[1] = 12;
        const EmissionModule read = ReadOld(old);
        EXPECT_EQ(read.m_Bursts[1].minCount, 12u);
        EXPECT_EQ(read.m_Bursts[1].maxCount, 12u);
        // Entry 5 lies beyond the four stored bursts, so this shows that the copy of minimum to
        // maximum covers more than the entries read.
        EXPECT_EQ(read.m_Bursts[5].maxCount, read.m_Bursts[5].minCount) << "all eight entries";
    }
    {
        SCOPED_TRACE("version 3: the current rates with loose bursts");
        OldEmissionModule old;
        old.version = 3;
        old.cnt[3] = 2;
        old.cntmax[3] = 8;
        const EmissionModule read = ReadOld(old);
        EXPECT_EQ(read.rateOverTime.GetScalar(), 10.0f) << "absent fields keep their values";
        EXPECT_EQ(read.m_Bursts[3].minCount, 2u);
        EXPECT_EQ(read.m_Bursts[3].maxCount, 8u);
    }
}

TEST(EmissionModule, AStoredBurstListLongerThanTheCountIsDropped)
{
    // A burst count of 1 followed by a list of three entries.
    EmissionModule written;
    written.m_BurstCount = 3;
    for (int i = 0; i < 3; ++i)
        written.m_Bursts[i] = ParticleSystemEmissionBurst{0.5f * float(i), 40u + uint32_t(i), 50, 1, 0.01f};
    TypeTree tree;
    BuildTree(written, tree);
    dynamic_array<uint8_t> bytes = WriteToBytes(written);
    // The count is written just before the list, whose own length comes first, so an unpatched
    // stream holds 3 followed by 3. Only the first is changed, which leaves a count of 1 before a
    // list of three.
    const uint32_t three = 3, one = 1;
    bool patched = false;
    for (size_t i = 0; i + 8 <= bytes.size() && !patched; i += 4)
    {
        uint32_t pair[2];
        std::memcpy(pair, &bytes[i], 8);
        if (pair[0] == three && pair[1] == three)
        {
            std::memcpy(&bytes[i], &one, 4);
            patched = true;
        }
    }
    // Without a patch the stream would still be consistent and the test would prove nothing.
    ASSERT_TRUE(patched);
    EmissionModule read;
    // A marker that neither the stored list, which starts at 40, nor a fresh entry with its 30
    // would produce.
    read.m_Bursts[0].minCount = 77;
    const uint64_t consumed = ReadByTree(tree, bytes, read);
    EXPECT_EQ(consumed, bytes.size()) << "the whole list is read";
    EXPECT_EQ(read.m_BurstCount, 1);
    EXPECT_EQ(read.m_Bursts[0].minCount, 77u) << "the entries keep their previous values";
    EXPECT_EQ(read.m_Bursts[1].minCount, 30u);
}
