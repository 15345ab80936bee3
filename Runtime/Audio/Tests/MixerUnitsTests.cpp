/*
 * Calls the callbacks of the mixer's duck, send, receive and fader units directly on small
 * hand-written blocks and checks the samples and the state they leave behind. A harness fills the
 * effect state the callbacks read, with the unit's own record in effectData and the shared buffer
 * in sideChainBuffer. Blocks are interleaved stereo, so a callback told 4 frames touches 8 floats.
 * Several tests run block after block on one record because ramps, envelopes and countdowns carry
 * over, which makes the order of those calls part of what is checked.
 */
#include "Runtime/Audio/Mixer/MixerUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The mixer's own units driven through their callbacks as the effect host calls them.

namespace
{
// An effect state as the host fills it for a unit: rate, side-chain buffer and effect data.
struct UnitHarness
{
    AudioEffectState state{};
    explicit UnitHarness(void* effectData = nullptr, float* sideChain = nullptr)
    {
        state.sampleRate = 48000;
        state.effectData = effectData;
        state.sideChainBuffer = sideChain;
    }
};

// Level in dB of a linear gain, so 0.1 gives -20. The gain must be above zero, since the logarithm
// of 0 is minus infinity and that of a negative number is NaN.
float Decibels(float gain)
{
    return 20.0f * std::log10(gain);
}

TEST(MixerUnits, DefinitionsCarryTheirNamesCallbacksAndTheDuckingParameters)
{
    const struct
    {
        MixerUnit unit;
        const char* name;
        uint32_t parameters;
        uint64_t flags;
        bool create;
    } cases[] = {
        {MixerUnit::kDuckVolume, "Duck Volume", 7, 1, true}, {MixerUnit::kReceive, "Receive", 0, 1, false},
        {MixerUnit::kSend, "Send", 0, 0, false},           {MixerUnit::kEmbeddedFader, "EmbeddedFader", 0, 0, false},
        {MixerUnit::kVUFader, "VUFader", 0, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioEffectDefinition definition;
        // Filling the definition with 0xff first makes a field that the builder leaves untouched
        // read as non-null and nonzero, so the null and zero checks below also prove that those
        // fields were written.
        std::memset(&definition, 0xff, sizeof(definition));
        BuildMixerUnitDefinition(c.unit, definition);
        EXPECT_STREQ(definition.name, c.name);
        EXPECT_EQ(definition.structureSize, 136u);
        EXPECT_EQ(definition.parameterStructureSize, 64u);
        EXPECT_EQ(definition.parameterCount, c.parameters);
        EXPECT_EQ(definition.flags, c.flags);
        EXPECT_NE(definition.process, nullptr);
        EXPECT_EQ(definition.create != nullptr, c.create);
        EXPECT_EQ(definition.release != nullptr, c.create);
        EXPECT_EQ(definition.setFloatParameter != nullptr, c.create);
        EXPECT_EQ(definition.apiVersion, 0u);
        EXPECT_EQ(definition.getFloatParameter, nullptr);
        EXPECT_EQ(definition.parameterDefinitions != nullptr, c.parameters > 0);
    }
    AudioEffectDefinition duck;
    BuildMixerUnitDefinition(MixerUnit::kDuckVolume, duck);
    const AudioEffectParameterDefinition* p = duck.parameterDefinitions;
    const char* names[] = {"Threshold", "Ratio", "Attack Time", "Release Time", "Make-up Gain", "Knee",
                           "Sidechain Mix"};
    const float defaults[] = {-10.0f, 2.0f, 0.1f, 0.3f, 0.0f, 10.0f, 1.0f};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_STREQ(p[i].name, names[i]);
        EXPECT_FLOAT_EQ(p[i].defaultValue, defaults[i]) << i;
    }
    EXPECT_STREQ(p[1].unit, "%");
    EXPECT_FLOAT_EQ(p[1].minimum, 0.2f);
    EXPECT_FLOAT_EQ(p[2].displayExponent, 3.0f);
    EXPECT_FLOAT_EQ(p[4].maximum, 40.0f);
    EXPECT_FLOAT_EQ(p[6].displayScale, 100.0f);
    EXPECT_STREQ(p[6].description,
                 "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.");
}

// A ducking unit with its parameters set through its own callback, as the kit passes them on.
struct Duck
{
    // Owns the state whose effectData holds the record from DuckVolumeCreate until the destructor
    // releases it.
    UnitHarness unit;
    std::vector<float> sideChain;
    // samples counts interleaved floats, not frames, and must cover the longest block given to
    // Process. The values are applied after the defaults, so a test names only the parameters it
    // changes.
    Duck(std::initializer_list<std::pair<int, float>> values, size_t samples) : sideChain(samples, 0.0f)
    {
        unit.state.sideChainBuffer = sideChain.data();
        DuckVolumeCreate(&unit.state);
        // A new record has zeroed parameters, so the table's defaults have to be set one by one
        // before the unit behaves as a default one.
        const float defaults[] = {-10.0f, 2.0f, 0.1f, 0.3f, 0.0f, 10.0f, 1.0f};
        for (int i = 0; i < kDuckParameterCount; ++i)
            DuckVolumeSetParameter(&unit.state, i, defaults[i]);
        for (const auto& [index, value] : values)
            DuckVolumeSetParameter(&unit.state, index, value);
    }
    ~Duck() { DuckVolumeRelease(&unit.state); }
    DuckVolumeState& Record() { return *static_cast<DuckVolumeState*>(unit.state.effectData); }
    std::vector<float> Process(const std::vector<float>& in, int channels = 2)
    {
        // The output starts at -1 so that a sample the unit fails to write stands out.
        std::vector<float> input = in, out(in.size(), -1.0f);
        DuckVolumeProcess(&unit.state, input.data(), out.data(), static_cast<uint32_t>(in.size() / channels),
                          channels, channels);
        return out;
    }
};

TEST(MixerUnits, DuckingFollowsItsSideChainThroughTheKneeAndBeyond)
{
    // A silent side chain heard entirely: the gain stays at the make-up gain.
    {
        Duck duck({{kDuckMakeUpGain, 6.0f}}, 8);
        const std::vector<float> out = duck.Process({0.9f, -0.9f, 0.5f, 0.5f, 1.0f, -1.0f, 0.2f, 0.1f});
        // 6 dB of make-up is a factor of 10^(6/20) = 10^0.3, about 1.995. The full-scale input at
        // index 4 therefore comes out near 1.995, unclipped.
        EXPECT_NEAR(out[0], 0.9f * std::pow(10.0f, 0.3f), 1e-5f);
        EXPECT_NEAR(out[4], std::pow(10.0f, 0.3f), 1e-5f);
        EXPECT_NEAR(duck.Record().gain, std::pow(10.0f, 0.3f), 1e-6f);
    }
    // Attack 0: the envelope jumps to each louder sample at once; a full-scale side chain 20 dB above a
    // -20 dB threshold at ratio 2 without a knee is reduced by 10 dB; at the threshold with a 10 dB knee
    // the quadratic knee takes 1.25 dB.
    const struct
    {
        float knee;
        float side;
        float reduction;
    } cases[] = {{0.0f, 1.0f, -10.0f}, {10.0f, 0.1f, -1.25f}, {10.0f, 0.01f, 0.0f}};
    // Make-up gain is 0 dB here, so output over input is the reduction alone. A side chain of 1.0
    // is 0 dB, 20 dB over the threshold, and ratio 2 keeps half of that. 0.1 is -20 dB, right at
    // the threshold, where only the knee acts. 0.01 is -40 dB, below the knee's reach, so nothing
    // is taken.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.knee);
        Duck duck({{kDuckThreshold, -20.0f}, {kDuckAttackTime, 0.0f}, {kDuckKnee, c.knee}}, 4);
        std::fill(duck.sideChain.begin(), duck.sideChain.end(), c.side);
        const std::vector<float> out = duck.Process({0.5f, 0.5f, 0.5f, 0.5f});
        // The envelope tracks the squared level: a side chain of 0.1 leaves 0.01.
        EXPECT_NEAR(duck.Record().envelope, c.side * c.side, 1e-6f);
        EXPECT_NEAR(Decibels(out[0] / 0.5f), c.reduction, 0.01f);
        EXPECT_NEAR(Decibels(out[3] / 0.5f), c.reduction, 0.01f);
    }
    // Sidechain Mix 0 listens to the input itself; a slow release lets the envelope fall gradually.
    Duck own({{kDuckThreshold, -20.0f}, {kDuckAttackTime, 0.0f}, {kDuckKnee, 0.0f}, {kDuckSidechainMix, 0.0f}}, 4);
    // A full-scale side chain would cost 10 dB if it were heard, so the 0 dB result below shows
    // that the mix of 0 shuts it out. The input of 0.1 sits exactly at the -20 dB threshold.
    std::fill(own.sideChain.begin(), own.sideChain.end(), 1.0f);
    std::vector<float> out = own.Process({0.1f, 0.1f, 0.1f, 0.1f});
    EXPECT_NEAR(Decibels(out[0] / 0.1f), 0.0f, 0.01f);
    out = own.Process({1.0f, 1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(Decibels(out[1]), -10.0f, 0.01f);
    // The second frame is silent, yet one frame is tiny against a 0.3 s release (14400 frames at
    // 48 kHz), so the envelope has barely dropped from 1.
    EXPECT_GT(own.Record().envelope, 0.99f);
}

TEST(MixerUnits, DuckingParametersOutsideTheTableAndAMissingRecordChangeNothing)
{
    Duck duck({}, 2);
    const DuckVolumeState before = duck.Record();
    DuckVolumeSetParameter(&duck.unit.state, 7, 99.0f);
    DuckVolumeSetParameter(&duck.unit.state, -1, 99.0f);
    // Valid indices are 0 to 6. Comparing the whole record also catches a write that lands in a
    // neighbouring field.
    EXPECT_EQ(std::memcmp(&before, &duck.Record(), sizeof(before)), 0);
    UnitHarness bare;
    EXPECT_EQ(DuckVolumeSetParameter(&bare.state, 0, 1.0f), 0);
    float in[2] = {0.25f, -0.25f}, out[2] = {};
    // With no record in effectData the block is copied through and the call still returns 0.
    EXPECT_EQ(DuckVolumeProcess(&bare.state, in, out, 1, 2, 2), 0);
    EXPECT_EQ(out[1], -0.25f);
    // A fresh record is zeroed; release frees it and clears the pointer.
    UnitHarness fresh;
    DuckVolumeCreate(&fresh.state);
    const DuckVolumeState& record = *static_cast<DuckVolumeState*>(fresh.state.effectData);
    EXPECT_EQ(record.envelope, 0.0f);
    EXPECT_EQ(record.parameters[6], 0.0f);
    DuckVolumeRelease(&fresh.state);
    EXPECT_EQ(fresh.state.effectData, nullptr);
}

TEST(MixerUnits, SendsFadeIntoTheirTargetsBufferThatTheReceiveAdds)
{
    EffectRuntime send;
    std::vector<float> buffer(8, 0.0f);
    UnitHarness sender(&send, buffer.data());
    std::vector<float> in(8, 0.5f), out(8, 0.0f);
    send.wetLevel.store(1.0f);
    SendProcess(&sender.state, in.data(), out.data(), 4, 2, 2);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(out[i], 0.5f);
        // The send level climbs per interleaved sample, not per frame: from 0 in steps of 1/8, so
        // buffer[0] gets 0 and buffer[7] gets 0.5 * 7/8 = 0.4375. The full level applies from the
        // next block on.
        EXPECT_NEAR(buffer[i], 0.5f * static_cast<float>(i) / 8.0f, 1e-6f) << i;
    }
    EXPECT_EQ(send.sendLevel, 1.0f);
    SendProcess(&sender.state, in.data(), out.data(), 4, 2, 2);
    // The send adds to what the buffer already holds: 0.0625 from the ramp plus 0.5 at the settled
    // level gives 0.5625.
    EXPECT_NEAR(buffer[1], 0.5f / 8.0f + 0.5f, 1e-6f);

    UnitHarness receiver(nullptr, buffer.data());
    std::vector<float> heard(8, 0.0f);
    ReceiveProcess(&receiver.state, in.data(), heard.data(), 4, 2, 2);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(heard[i], 0.5f + buffer[i]);
    // No target: the signal passes and nothing is written.
    UnitHarness lost(&send, nullptr);
    SendProcess(&lost.state, in.data(), out.data(), 4, 2, 2);
    EXPECT_EQ(out[7], 0.5f);
}

TEST(MixerUnits, FadersRampFromTheGainTheyLastReachedAndPassAGainNearOne)
{
    FaderState fader;
    fader.flags = FaderState::kApplyGain;
    UnitHarness unit(&fader);
    const uint32_t frames = 4;
    std::vector<float> in(frames * 2, 1.0f), out(frames * 2, 0.0f);
    auto block = [&](float target)
    {
        fader.targetGain.store(target);
        FaderProcess(&unit.state, in.data(), out.data(), frames, 2, 2);
        return out;
    };
    // A fresh fader fades in from 0, one gain per frame for both channels.
    std::vector<float> heard = block(0.5f);
    // The step is (0.5 - 0) / 4 = 0.125 per frame, and the last frame lands on the target.
    const float fadeIn[] = {0.125f, 0.25f, 0.375f, 0.5f};
    for (uint32_t f = 0; f < frames; ++f)
    {
        EXPECT_FLOAT_EQ(heard[f * 2], fadeIn[f]);
        EXPECT_FLOAT_EQ(heard[f * 2 + 1], fadeIn[f]);
    }
    // Near a gain of 1 the block passes unchanged and the ramp is kept for the next change.
    heard = block(0.9995f);
    EXPECT_EQ(heard[0], 1.0f);
    heard = block(1.0f);
    EXPECT_EQ(heard[7], 1.0f);
    // Two blocks near 1 have passed and the ramp still stands at 0.5, the last gain actually
    // applied.
    EXPECT_FLOAT_EQ(fader.rampedGain, 0.5f);
    heard = block(0.25f);
    // The ramp resumes from 0.5, not from 1: (0.25 - 0.5) / 4 = -0.0625 per frame, so the first
    // frame gets 0.4375 and the fourth, at index 6, gets 0.25.
    EXPECT_FLOAT_EQ(heard[0], 0.4375f);
    EXPECT_FLOAT_EQ(heard[6], 0.25f);
    // Without the apply flag the gain is the group's other fader's business.
    fader.flags = 0;
    heard = block(0.1f);
    EXPECT_EQ(heard[2], 1.0f);
}

TEST(MixerUnits, SuspendTrackingSmoothsBlockPeaksAndCountsDown)
{
    FaderState fader;
    fader.flags = FaderState::kTrackSuspend;
    InitFaderState(fader, 48000.0f);
    // 14400 frames are 0.3 s at 48 kHz. With this coefficient 1% of an old level is left after
    // that many steps.
    EXPECT_FLOAT_EQ(fader.smoothing, 1.0f - std::pow(0.01f, 1.0f / 14400.0f));
    UnitHarness unit(&fader);
    std::vector<float> in = {0.5f, -1.0f, 0.25f, 0.0f}, out(4, 0.0f);
    const struct
    {
        int32_t countdown;
        int32_t after;
    } cases[] = {{5, 3}, {1, 0}, {0, 0}, {-1, -1}};
    // Each block has 2 frames, so 5 becomes 3, while 1 stops at 0 instead of going to -1. A
    // negative countdown is not counted at all.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.countdown);
        fader.suspendCountdown.store(c.countdown);
        FaderProcess(&unit.state, in.data(), out.data(), 2, 2, 2);
        EXPECT_EQ(fader.suspendCountdown.load(), c.after);
        // Tracking alone leaves the signal untouched, because kApplyGain is not set.
        EXPECT_EQ(out, in);
    }
    // Peaks 1 and 0.25 per frame, four blocks from 0.
    float level = 0.0f;
    // The four cases above each ran one block on the same fader, so the expected level is built
    // from four passes. Each frame contributes its loudest channel, squared: 1 from (0.5, -1.0)
    // and 0.0625 from (0.25, 0). The tiny constant keeps the level above zero through silence.
    for (int b = 0; b < 4; ++b)
        for (float peak : {1.0f, 0.25f})
            level += (peak * peak - level) * fader.smoothing + 1e-16f;
    EXPECT_FLOAT_EQ(fader.suspendLevel, level);
    // Zero or negative input yields 1, with which the smoothing step jumps straight to the new
    // value.
    EXPECT_EQ(SmoothingCoefficient(0.0f), 1.0f);
    EXPECT_EQ(SmoothingCoefficient(-3.0f), 1.0f);
}
} // namespace
