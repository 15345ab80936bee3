/*
 * Checks the main settings of a particle system from their defaults through clamping to storage,
 * and then the run-time state and random generator used beside them. SettingsHolder gives the
 * settings a node of their own, so they can be written, described by a type tree and read back
 * without a whole system. OldSettings writes earlier layouts by hand, and ReadOldSettings brings
 * them into today's settings by reading through the tree of the old layout. Conversion and
 * clamping are separate steps: reading converts, and Validate has to be called for the ranges.
 */
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The settings as the particle system node holds them.
struct SettingsHolder
{
    DECLARE_SERIALIZE_TYPE("ParticleSystem")
    ParticleSystemMainSettings settings;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The settings put their fields straight into this node, so the version is set here on the
        // holder; the tree test finds 5 on the root and the fields as its direct children.
        transfer.SetVersion(5);
        settings.Transfer(transfer);
    }
};

// Older layouts: a float delay up to version 1, a bool space up to 4, no scaling mode up to 1.
struct OldSettings
{
    DECLARE_SERIALIZE_TYPE("ParticleSystem")
    int version = 1;
    float lengthInSec = 5, speed = 1;
    bool looping = true, prewarm = false, autoRandomSeed = true;
    float startDelay = 0;
    bool moveWithTransform = true;
    int32_t scalingMode = 0;
    int32_t randomSeed = 0;
    bool writeSeed = true;
    const char* speedName = "simulationSpeed";

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TRANSFER(lengthInSec);
        transfer.Transfer(speed, speedName);
        TRANSFER(looping);
        TRANSFER(prewarm);
        TRANSFER(autoRandomSeed);
        transfer.Align();
        TRANSFER(startDelay);
        TRANSFER(moveWithTransform);
        transfer.Align();
        if (version >= 2)
            TRANSFER(scalingMode);
        // Left out, the field is missing from the tree too, so the reader has no stored seed to go
        // by.
        if (writeSeed)
            TRANSFER(randomSeed);
    }
};

ParticleSystemMainSettings ReadOldSettings(OldSettings& old)
{
    dynamic_array<uint8_t> bytes = WriteToBytes(old);
    TypeTree tree;
    BuildTree(old, tree);
    SettingsHolder holder;
    ReadByTree(tree, bytes, holder);
    return holder.settings;
}
} // namespace

TEST(ParticleSystemMainSettings, NewSettingsAndResetKeepTheCustomSpace)
{
    ParticleSystemMainSettings s;
    EXPECT_EQ(s.lengthInSec, 5.0f);
    EXPECT_EQ(s.simulationSpeed, 1.0f);
    EXPECT_TRUE(s.looping && s.playOnAwake && s.autoRandomSeed && s.useRigidbodyForVelocity);
    EXPECT_FALSE(s.prewarm || s.useUnscaledTime);
    EXPECT_EQ(s.moveWithTransform, kLocalSpace);
    EXPECT_EQ(s.scalingMode, kLocalScaling);
    EXPECT_EQ(s.randomSeed, 0);
    EXPECT_EQ(s.startDelay.GetMode(), kMinMaxCurveConstant);
    EXPECT_EQ(s.startDelay.GetScalar(), 0.0f);

    s.moveWithCustomTransform.SetInstanceID(42);
    s.randomSeed = 9;
    s.lengthInSec = 2;
    s.moveWithTransform = kCustomSpace;
    // Reset brings the length back from 2 to 5 and the space back to local, but leaves the custom
    // transform at 42 and the seed at 9.
    s.Reset();
    EXPECT_EQ(s.lengthInSec, 5.0f);
    EXPECT_EQ(s.moveWithTransform, kLocalSpace);
    EXPECT_EQ(s.moveWithCustomTransform.GetInstanceID(), 42);
    EXPECT_EQ(s.randomSeed, 9);
}

