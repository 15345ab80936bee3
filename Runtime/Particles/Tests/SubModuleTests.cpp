/*
 * Checks the sub-emitter module from three sides: loading its version 1 layout, sorting its
 * entries into usable lists, and feeding child systems from live parent particles. The loading
 * tests write an old-layout struct to bytes with its type tree and read them back as the current
 * module. The other tests build real systems on game objects and list children directly in the
 * parent's module data. For emission, the context is initialised from the parent before the
 * sub-emitters are prepared, and the buffer must have its accumulators before EmitBirth runs.
 */
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace
{
// The stored layout of version 1: two systems per type in six loose fields.
struct OldSubModule
{
    DECLARE_SERIALIZE_TYPE("SubModule")
    bool enabled = true;
    // Two slots for each type in turn: 0 and 1 are birth, 2 and 3 collision, 4 and 5 death.
    SubEmitterData::EmitterReference fields[6];
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version marks the bytes as the old layout, which is what makes the current module
        // convert them.
        transfer.SetVersion(1);
        TRANSFER(enabled);
        // After the single bool the stream is padded, so the references start at an aligned
        // position.
        transfer.Align();
        // The names go into the type tree beside the data, and a field is found again by its name,
        // so their order here must match the slots.
        const char* names[6] = {"subEmitterBirth",     "subEmitterBirth1", "subEmitterCollision",
                                "subEmitterCollision1", "subEmitterDeath",  "subEmitterDeath1"};
        for (int i = 0; i < 6; ++i)
            transfer.Transfer(fields[i], names[i]);
    }
};

// Reduces the entries to pairs of instance ID and type in list order, so one comparison covers
// count, order and content. Properties are left out of it.
std::vector<std::pair<int32_t, int32_t>> EntriesOf(const SubModule& m)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const SubEmitterData& e : m.subEmitters)
        out.push_back({e.emitter.GetInstanceID(), e.type});
    return out;
}

SubModule ReadOld(OldSubModule& old)
{
    TypeTree tree;
    BuildTree(old, tree);
    dynamic_array<uint8_t> bytes = WriteToBytes(old);
    SubModule read;
    // The list holds one entry before the read. A single stored reference must still give exactly
    // one result, so the conversion has to replace what was there and not append to it.
    read.subEmitters.push_back(SubEmitterData());
    ReadByTree(tree, bytes, read);
    return read;
}

// Systems on their own game objects, destroyed with the fixture.
struct SubEmitterSystems
{
    ParticleSystem& Add(const char* name)
    {
        GameObject* go = NewGameObjectWithComponents(name, "Transform", "ParticleSystem", nullptr);
        objects.push_back(go);
        return *go->QueryComponent<ParticleSystem>();
    }
    ~SubEmitterSystems()
    {
        for (GameObject* go : objects)
            DestroyObjectImmediateChecked(go, true);
    }
    // Writes the entry straight into the parent's list without looking for repeats or inactive
    // children, so a test can set up the very cases the module must filter. It also enables the
    // module, since a disabled one reports no usable entries.
    static void List(ParticleSystem& parent, ParticleSystem& child, int32_t type, int32_t properties = 0)
    {
        SubEmitterData entry;
        entry.emitter.SetInstanceID(child.GetInstanceID());
        entry.type = type;
        entry.properties = properties;
        parent.GetModules().sub.subEmitters.push_back(entry);
        parent.GetModules().sub.enabled = true;
    }
    std::vector<GameObject*> objects;
};
} // namespace

