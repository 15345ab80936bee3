/*
 * Tests what a particle system holds and stores, without stepping the simulation: module defaults,
 * range checks, serialization, shared ownership, reset and the room reserved on play. The storage
 * tests build bare ParticleSystem objects, write them to bytes, sometimes alter those bytes or lay
 * them out in an old form, then read them into new objects and compare fields. Bare systems are
 * freed with Object::DestroyAndFree, while systems on a GameObject go with their host. The two Old
 * structs stand in for data of an earlier layout and reach the reader only through a type tree.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleSystemRegistry.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Builds the system straight from its type record, so it sits on no GameObject and has no
// renderer. The caller owns the result and must hand it to Object::DestroyAndFree.
ParticleSystem* NewParticleSystem()
{
    return static_cast<ParticleSystem*>(
        Object::CreateObjectOfType(ParticleSystem::GetClassTypeRecord(), 0, kMemBaseObject));
}

// Returns the offset of the first match, or -1 if there is none, so callers must check the sign
// before using the result as an index.
long FindBytes(const dynamic_array<uint8_t>& bytes, const void* pattern, size_t size)
{
    // Adding size to i, instead of subtracting it from bytes.size(), keeps the unsigned arithmetic
    // from wrapping when the pattern is longer than the buffer; the loop then does not run at all.
    for (size_t i = 0; i + size <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, pattern, size) == 0)
            return long(i);
    return -1;
}

// Walks only the direct children of the root, in tree order, so the result gives the stored order
// of the top-level fields and nothing nested inside them.
std::vector<std::string> ChildNamesOf(const TypeTree& tree)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); child; child = child.Next())
        names.push_back(child.Name());
    return names;
}

// The oldest stored form: object version 1, a float delay, and the initial module's inherit velocity.
struct OldInitialModule
{
    // The declared name is that of the current module, not of this struct, because the type tree
    // written from it has to look like an InitialModule to the reader.
    DECLARE_SERIALIZE_TYPE("InitialModule")
    bool enabled = true;
    float inheritVelocity = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(enabled);
        // Pads after the one-byte flag before the float is written. The padding belongs to the
        // layout, so removing it would move inheritVelocity in the bytes.
        transfer.Align();
        TRANSFER(inheritVelocity);
    }
};

struct OldParticleSystem
{
    // Declared under the current class name for the same reason as the module above, so that its
    // data is read as a ParticleSystem.
    DECLARE_SERIALIZE_TYPE("ParticleSystem")
    int version = 1;
    // 3 and 2 differ from the 5 seconds and the speed of 1 that a new system has, so a read that
    // skipped either field would be noticed.
    float lengthInSec = 3;
    float speed = 2;
    int32_t scalingMode = kHierarchyScaling;
    OldInitialModule initial;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TRANSFER(lengthInSec);
        TRANSFER(speed);
        // Version 1 data has no scaling mode at all. With the default version of 1 the member
        // above is never written, and whatever mode the reader ends up with must come from its own
        // conversion.
        if (version >= 2)
            TRANSFER(scalingMode);
        transfer.Transfer(initial, "InitialModule");
    }
};
} // namespace

// Checks freshly constructed modules first, then changes a few values and calls Reset to tell
// apart what it restores from what only construction sets.
TEST(ParticleSystemModules, DefaultsDescribeTenPerSecondForFiveSeconds)
{
    ParticleSystemModules modules;
    EXPECT_TRUE(modules.initial.enabled);
    EXPECT_EQ(modules.initial.startLifetime.GetScalar(), 5.0f);
    EXPECT_EQ(modules.initial.startSpeed.GetScalar(), 5.0f);
    EXPECT_EQ(modules.initial.startSize.GetScalar(), 1.0f);
    EXPECT_EQ(modules.initial.startColor.GetMode(), kMinMaxGradientColor);
    EXPECT_EQ(modules.initial.maxNumParticles, 1000);
    EXPECT_TRUE(modules.initial.emitTint == ColorRGBA8(255, 255, 255, 255));
    EXPECT_EQ(modules.initial.startRandom.x[3], 0u) << "four identical generators of seed 0";
    EXPECT_EQ(modules.initial.startRandom.w[3], 1900727103u);
    EXPECT_TRUE(modules.emission.enabled);
    EXPECT_EQ(modules.emission.rateOverTime.GetScalar(), 10.0f);
    EXPECT_EQ(modules.emission.m_BurstCount, 0);
    // The burst entries hold default values even while the count is 0. Index 7 is the last of the
    // eight entries, so this also shows that the defaults reach the end of the array.
    EXPECT_EQ(modules.emission.m_Bursts[7].minCount, 30u);
    EXPECT_EQ(modules.emission.m_Bursts[7].repeatInterval, 0.01f);
    EXPECT_FALSE(modules.inheritVelocity.enabled);
    EXPECT_EQ(modules.inheritVelocity.m_Curve.GetScalar(), 0.0f);

    EXPECT_EQ(modules.size.curve.GetMode(), kMinMaxCurveCurve);
    EXPECT_EQ(modules.sizeBySpeed.z.GetScalar(), 1.0f);
    // A quarter of pi, which is 45 degrees in radians.
    EXPECT_FLOAT_EQ(modules.rotation.curve.GetScalar(), 0.7853982f);
    EXPECT_EQ(modules.rotationBySpeed.range, Vector2f(0, 1));
    EXPECT_FALSE(modules.velocity.enabled || modules.velocity.inWorldSpace);
    EXPECT_EQ(modules.color.gradient.GetMode(), kMinMaxGradientGradient);
    EXPECT_EQ(modules.colorBySpeed.range, Vector2f(0, 1));
    EXPECT_EQ(modules.force.x.GetScalar(), 0.0f);
    EXPECT_EQ(modules.force.frameRandom.y[2], 1u);
    EXPECT_EQ(modules.externalForces.multiplier, 1.0f);
    EXPECT_EQ(modules.clampVelocity.magnitude.GetScalar(), 1.0f);
    EXPECT_EQ(modules.clampVelocity.dampen, 1.0f);
    EXPECT_EQ(modules.noise.frequency, 0.5f);
    EXPECT_EQ(modules.noise.quality, 2);
    EXPECT_EQ(modules.noise.remapZ.GetMode(), kMinMaxCurveCurve);
    // Stops the test here on null, since the next two lines read through the pointer.
    ASSERT_NE(modules.noise.remapZ.GetMaxRecord(), nullptr);
    EXPECT_EQ(modules.noise.remapZ.GetMaxRecord()->curve.GetKey(0).value, -1.0f);
    // A slope of 2 is that of a straight line rising from -1 to 1 over one unit of time, which
    // agrees with the first key's value of -1.
    EXPECT_EQ(modules.noise.remapZ.GetMaxRecord()->curve.GetKey(1).inSlope, 2.0f);
    EXPECT_TRUE(modules.noise.remap.IsOptimized());
    EXPECT_EQ(modules.lights.maxLights, 20);
    EXPECT_TRUE(modules.lights.randomDistribution && modules.lights.useParticleColor);
    // The same number as in startRandom.w[3] above: this single generator and the four-lane one
    // start from the same seed.
    EXPECT_EQ(modules.lights.random.w, 1900727103u);
    EXPECT_EQ(modules.customData.vectorComponentCount[1], 4);
    EXPECT_EQ(modules.customData.color[0].GetMode(), kMinMaxGradientColor);

    // Each value set here differs from its default, so after Reset a field either shows the
    // default again or shows that it was left alone. The clampVelocity module has one of each
    // kind: dampen is restored, magnitude is not.
    modules.lights.light.SetInstanceID(12);
    modules.initial.maxNumParticles = 3;
    modules.emission.m_BurstCount = 2;
    modules.clampVelocity.magnitude.Init(kMinMaxCurveConstant, 4.0f);
    modules.clampVelocity.dampen = 0.5f;
    modules.colorBySpeed.range = Vector2f(3, 4);
    modules.Reset();
    EXPECT_EQ(modules.initial.maxNumParticles, 1000);
    EXPECT_EQ(modules.emission.m_BurstCount, 0);
    EXPECT_EQ(modules.clampVelocity.magnitude.GetScalar(), 4.0f) << "the limits are set at construction only";
    EXPECT_EQ(modules.clampVelocity.dampen, 1.0f);
    EXPECT_EQ(modules.colorBySpeed.range, Vector2f(0, 1));
    EXPECT_EQ(modules.lights.light.GetInstanceID(), 12) << "the template light is set at construction only";
}

// Puts out-of-range values into each module, runs that module's own check and compares the result.
// The checks change the stored fields in place.
TEST(ParticleSystemModules, ConsistencyChecksBringStoredValuesIntoRange)
{
    ParticleSystemModules modules;
    modules.clampVelocity.dampen = 3.0f;
    modules.clampVelocity.y.Init(kMinMaxCurveConstant, -2.0f);
    modules.clampVelocity.CheckConsistency();
    EXPECT_EQ(modules.clampVelocity.dampen, 1.0f);
    EXPECT_EQ(modules.clampVelocity.y.GetScalar(), 0.0f);
    // One stored range and what each module makes of it. The color and size modules keep the upper
    // end and pull the lower one to 0.001 below it, so {2, 1} becomes {0.999, 1}. The rotation
    // module keeps the lower end and pushes the upper one to 0.001 above it, giving {2, 2.001}. A
    // range already in order, such as {0, 1}, is left as it is.
    struct RangeCase
    {
        Vector2f stored, colorBySpeed, sizeBySpeed, rotationBySpeed;
    } ranges[] = {{{2, 1}, {0.999f, 1}, {0.999f, 1}, {2, 2.001f}},
                  {{5, 5}, {4.999f, 5}, {4.999f, 5}, {5, 5.001f}},
                  {{0, 1}, {0, 1}, {0, 1}, {0, 1}}};
    for (const RangeCase& c : ranges)
    {
        SCOPED_TRACE(c.stored.x);
        // All three modules start from the same stored range, and each check then alters only its
        // own copy.
        modules.colorBySpeed.range = modules.sizeBySpeed.range = modules.rotationBySpeed.range = c.stored;
        modules.colorBySpeed.Validate();
        modules.sizeBySpeed.CheckConsistency();
        modules.rotationBySpeed.Validate();
        EXPECT_FLOAT_EQ(modules.colorBySpeed.range.x, c.colorBySpeed.x);
        EXPECT_FLOAT_EQ(modules.sizeBySpeed.range.x, c.sizeBySpeed.x);
        EXPECT_FLOAT_EQ(modules.rotationBySpeed.range.y, c.rotationBySpeed.y);
        EXPECT_EQ(modules.rotationBySpeed.range.x, c.stored.x);
    }
    modules.inheritVelocity.m_Curve.Init(kMinMaxCurveConstant, 1e9f);
    modules.inheritVelocity.CheckConsistency();
    EXPECT_EQ(modules.inheritVelocity.m_Curve.GetScalar(), 100000.0f);
    modules.emission.m_BurstCount = 1;
    // The counts are unsigned, so -4 is stored as 4294967292. The check must still see it as
    // negative to arrive at 0; a plain unsigned clamp against a lower bound of 0 would leave it
    // huge.
    modules.emission.m_Bursts[0] = ParticleSystemEmissionBurst{9.0f, uint32_t(-4), 2, uint32_t(-1), 0.0f};
    // The argument is the upper limit for burst times: the stored time of 9 comes back to 5.
    modules.emission.Validate(5.0f);
    EXPECT_EQ(modules.emission.m_Bursts[0].time, 5.0f);
    EXPECT_EQ(modules.emission.m_Bursts[0].minCount, 0u);
    EXPECT_EQ(modules.emission.m_Bursts[0].maxCount, 2u);
    EXPECT_EQ(modules.emission.m_Bursts[0].cycleCount, 0u);
    EXPECT_EQ(modules.emission.m_Bursts[0].repeatInterval, 0.01f);
    modules.noise.frequency = 0;
    modules.noise.octaves = 9;
    modules.noise.octaveScale = 0.5f;
    modules.noise.quality = -1;
    // The strength and the amount get the same extreme value to show the difference: the strength
    // stops at -100000, the amount passes through unchanged.
    modules.noise.strengthY.Init(kMinMaxCurveConstant, -1e9f);
    modules.noise.sizeAmount.Init(kMinMaxCurveConstant, -1e9f);
    modules.noise.Validate();
    EXPECT_EQ(modules.noise.frequency, 0.0001f);
    EXPECT_EQ(modules.noise.octaves, 4);
    EXPECT_EQ(modules.noise.octaveScale, 1.0f);
    EXPECT_EQ(modules.noise.quality, 0);
    EXPECT_EQ(modules.noise.strengthY.GetScalar(), -100000.0f);
    EXPECT_EQ(modules.noise.sizeAmount.GetScalar(), -1e9f) << "the amounts are not clamped";
    modules.lights.ratio = 1.5f;
    modules.lights.maxLights = -1;
    modules.lights.rangeCurve.Init(kMinMaxCurveConstant, -1.0f);
    modules.lights.Validate();
    EXPECT_EQ(modules.lights.ratio, 1.0f);
    EXPECT_EQ(modules.lights.maxLights, 0);
    EXPECT_EQ(modules.lights.rangeCurve.GetScalar(), 0.0f);
    // One value below and one above the allowed range of 1 to 4 components, so both ends are
    // exercised.
    modules.customData.vectorComponentCount[0] = 0;
    modules.customData.vectorComponentCount[1] = 9;
    modules.customData.Validate();
    EXPECT_EQ(modules.customData.vectorComponentCount[0], 1);
    EXPECT_EQ(modules.customData.vectorComponentCount[1], 4);
    // A lifetime of zero is raised to 0.05, so a checked module does not give particles a constant
    // life of nothing.
    modules.initial.startLifetime.Init(kMinMaxCurveConstant, 0.0f);
    modules.initial.randomizeRotationDirection = 2.0f;
    modules.initial.Validate();
    EXPECT_EQ(modules.initial.startLifetime.GetScalar(), 0.05f);
    EXPECT_EQ(modules.initial.randomizeRotationDirection, 1.0f);
}

// Writes one system, then reads it back in three ways: directly, from byte-swapped data and by
// matching fields through the type tree. The three readers have to agree on each field checked.
TEST(ParticleSystem, StoredOrderVersionAndEveryBackEnd)
{
    ParticleSystem* written = NewParticleSystem();
    // The values from here on are chosen to differ from the defaults, because a reader that left a
    // field untouched would otherwise pass.
    written->GetSettings().lengthInSec = 7;
    written->GetModules().initial.maxNumParticles = 64;
    EmissionModule& emission = written->GetModules().emission;
    emission.m_BurstCount = 2;
    emission.m_Bursts[1].time = 1.5f;
    emission.m_Bursts[1].maxCount = 40;
    written->GetModules().inheritVelocity.m_Mode = 1;
    written->GetModules().clampVelocity.separateAxis = true;
    written->GetModules().clampVelocity.dampen = 0.25f;
    written->GetModules().externalForces.multiplier = 3.0f;
    written->GetModules().lights.useParticleColor = false;
    written->GetModules().lights.maxLights = 7;
    written->GetModules().trail.minVertexDistance = 0.75f;
    written->GetModules().trail.generateLightingData = true;
    written->GetModules().trail.widthOverTrail.Init(kMinMaxCurveConstant, 0.5f);
    written->GetModules().customData.mode[1] = 2;
    written->GetModules().customData.vector[1][3].Init(kMinMaxCurveConstant, 6.0f);

    TypeTree tree;
    BuildTypeTree(*written, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 5);
    const std::vector<std::string> names = ChildNamesOf(tree);
    // Must hold before the iterator arithmetic below, where end() - 22 would otherwise point ahead
    // of the first element.
    ASSERT_GE(names.size(), 22u);
    EXPECT_EQ(names[1], "lengthInSec");
    // Only the last 22 children are compared, so fields may be added ahead of the modules without
    // touching this list. Inserting, renaming or moving a module changes the stored layout and
    // fails here.
    EXPECT_EQ(std::vector<std::string>(names.end() - 22, names.end()),
              (std::vector<std::string>{
                  "InitialModule", "ShapeModule", "EmissionModule", "SizeModule", "RotationModule",
                  "ColorModule", "UVModule", "VelocityModule", "InheritVelocityModule", "ForceModule",
                  "ExternalForcesModule", "ClampVelocityModule", "NoiseModule", "SizeBySpeedModule",
                  "RotationBySpeedModule", "ColorBySpeedModule", "CollisionModule", "TriggerModule",
                  "SubModule", "LightsModule", "TrailModule", "CustomDataModule"}));

    // Array members are stored as separately named fields, with the index as a suffix:
    // vector[1][3] appears as vector1_3. These names are part of the stored form.
    for (const char* path : {"CustomDataModule.mode1", "CustomDataModule.vectorComponentCount0",
                             "CustomDataModule.color1", "CustomDataModule.vector1_3", "LightsModule.intensity",
                             "TrailModule.generateLightingData", "TrailModule.colorOverTrail"})
        EXPECT_TRUE(tree.Root().FindPath(path)) << path;

    dynamic_array<uint8_t> bytes = WriteObject(*written);
    ParticleSystem* native = NewParticleSystem();
    ParticleSystem* swapped = NewParticleSystem();
    ParticleSystem* byTree = NewParticleSystem();
    ReadObject(*native, bytes);
    ReadObjectByTypeTree(*byTree, tree, bytes);
    // A second write gives the swap below its own buffer, which it changes in place; the native
    // bytes stay as they were.
    dynamic_array<uint8_t> swappedBytes = WriteObject(*written);
    // The raw bytes do not tell how wide each value is, so the swap needs the tree to find the
    // field boundaries.
    SwapDataByTypeTree(tree.Root(), swappedBytes.data(), 0, swappedBytes.size());
    ReadObject<BlockReadTransferSwapped>(*swapped, swappedBytes, kSwapEndianess);
    for (ParticleSystem* read : {native, swapped, byTree})
    {
        EXPECT_EQ(read->GetSettings().lengthInSec, 7.0f);
        EXPECT_EQ(read->GetModules().initial.maxNumParticles, 64);
        EXPECT_EQ(read->GetModules().emission.m_BurstCount, 2);
        EXPECT_EQ(read->GetModules().emission.m_Bursts[1].time, 1.5f);
        EXPECT_EQ(read->GetModules().emission.m_Bursts[1].maxCount, 40u);
        EXPECT_EQ(read->GetModules().inheritVelocity.m_Mode, 1);
        EXPECT_TRUE(read->GetModules().clampVelocity.separateAxis);
        // The writer left this flag at its default, as it did sizeAffectsRange and
        // dieWithParticles below. Checking them beside the changed flags shows that a value landed
        // in its own field and did not spill into another.
        EXPECT_FALSE(read->GetModules().clampVelocity.inWorldSpace);
        EXPECT_EQ(read->GetModules().clampVelocity.dampen, 0.25f);
        EXPECT_EQ(read->GetModules().externalForces.multiplier, 3.0f);
        EXPECT_FALSE(read->GetModules().lights.useParticleColor);
        EXPECT_TRUE(read->GetModules().lights.sizeAffectsRange);
        EXPECT_EQ(read->GetModules().lights.maxLights, 7);
        EXPECT_EQ(read->GetModules().trail.minVertexDistance, 0.75f);
        EXPECT_TRUE(read->GetModules().trail.generateLightingData);
        EXPECT_TRUE(read->GetModules().trail.dieWithParticles);
        EXPECT_EQ(read->GetModules().trail.widthOverTrail.GetScalar(), 0.5f);
        EXPECT_EQ(read->GetModules().customData.mode[1], 2);
        EXPECT_EQ(read->GetModules().customData.vector[1][3].GetScalar(), 6.0f);
        // The same component of the other stream was never set, so a reader that mixed up the two
        // indices would show 6 here.
        EXPECT_EQ(read->GetModules().customData.vector[0][3].GetScalar(), 0.0f);
        EXPECT_TRUE(read->GetState().proceduralBlocked) << "kept off the closed form until a restart";
    }
    for (ParticleSystem* s : {written, native, swapped, byTree})
        Object::DestroyAndFree(s);
}

// Fixes the order within a write: the bytes receive the values as they stood, and the object
// itself is brought into range. After the write, memory and bytes therefore differ.
TEST(ParticleSystem, WritingStoresValuesUnclampedAndClampsInMemory)
{
    ParticleSystem* system = NewParticleSystem();
    system->GetSettings().lengthInSec = 0;
    system->GetModules().initial.maxNumParticles = -5;
    dynamic_array<uint8_t> bytes = WriteObject(*system);
    EXPECT_EQ(system->GetSettings().lengthInSec, 0.1f);
    EXPECT_EQ(system->GetModules().initial.maxNumParticles, 0);

    // lengthInSec 0, simulationSpeed 1, then the six flags.
    const uint8_t settings[] = {0, 0, 0, 0, 0, 0, 0x80, 0x3F, 1, 0, 1, 0, 1, 1};
    // The pattern begins with a length of 0 and then 1.0f with its low byte first, 00 00 80 3F.
    // Had the clamp come before the write, the bytes would hold 0.1 and the search would return
    // -1. Only the length is looked for in the bytes; the particle maximum is checked in memory.
    EXPECT_GE(FindBytes(bytes, settings, sizeof(settings)), 0);
    Object::DestroyAndFree(system);
}

// Damages the burst count inside valid bytes, once above the number of entries and once below
// zero, and expects the read to recover with a single message.
TEST(ParticleSystem, ABurstCountOutsideTheEntriesIsClampedWithOneError)
{
    for (int32_t damaged : {200, -3})
    {
        SCOPED_TRACE(damaged);
        ParticleSystem* system = NewParticleSystem();
        // Uses all eight entries, so the count and the list's own count are both 8, which makes
        // the byte pattern below easy to find.
        system->GetModules().emission.m_BurstCount = 8;
        dynamic_array<uint8_t> bytes = WriteObject(*system);
        // The count, the list's own count, then the first entry: time 0, counts 30 and 30.
        const uint32_t stored[] = {8, 8, 0, 30, 30};
        const long at = FindBytes(bytes, stored, sizeof(stored));
        // Without a match the offset would be -1, and the copy below would write ahead of the
        // buffer.
        ASSERT_GE(at, 0);
        // Overwrites only the first of the two eights. The list's own count stays valid, so the
        // entries and everything after them can still be read at their proper places.
        std::memcpy(bytes.data() + at, &damaged, sizeof(damaged));

        ParticleSystem* read = NewParticleSystem();
        // Created after the write and just before the read, so the entries counted below come from
        // the read.
        LogCapture log;
        ReadObject(*read, bytes);
        // 200 falls back to the eight entries there are, and -3 to none.
        const int32_t expected = damaged > 0 ? 8 : 0;
        EXPECT_EQ(read->GetModules().emission.m_BurstCount, expected);
        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        // The message must quote the damaged number, not the one it was clamped to.
        EXPECT_NE(entries[0].message.find("m_BurstCount " + std::to_string(damaged)), std::string::npos)
            << entries[0].message;
        Object::DestroyAndFree(read);
        Object::DestroyAndFree(system);
    }
}

// Reads version 1 data through its own type tree and checks both the converted fields and the
// modules that the data does not contain.
TEST(ParticleSystem, TheOldestDataConvertsSpeedScalingAndInheritVelocity)
{
    // One value above zero and one equal to it, because the conversion turns the module on only
    // for a positive value.
    for (float inherit : {0.3f, 0.0f})
    {
        SCOPED_TRACE(inherit);
        OldParticleSystem old;
        old.initial.inheritVelocity = inherit;
        TypeTree tree;
        dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
        ParticleSystem* read = NewParticleSystem();
        // Both values are set out of range before the read. The old data has neither module, so if
        // they come back in range it is the check after the read that did it.
        read->GetModules().clampVelocity.dampen = 5.0f;
        read->GetModules().noise.octaves = 7;
        ReadObjectByTypeTree(*read, tree, bytes);
        EXPECT_EQ(read->GetModules().clampVelocity.dampen, 1.0f) << "the check runs for a module the data lacks";
        EXPECT_EQ(read->GetModules().noise.octaves, 4);
        EXPECT_EQ(read->GetModules().noise.frequency, 0.5f) << "and its other values stay";
        EXPECT_EQ(read->GetSettings().lengthInSec, 3.0f);
        EXPECT_EQ(read->GetSettings().simulationSpeed, 2.0f) << "\"speed\" is the old name";
        // The mode was not in the data, as the version was 1, so this value comes from the
        // conversion.
        EXPECT_EQ(read->GetSettings().scalingMode, kShapeScaling);
        EXPECT_TRUE(read->GetState().transformChangePending);
        const InheritVelocityModule& module = read->GetModules().inheritVelocity;
        // The old flag belonged to the initial module and is true in both runs, so the new
        // module's flag follows from the velocity alone: on for 0.3, off for 0.
        EXPECT_EQ(module.enabled, inherit > 0);
        EXPECT_EQ(module.m_Curve.GetMode(), kMinMaxCurveConstant);
        EXPECT_EQ(module.m_Curve.GetScalar(), inherit);
        EXPECT_EQ(read->GetModules().emission.rateOverTime.GetScalar(), 10.0f)
            << "a module the data lacks keeps its values";
        Object::DestroyAndFree(read);
    }
}

// Three reads in turn: the same mode leaves the mark clear, a different mode sets it, and reading
// that mode again, now no change, leaves it set. A read can therefore raise the mark but not lower
// it.
TEST(ParticleSystem, TheScalingMarkIsSetByAChangeAndNotClearedByARead)
{
    ParticleSystem* system = NewParticleSystem();
    ParticleSystem* source = NewParticleSystem();
    dynamic_array<uint8_t> same = WriteObject(*source);
    ReadObject(*system, same);
    EXPECT_FALSE(system->GetState().transformChangePending);
    source->GetSettings().scalingMode = kHierarchyScaling;
    dynamic_array<uint8_t> changed = WriteObject(*source);
    ReadObject(*system, changed);
    EXPECT_TRUE(system->GetState().transformChangePending);
    ReadObject(*system, changed);
    EXPECT_TRUE(system->GetState().transformChangePending);
    Object::DestroyAndFree(source);
    Object::DestroyAndFree(system);
}

// The buffer's share count also covers the modules: the test adds a share to the buffer alone, yet
// both must outlive the system.
TEST(ParticleSystem, AHolderKeepsTheBufferAndModulesPastTheSystem)
{
    ParticleSystem* system = NewParticleSystem();
    ParticleBuffer* buffer = &system->GetBuffer();
    ParticleSystemModules* modules = &system->GetModules();
    // The count goes from 1 to 2 here and back to 1 when the system is destroyed. Without this
    // share the destruction would free what the two pointers refer to.
    buffer->AddShare();
    ASSERT_TRUE(buffer->Resize(4));
    Object::DestroyAndFree(system);
    // Under the address sanitizer a freed buffer would fault here.
    EXPECT_EQ(buffer->GetParticleCount(), 4u);
    EXPECT_EQ(modules->initial.maxNumParticles, 1000);
    // Gives up the last share, so neither pointer may be used after this line.
    ParticleSystem::ReleaseSharedData(buffer, modules, kMemBaseObject);
}

TEST(ParticleSystem, NewSystemsHoldTheDefaultsAndCountEmissionsUpToTheMaximum)
{
    ParticleSystem* system = NewParticleSystem();
    EXPECT_EQ(system->GetSettings().lengthInSec, 5.0f);
    EXPECT_TRUE(system->GetSettings().looping);
    EXPECT_EQ(system->GetMaxParticles(), 1000u);
    EXPECT_EQ(system->GetBuffer().GetShareCount(), 1);
    system->GetModules().initial.maxNumParticles = 4;
    system->Emit(3);
    // Only one of these three fits: 3 are alive and the maximum is 4. The surplus is dropped and
    // the call still emits what there is room for.
    system->Emit(3);
    EXPECT_EQ(system->GetParticleCount(), 4u);
    Object::DestroyAndFree(system);
}

// The modules the ten-per-second test leaves out, field by field against their construction values.
TEST(ParticleSystemModules, EveryOtherModuleStartsAtItsDefaults)
{
    ParticleSystemModules m;
    const ShapeModule& shape = m.shape;
    EXPECT_TRUE(shape.enabled);
    EXPECT_EQ(shape.type, 4);
    EXPECT_EQ(shape.angle, 25.0f);
    EXPECT_EQ(shape.length, 5.0f);
    EXPECT_EQ(shape.boxThickness, Vector3f(0, 0, 0));
    EXPECT_EQ(shape.radiusThickness, 1.0f);
    EXPECT_EQ(shape.donutRadius, 0.2f);
    EXPECT_EQ(shape.m_Scale, Vector3f(1, 1, 1));
    EXPECT_EQ(shape.m_Mesh.GetInstanceID(), 0);
    EXPECT_TRUE(shape.m_UseMeshColors && !shape.m_UseMeshMaterialIndex && !shape.alignToDirection);
    EXPECT_EQ(shape.randomDirectionAmount + shape.sphericalDirectionAmount + shape.randomPositionAmount, 0.0f);
    // Radius and arc have the same type and differ only in their starting value, so one loop
    // checks both.
    for (const auto& [range, value] : {std::pair{&shape.radius, 1.0f}, std::pair{&shape.arc, 360.0f}})
    {
        EXPECT_EQ(range->value, value);
        EXPECT_EQ(range->mode, kMultiModeRandom);
        EXPECT_EQ(range->spread, 0.0f);
        EXPECT_EQ(range->speed.GetScalar(), 1.0f);
    }
    EXPECT_EQ(m.emission.rateOverDistance.GetScalar(), 0.0f);
    EXPECT_EQ(m.emission.m_Bursts[0].cycleCount, 1u);
    EXPECT_EQ(m.emission.m_Bursts[0].maxCount, 30u);

    const UVModule& uv = m.uv;
    EXPECT_FALSE(uv.enabled);
    EXPECT_EQ(uv.frameOverTime.GetMode(), kMinMaxCurveCurve);
    EXPECT_FLOAT_EQ(uv.frameOverTime.GetScalar(), 0.9999f);
    EXPECT_EQ(uv.startFrame.GetScalar(), 0.0f);
    EXPECT_EQ(uv.tilesX * uv.tilesY, 1);
    EXPECT_EQ(uv.cycles, 1.0f);
    // As a signed number, -1 has every bit set.
    EXPECT_EQ(uv.uvChannelMask, -1);
    EXPECT_TRUE(uv.randomRow);
    // The list starts with one entry that refers to no sprite, not empty. The size is asserted
    // because the next line indexes into it.
    ASSERT_EQ(uv.sprites.size(), 1u);
    EXPECT_EQ(uv.sprites[0].sprite.GetInstanceID(), 0);

    const CollisionModule& collision = m.collision;
    EXPECT_FALSE(collision.enabled);
    EXPECT_EQ(collision.type, kPlaneCollision);
    EXPECT_EQ(collision.m_Bounce.GetScalar(), 1.0f);
    EXPECT_EQ(collision.m_Dampen.GetScalar(), 0.0f);
    EXPECT_EQ(collision.maxKillSpeed, 10000.0f);
    EXPECT_EQ(collision.radiusScale, 1.0f);
    EXPECT_EQ(collision.collidesWith.m_Bits, 0xFFFFFFFFu);
    EXPECT_EQ(collision.maxCollisionShapes, 256);
    EXPECT_EQ(collision.voxelSize, 0.5f);
    EXPECT_TRUE(collision.multiplyColliderForceByCollisionAngle && collision.collidesWithDynamic);
    EXPECT_FALSE(collision.collisionMessages || collision.interiorCollisions);

    EXPECT_EQ(m.trigger.inside, 1);
    EXPECT_EQ(m.trigger.outside + m.trigger.enter + m.trigger.exit, 0);
    EXPECT_EQ(m.trigger.radiusScale, 1.0f);
    EXPECT_TRUE(m.sub.subEmitters.empty());

    const TrailModule& trail = m.trail;
    EXPECT_FALSE(trail.enabled);
    EXPECT_EQ(trail.ratio, 1.0f);
    EXPECT_EQ(trail.lifetime.GetScalar(), 1.0f);
    EXPECT_EQ(trail.minVertexDistance, 0.2f);
    EXPECT_TRUE(trail.dieWithParticles && trail.sizeAffectsWidth && trail.inheritParticleColor);
    EXPECT_FALSE(trail.worldSpace || trail.sizeAffectsLifetime || trail.generateLightingData);
    EXPECT_EQ(trail.colorOverTrail.GetMode(), kMinMaxGradientColor);

    EXPECT_EQ(m.velocity.z.GetScalar(), 0.0f);
    EXPECT_EQ(m.rotation.x.GetScalar(), 0.0f);
    EXPECT_FALSE(m.noise.remapEnabled);
    EXPECT_EQ(m.noise.positionAmount.GetScalar(), 1.0f);
    EXPECT_EQ(m.noise.octaveScale, 2.0f);
    EXPECT_EQ(m.lights.ratio, 0.0f);
    EXPECT_EQ(m.lights.intensityCurve.GetScalar(), 1.0f);
    EXPECT_EQ(m.customData.mode[0] + m.customData.mode[1], 0);
    EXPECT_EQ(m.customData.vector[1][2].GetScalar(), 0.0f);
}

// A system added to a GameObject gets its renderer; the reset gives a fresh seed and the defaults back,
// except the custom space and what modules take only at construction.
TEST(ParticleSystem, ResetAddsTheRendererDrawsASeedAndKeepsWhatIsSetOnce)
{
    // The list of component names ends with nullptr. The renderer is not in it, so finding one
    // below shows that adding the system brought it along.
    GameObject* host = NewGameObjectWithComponents("Sparks", "Transform", "ParticleSystem", nullptr);
    ParticleSystem* system = host->QueryComponent<ParticleSystem>();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(host->QueryComponent<ParticleSystemRenderer>(), nullptr);

    // This reference and the one to the modules are used again after the reset, which also
    // requires the reset to work in place and not replace the objects.
    ParticleSystemMainSettings& settings = system->GetSettings();
    settings.lengthInSec = 2;
    settings.looping = false;
    settings.moveWithCustomTransform.SetInstanceID(77);
    ParticleSystemModules& m = system->GetModules();
    m.initial.maxNumParticles = 5;
    m.shape.type = 1;
    m.shape.m_Mesh.SetInstanceID(41);
    m.shape.m_MeshRenderer.SetInstanceID(42);
    m.shape.m_SkinnedMeshRenderer.SetInstanceID(43);
    // The last part of each pair matters here: the planes, the trigger shapes and the meshes are
    // references that survive the reset, while plain values in the same modules, such as
    // maxKillSpeed, go back to their defaults.
    m.collision.planes[5].SetInstanceID(51);
    m.collision.maxKillSpeed = 3;
    m.trigger.shapes[2].SetInstanceID(61);
    m.trigger.inside = 0;
    m.clampVelocity.x.Init(kMinMaxCurveConstant, 7.0f);
    m.lights.light.SetInstanceID(71);
    m.lights.maxLights = 2;

    // A copy, not a reference: drawing from it predicts the next number without advancing the
    // registry's own generator. It has to be taken right before the reset, since any draw in
    // between would make the prediction wrong.
    XorShiftRandom next = GetParticleSystemRegistry()->random;
    const int32_t expectedSeed = int32_t(next.Next());
    system->ResetDefaults();
    EXPECT_EQ(settings.randomSeed, expectedSeed) << "the registry's next number";
    EXPECT_EQ(settings.lengthInSec, 5.0f);
    EXPECT_TRUE(settings.looping);
    EXPECT_EQ(settings.moveWithCustomTransform.GetInstanceID(), 77);
    EXPECT_EQ(m.initial.maxNumParticles, 1000);
    EXPECT_EQ(m.shape.type, 4);
    EXPECT_EQ(m.shape.m_Mesh.GetInstanceID(), 41);
    EXPECT_EQ(m.shape.m_MeshRenderer.GetInstanceID(), 42);
    EXPECT_EQ(m.shape.m_SkinnedMeshRenderer.GetInstanceID(), 43);
    EXPECT_EQ(m.collision.planes[5].GetInstanceID(), 51);
    EXPECT_EQ(m.collision.maxKillSpeed, 10000.0f);
    EXPECT_EQ(m.trigger.shapes[2].GetInstanceID(), 61);
    EXPECT_EQ(m.trigger.inside, 1);
    EXPECT_EQ(m.clampVelocity.x.GetScalar(), 7.0f);
    EXPECT_EQ(m.lights.light.GetInstanceID(), 71);
    EXPECT_EQ(m.lights.maxLights, 20);

    // A renderer is there: the reset adds no second one and logs nothing.
    LogCapture log;
    system->ResetDefaults();
    EXPECT_TRUE(log.Entries().empty());
    int renderers = 0;
    // Counts over all components because a query for one renderer would not reveal a second.
    for (int i = 0; i < host->GetComponentCount(); ++i)
        renderers += host->GetComponentAtIndex(i).Is<ParticleSystemRenderer>() ? 1 : 0;
    EXPECT_EQ(renderers, 1);
    // The host owns the system and its renderer, so destroying it ends them as well; the system
    // must not be freed separately.
    DestroyObjectImmediateChecked(host, true);
}

// Starting to play reserves the estimate of what can live at once; a playing system keeps its room.
TEST(ParticleSystem, PlayingReservesTheEstimatedParticles)
{
    GameObject* host = NewGameObjectWithComponents("Sparks", "Transform", "ParticleSystem", nullptr);
    ParticleSystem* system = host->QueryComponent<ParticleSystem>();
    ParticleSystemModules& m = system->GetModules();
    // Adds one burst of up to 100 to the default rate, so the estimate has to take both sources
    // into account.
    m.emission.m_BurstCount = 1;
    m.emission.m_Bursts[0].maxCount = 100;
    EXPECT_EQ(system->GetBuffer().GetCapacity(), 0u);
    system->Play(false);
    // The rate of 10 a second over a lifetime of 5 seconds gives the 50, so the sum is 150. The
    // capacity of 160 lies above it: what is checked is the room in the buffer, not the bare
    // estimate.
    EXPECT_EQ(system->GetBuffer().GetCapacity(), 160u) << "50 from the rate and 100 in the burst";
    m.emission.rateOverTime.Init(kMinMaxCurveConstant, 1000.0f);
    // At 1000 a second the estimate would be far above 160, so the unchanged capacity shows that a
    // second Play on a playing system reserves nothing more.
    system->Play(false);
    EXPECT_EQ(system->GetBuffer().GetCapacity(), 160u);
    DestroyObjectImmediateChecked(host, true);
}