TEST(ParticleSystemMainSettings, ValidateBringsLoadedValuesIntoRange)
{
    // Length is held between 0.1 and 100000, speed between 0 and 100, and the delay at 0 or more.
    // Prewarm needs looping: with it the delay of 2.5 becomes 0, without it prewarm is cleared and
    // the delay stays.
    struct Case
    {
        const char* name;
        float length, speed, delay;
        bool looping, prewarm;
        float expectLength, expectSpeed, expectDelay;
        bool expectPrewarm;
    } cases[] = {
        {"in range", 3, 2, 1.5f, true, false, 3, 2, 1.5f, false},
        {"zero length, fast", 0, 250, 1, true, false, 0.1f, 100, 1, false},
        {"huge length, negative", 1e9f, -1, -2, true, false, 100000, 0, 0, false},
        {"looping prewarm drops the delay", 3, 1, 2.5f, true, true, 3, 1, 0, true},
        {"no prewarm without looping", 3, 1, 2.5f, false, true, 3, 1, 2.5f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemMainSettings s;
        s.lengthInSec = c.length;
        s.simulationSpeed = c.speed;
        s.startDelay.Init(kMinMaxCurveConstant, c.delay);
        s.looping = c.looping;
        s.prewarm = c.prewarm;
        s.Validate();
        EXPECT_EQ(s.lengthInSec, c.expectLength);
        EXPECT_EQ(s.simulationSpeed, c.expectSpeed);
        EXPECT_EQ(s.startDelay.GetScalar(), c.expectDelay);
        EXPECT_EQ(s.prewarm, c.expectPrewarm);
    }
}

TEST(ParticleSystemMainSettings, EveryBackEndKeepsTheValuesAndTheOrder)
{
    SettingsHolder written;
    ParticleSystemMainSettings& s = written.settings;
    s.lengthInSec = 7;
    s.simulationSpeed = 0.5f;
    s.looping = false;
    s.useUnscaledTime = true;
    s.autoRandomSeed = false;
    s.startDelay.Init(kMinMaxCurveTwoConstants, 3);
    s.startDelay.SetMinScalar(1);
    s.moveWithTransform = kWorldSpace;
    s.moveWithCustomTransform.SetInstanceID(5);
    s.scalingMode = kHierarchyScaling;
    s.randomSeed = -77;

    TypeTree tree;
    BuildTree(written, tree);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); child; child = child.Next())
        names.push_back(child.Name());
    // The streamed readers get no tree and rely on this order alone, so moving a field would make
    // them misread stored data.
    EXPECT_EQ(names, (std::vector<std::string>{"lengthInSec", "simulationSpeed", "looping", "prewarm", "playOnAwake",
                                               "useUnscaledTime", "autoRandomSeed", "useRigidbodyForVelocity",
                                               "startDelay", "moveWithTransform", "moveWithCustomTransform",
                                               "scalingMode", "randomSeed"}));
    EXPECT_EQ(tree.Root().GetNode().m_Version, 5);

    dynamic_array<uint8_t> bytes = WriteToBytes(written);
    dynamic_array<uint8_t> swapped = bytes;
    // The swap starts at offset 0 and returns where it ended, so a result equal to the size shows
    // that the tree covers every byte.
    ASSERT_EQ(swapped.size(), SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()));
    SettingsHolder native, fromSwapped, byTree;
    // Each streamed read returns the bytes it used: equal sizes mean that nothing was left over or
    // read past the end.
    EXPECT_EQ(bytes.size(), ReadFromBytes<false>(bytes, native));
    EXPECT_EQ(bytes.size(), ReadFromBytes<true>(swapped, fromSwapped));
    ReadByTree(tree, bytes, byTree);
    for (SettingsHolder* read : {&native, &fromSwapped, &byTree})
    {
        const ParticleSystemMainSettings& r = read->settings;
        EXPECT_EQ(r.lengthInSec, 7.0f);
        EXPECT_EQ(r.simulationSpeed, 0.5f);
        EXPECT_FALSE(r.looping);
        EXPECT_TRUE(r.useUnscaledTime);
        EXPECT_FALSE(r.autoRandomSeed);
        EXPECT_EQ(r.startDelay.GetMode(), kMinMaxCurveTwoConstants);
        EXPECT_EQ(r.startDelay.GetMinScalar(), 1.0f);
        EXPECT_EQ(r.moveWithTransform, kWorldSpace);
        EXPECT_EQ(r.moveWithCustomTransform.GetInstanceID(), 5);
        EXPECT_EQ(r.scalingMode, kHierarchyScaling);
        EXPECT_EQ(r.randomSeed, -77);
    }
}