TEST(SubModule, VersionOneFieldsConvertInTypeOrder)
{
    {
        SCOPED_TRACE("birth only");
        OldSubModule old;
        old.fields[0].SetInstanceID(2468);
        EXPECT_EQ(EntriesOf(ReadOld(old)), (std::vector<std::pair<int32_t, int32_t>>{{2468, 0}}));
    }
    {
        SCOPED_TRACE("second fields follow the first of their type");
        OldSubModule old;
        old.fields[1].SetInstanceID(12);
        old.fields[4].SetInstanceID(14);
        old.fields[5].SetInstanceID(16);
        // The null slots leave no entry behind: slot 1 gives type 0, slots 4 and 5 both give type
        // 2.
        EXPECT_EQ(EntriesOf(ReadOld(old)), (std::vector<std::pair<int32_t, int32_t>>{{12, 0}, {14, 2}, {16, 2}}));
    }
    {
        SCOPED_TRACE("all null");
        OldSubModule old;
        const SubModule read = ReadOld(old);
        // With no reference stored the list is not empty but holds one null entry of type 0, so
        // its length is no measure of how many sub-emitters there are.
        EXPECT_EQ(EntriesOf(read), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
        EXPECT_EQ(read.GetSubEmitterCapacity(), 0u) << "one empty entry counts as none";
    }
}

TEST(SubModule, UsableListDropsRepeatsAndInactiveObjectsAndKeepsTypesApart)
{
    SubEmitterSystems s;
    ParticleSystem& parent = s.Add("Parent");
    ParticleSystem& smoke = s.Add("Smoke");
    ParticleSystem& sparks = s.Add("Sparks");
    ParticleSystem& hidden = s.Add("Hidden");
    SubEmitterSystems::List(parent, smoke, kSubEmitterDeath);
    SubEmitterSystems::List(parent, smoke, kSubEmitterDeath);
    SubEmitterSystems::List(parent, hidden, kSubEmitterCollision);
    SubEmitterSystems::List(parent, sparks, kSubEmitterCollision, kSubEmitterInheritColor);
    SubEmitterSystems::List(parent, smoke, kSubEmitterBirth);
    // Switched off after it was listed, so the entry has to be judged by the object's state at the
    // time of the query.
    hidden.GetGameObject().SetActive(false);

    ParticleSystem* systems[8];
    int32_t properties[8];
    // The counts start at 9, more than the five listed entries could give, so a count left
    // unwritten would show.
    size_t birth = 9, collision = 9, death = 9;
    const SubModule& sub = parent.GetModules().sub;
    // Five entries shrink to three. They share one array with birth first, then collision, then
    // death, so the counts are needed to find where a type begins: collision at 1, death at 1 + 1
    // = 2.
    ASSERT_EQ(sub.GetUsableSubEmitters(systems, properties, birth, collision, death), 3u);
    EXPECT_EQ(birth, 1u);
    EXPECT_EQ(collision, 1u);
    EXPECT_EQ(death, 1u) << "one system named twice as death counts once, and again for birth";
    EXPECT_EQ(systems[0], &smoke);
    EXPECT_EQ(systems[1], &sparks);
    EXPECT_EQ(properties[1], kSubEmitterInheritColor);
    EXPECT_EQ(systems[2], &smoke);

    // The call before left 1 in each count, so this also shows that a disabled module resets them.
    parent.GetModules().sub.enabled = false;
    EXPECT_EQ(sub.GetUsableSubEmitters(systems, nullptr, birth, collision, death), 0u);
    EXPECT_EQ(birth + collision + death, 0u);
}

TEST(SubModule, BirthRecordsCarryTheChildsDelayAndWindow)
{
    SubEmitterSystems s;
    ParticleSystem& parent = s.Add("Parent");
    ParticleSystem& looping = s.Add("Looping");
    ParticleSystem& once = s.Add("Once");
    looping.GetSettings().looping = true;
    once.GetSettings().looping = false;
    once.GetSettings().lengthInSec = 2.0f;
    once.GetSettings().startDelay.Init(kMinMaxCurveConstant, 0.25f);
    once.GetModules().initial.startLifetime.Init(kMinMaxCurveConstant, 3.0f);
    SubEmitterSystems::List(parent, looping, kSubEmitterBirth);
    SubEmitterSystems::List(parent, once, kSubEmitterBirth, kSubEmitterInheritSize);
    // The same system is listed for birth and for death, so it gets a record under each type.
    SubEmitterSystems::List(parent, once, kSubEmitterDeath);

    ParticleUpdateContext c;
    c.Init(parent);
    PrepareSubEmitters(c, parent);
    ASSERT_EQ(c.birthCount, 2u);
    EXPECT_EQ(c.collisionCount, 0u);
    EXPECT_EQ(c.deathCount, 1u);
    // Birth records come in order of instance ID and not in the order of listing, so the test
    // works out which of the two is first.
    const bool loopingFirst = looping.GetInstanceID() < once.GetInstanceID();
    const SubEmitterRecord& l = c.Birth()[loopingFirst ? 0 : 1];
    const SubEmitterRecord& o = c.Birth()[loopingFirst ? 1 : 0];
    // A looping child's window has no end, which FLT_MAX expresses; the other keeps its length of
    // 2 s.
    EXPECT_EQ(l.duration, FLT_MAX);
    EXPECT_EQ(o.duration, 2.0f);
    EXPECT_EQ(o.startDelay, 0.25f);
    EXPECT_EQ(o.lifetime, 3.0f);
    EXPECT_EQ(o.properties, kSubEmitterInheritSize);
    EXPECT_EQ(c.Death()[0].system, &once);
    EXPECT_TRUE(once.GetState().isSubEmitter);
    // The records go with the context's contents, so l and o must not be used after this.
    c.Clear();
    EXPECT_EQ(c.subEmitters, nullptr);
    EXPECT_EQ(c.birthCount + c.deathCount, 0u);
}

// Parents inside the window feed their child; one exactly at the window's end does not.
TEST(SubModule, BirthEmissionRunsOverTheWindowOfEachParent)
{
    SubEmitterSystems s;
    ParticleSystem& parent = s.Add("Parent");
    ParticleSystem& child = s.Add("Child");
    child.GetSettings().looping = false;
    child.GetSettings().lengthInSec = 1.0f;
    child.GetModules().emission.rateOverTime.Init(kMinMaxCurveConstant, 100.0f);
    SubEmitterSystems::List(parent, child, kSubEmitterBirth);
    parent.Emit(2);
    ParticleBuffer& b = parent.GetBuffer();
    ASSERT_EQ(b.GetParticleCount(), 2u);
    ASSERT_TRUE(b.SetSubEmitterAccumulatorCount(1));
    // Lifetimes of 4 s: 0.5 s and exactly 1 s into their lives.
    for (size_t i = 0; i < 2; ++i)
    {
        b.invStartLifetime[i] = 0.25f;
        b.subEmitterAccumulator[0][i] = 0.0f;
    }
    // Time lived is the age fraction divided by invStartLifetime: 0.125 / 0.25 = 0.5 s, and 0.25 /
    // 0.25 = 1 s, the child's whole length.
    b.agePercent[0] = 12.5f;
    b.agePercent[1] = 25.0f;

    ParticleUpdateContext c;
    c.Init(parent);
    PrepareSubEmitters(c, parent);
    ASSERT_EQ(c.birthCount, 1u);
    // Only the first parent counts: 100 x 0.1 = 10 particles, with one either way for rounding. If
    // the second parent fed the child too, the count would come near 20 and break the upper bound.
    parent.GetModules().sub.EmitBirth(c, b, 0, 0.1f);
    EXPECT_GE(child.GetParticleCount(), 9u) << "100 a second over a 0.1 s step";
    EXPECT_LE(child.GetParticleCount(), 11u);
    EXPECT_EQ(b.subEmitterAccumulator[0][1], 0.0f) << "the parent at the window's end took no part";
    c.Clear();
}

// The first two birth sub-emitters carry their fraction of a particle per parent from step to step; a
// third starts each step from the parent's place in the child's rate.
TEST(SubModule, TwoBirthAccumulatorsAreKeptPerParticle)
{
    SubEmitterSystems s;
    ParticleSystem& parent = s.Add("Parent");
    ParticleSystem* children[3] = {&s.Add("A"), &s.Add("B"), &s.Add("C")};
    for (ParticleSystem* child : children)
    {
        child->GetSettings().looping = true;
        // At 15 a second a step of 0.1 s adds 1.5, so at least one whole particle is due whatever
        // fraction the parent starts from.
        child->GetModules().emission.rateOverTime.Init(kMinMaxCurveConstant, 15.0f);
        SubEmitterSystems::List(parent, *child, kSubEmitterBirth);
    }
    parent.Emit(1);
    ParticleBuffer& b = parent.GetBuffer();
    ParticleUpdateContext c;
    c.Init(parent);
    PrepareSubEmitters(c, parent);
    ASSERT_EQ(c.birthCount, 3u);
    // Two accumulators for three children, so one child has no stored fraction to start from and
    // must still emit.
    ASSERT_TRUE(b.SetSubEmitterAccumulatorCount(2));
    b.invStartLifetime[0] = 0.25f;
    b.agePercent[0] = 10.0f;
    // From 0.75 the step reaches 2.25, so the stored fraction has to change. Equal starts and
    // equal rates must leave equal fractions.
    b.subEmitterAccumulator[0][0] = b.subEmitterAccumulator[1][0] = 0.75f;
    parent.GetModules().sub.EmitBirth(c, b, 0, 0.1f);
    EXPECT_NE(b.subEmitterAccumulator[0][0], 0.75f);
    EXPECT_EQ(b.subEmitterAccumulator[0][0], b.subEmitterAccumulator[1][0]) << "the same fraction for both";
    for (ParticleSystem* child : children)
        EXPECT_GE(child->GetParticleCount(), 1u) << child->GetGameObject().GetName();
    c.Clear();
}