TEST(ParticleSystemMainSettings, OlderLayoutsAreConverted)
{
    OldSettings v1;
    v1.version = 1;
    v1.startDelay = 2.5f;
    v1.moveWithTransform = false;
    ParticleSystemMainSettings read = ReadOldSettings(v1);
    EXPECT_EQ(read.startDelay.GetMode(), kMinMaxCurveConstant);
    EXPECT_EQ(read.startDelay.GetScalar(), 2.5f);
    EXPECT_EQ(read.scalingMode, kShapeScaling) << "the oldest data scaled only the shape";
    EXPECT_EQ(read.moveWithTransform, kWorldSpace);
    v1.prewarm = true;
    read = ReadOldSettings(v1);
    read.Validate();
    EXPECT_EQ(read.startDelay.GetScalar(), 0.0f);

    struct SeedCase
    {
        // At version 3 the flag comes from the seed and not from its stored value: seed 0, or none
        // at all, turns it on, and seed 1234 turns it off although true was stored.
        bool written;
        int32_t seed;
        bool storedAuto;
        int32_t expectSeed;
        bool expectAuto;
    } seeds[] = {{true, 0, false, 0, true}, {true, 1234, true, 1234, false}, {false, 0, false, 0, true}};
    for (const SeedCase& c : seeds)
    {
        SCOPED_TRACE(c.seed);
        OldSettings v3;
        v3.version = 3;
        v3.writeSeed = c.written;
        v3.randomSeed = c.seed;
        v3.autoRandomSeed = c.storedAuto;
        v3.scalingMode = kHierarchyScaling;
        v3.moveWithTransform = true;
        read = ReadOldSettings(v3);
        EXPECT_EQ(read.randomSeed, c.expectSeed);
        EXPECT_EQ(read.autoRandomSeed, c.expectAuto);
        EXPECT_EQ(read.scalingMode, kHierarchyScaling);
        EXPECT_EQ(read.moveWithTransform, kLocalSpace);
    }

    OldSettings v4;
    v4.version = 4;
    // The same seed 0 and flag false as in the first seed case, which came back as true at version
    // 3.
    v4.randomSeed = 0;
    v4.autoRandomSeed = false;
    read = ReadOldSettings(v4);
    EXPECT_FALSE(read.autoRandomSeed) << "from version 4 the flag keeps its own value";
}

TEST(ParticleRuntimeState, ConstructionValuesAndPlaybackAdvance)
{
    ParticleRuntimeState state;
    EXPECT_TRUE(state.needRestart && state.supportsProcedural && state.firstUpdate);
    EXPECT_FALSE(state.stopEmitting || state.culled || state.keep3DSize || state.keep3DRotation);
    EXPECT_EQ(state.bounds.m_Min, Vector3f(0, 0, 0));
    EXPECT_EQ(state.bounds.m_Max, Vector3f(0, 0, 0));
    EXPECT_EQ(state.shapeScale, Vector3f(1, 1, 1));
    // The same four words as Seed(0) gives: the multiplied terms vanish and just the added
    // constants are left.
    EXPECT_EQ(state.emission.random.x, 0u);
    EXPECT_EQ(state.emission.random.y, 1u);
    EXPECT_EQ(state.emission.random.z, 1812433254u);
    EXPECT_EQ(state.emission.random.w, 1900727103u);
    EXPECT_EQ(state.proceduralEmissions.get_memory_label(), kMemParticles);

    ParticleSystemMainSettings settings;
    settings.lengthInSec = 2;
    // 4.5 passes the end of a 2 s cycle, and 2 is taken off once: 4.5 - 2 = 2.5, with one loop
    // counted.
    state.AdvancePlaybackTime(settings, 4.5f);
    EXPECT_FLOAT_EQ(state.playbackTime, 2.5f) << "one duration at most per call";
    EXPECT_EQ(state.loopCount, 1);

    settings.looping = false;
    // Without looping the time stops at the duration: 2.5 + 0.25 = 2.75 is cut to 2, and no loop
    // is added.
    state.AdvancePlaybackTime(settings, 0.25f);
    EXPECT_EQ(state.playbackTime, 2.0f);
    EXPECT_EQ(state.loopCount, 1);
}

TEST(ParticleRandom, SeedingAndUnitFloats)
{
    XorShiftRandom random;
    random.Seed(7);
    // Each word is the one before it times 1812433253 plus 1, modulo 2^32; written out in terms of
    // the seed 7 this gives the three products.
    EXPECT_EQ(random.y, 7u * 1812433253u + 1u);
    EXPECT_EQ(random.z, 7u * 88293849u + 1812433254u);
    EXPECT_EQ(random.w, 7u * 1790253981u + 1900727103u);
    const uint32_t t = 7u ^ (7u << 11);
    // Worked out before Next is called, since it needs w as seeding left it.
    const uint32_t expected = random.w ^ (random.w >> 19) ^ t ^ (t >> 8);
    EXPECT_EQ(random.Next(), expected);
    // Just the low 23 bits count, and both ends can be reached: all of them set give exactly 1,
    // and 0xFF800000, which has none of them set, gives 0.
    EXPECT_EQ(XorShiftRandom::ToFloat01(0x7FFFFF), 1.0f);
    EXPECT_EQ(XorShiftRandom::ToFloat01(0xFF800000u), 0.0f);
}
