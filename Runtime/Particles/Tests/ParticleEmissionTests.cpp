/*
 * Drives emission, simulation, sub-emitter events, closed-form records and message delivery
 * directly and compares the resulting particle arrays with numbers worked out by hand. Apart from
 * the message case, the cases build a bare system, set module values, call a free function such as
 * EmitParticles or SimulateParticles with the fixture's context, and read particles back by index.
 * A fixed random seed and a copy of the generator let a case know the seeds before they are drawn.
 * The message case uses real game objects whose recorders append to one shared log, so it clears
 * the log before delivering.
 */
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleEmission.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records the particle messages its game object receives, as "tag:message:argument's tag", with whether
// immediate destruction was allowed then.
class ParticleMessageRecorder : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(ParticleMessageRecorder, Component)
public:
    ParticleMessageRecorder(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    std::string tag;
};

// InitializeClass is handed over here as the class's initializer; it is what installs the two
// message callbacks for the recorder.
PLIMO_REGISTER_CLASS(ParticleMessageRecorder, 900901, .initializer = &ParticleMessageRecorder::InitializeClass);

namespace
{
// A function-local static, built on first use and shared by the recorders of the whole process.
// Entries stay until a case clears them.
std::vector<std::string>& ParticleMessages()
{
    static std::vector<std::string> log;
    return log;
}

// The message is a template argument, so each instantiation is a plain function that can be
// registered as a callback and still has its message's name at hand.
template <const MessageDef& Message>
void RecordParticleMessage(Object* receiver, int, MessageData& data)
{
    // The dash stays when the message carries no object or when the object has no recorder; a
    // trigger message therefore logs as "emitter:OnParticleTrigger:-".
    std::string other = "-";
    if (GameObject* go = static_cast<GameObject*>(data.GetObject()))
        if (ParticleMessageRecorder* r = go->QueryComponent<ParticleMessageRecorder>())
            other = r->tag;
    // Read while the message is being handled. If delivery left immediate destruction allowed, the
    // suffix would make the logged string differ from the expected one.
    const bool destroyForbidden = (GetDisallowedCallsMask() & kDisallowImmediateDestruction) != 0;
    ParticleMessages().push_back(static_cast<ParticleMessageRecorder*>(receiver)->tag + ":" + Message.name + ":" +
                                 other + (destroyForbidden ? "" : " (destroy allowed)"));
}
} // namespace

void ParticleMessageRecorder::InitializeClass()
{
    MessageDispatchTable& table = GetMessageHandler();
    table.RegisterClassCallback(GetClassTypeRecord(), kOnParticleCollision, &RecordParticleMessage<kOnParticleCollision>);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnParticleTrigger, &RecordParticleMessage<kOnParticleTrigger>);
}

namespace
{
// A bare system with a fixed seed: 5 s lifetime, speed 5, at most 1000, the emission pair at rest.
struct EmissionFixture
{
    EmissionFixture()
    {
        system = static_cast<ParticleSystem*>(
            Object::CreateObjectOfType(ParticleSystem::GetClassTypeRecord(), 0, kMemBaseObject));
        // The fixed seed makes the drawn particle seeds repeat from run to run.
        system->GetModules().initial.ResetSeed(21);
        // The cases read where the initial module alone puts particles.
        system->GetModules().shape.enabled = false;
        context.Init(*system);
    }
    ~EmissionFixture() { Object::DestroyAndFree(system); }
    ParticleBuffer& Buffer() { return system->GetBuffer(); }
    InitialModule& Initial() { return system->GetModules().initial; }

    // Owned by the fixture: created in the constructor and freed in the destructor.
    ParticleSystem* system;
    ParticleUpdateContext context;
};

// The four seeds the next spawn group draws.
void NextSeeds(const InitialModule& module, uint32_t out[4])
{
    // Works on a copy, so looking ahead does not advance the module's own generator and the next
    // emission still draws these four values.
    XorShiftRandom4 copy = module.startRandom;
    copy.Next(out);
}

// Ten units down keeps the closed-form results round: after one second the fall is 5 units and the
// speed 10.
struct FixedGravity : IPhysics
{
    Vector3f GetGravity() override { return Vector3f(0, -10, 0); }
};
} // namespace

// Emits 3, 3 and then 5 particles, so that both later emissions start from a count that is no
// multiple of four and must end up without a hole in the arrays.
TEST(ParticleEmission, NewParticlesFillWholeGroupsThenCloseTheGap)
{
    EmissionFixture f;
    f.Initial().maxNumParticles = 8;
    uint32_t first[4];
    // Has to come before the emission, which advances the generator.
    NextSeeds(f.Initial(), first);
    f.system->Emit(3);
    ASSERT_EQ(f.Buffer().GetParticleCount(), 3u) << "an empty buffer is written from 0";
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(f.Buffer().particleSeed[i], first[i]);
    // Starts at a count of 3. Were the gap up to the next group of four left open, the arrays
    // would end at 7 instead of 6.
    f.system->Emit(3);
    ASSERT_EQ(f.Buffer().GetParticleCount(), 6u);
    // Marks the live particles with 100 to 105, values that a particle born at the origin cannot
    // have, so an overwritten or moved one shows.
    for (size_t i = 0; i < 6; ++i)
        f.Buffer().position.x[i] = 100.0f + float(i);

    uint32_t next[4];
    NextSeeds(f.Initial(), next);
    // Five are asked for, but 8 - 6 leaves room for two.
    EXPECT_EQ(EmitParticles(f.context, f.Buffer(), 0, 5, 0.0f, 0.0f, 0.0f), 2u) << "cut at the maximum";
    ASSERT_EQ(f.Buffer().GetParticleCount(), 8u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(f.Buffer().position.x[i], 100.0f + float(i)) << "the live particles stay put";
    // Written at 8 and 9, moved to 6 and 7 in order.
    EXPECT_EQ(f.Buffer().particleSeed[6], next[0]);
    EXPECT_EQ(f.Buffer().particleSeed[7], next[1]);
    EXPECT_EQ(f.Buffer().position.x[6], 0.0f);
    EXPECT_EQ(f.Buffer().velocity.z[7], 5.0f) << "the start speed along the emitter's z";
}

// With six live particles and a maximum of 4 the room is 4 - 6 = -2, which must count as no room:
// nothing is added and no live particle is removed.
TEST(ParticleEmission, AMaximumLoweredBelowTheCountEmitsNothingAndKeepsTheParticles)
{
    EmissionFixture f;
    f.system->Emit(6);
    f.Initial().maxNumParticles = 4;
    // The particle count alone would not reveal seeds drawn for a discarded spawn; comparing the
    // generator's state does.
    const XorShiftRandom4 before = f.Initial().startRandom;
    f.system->Emit(2);
    EXPECT_EQ(f.system->GetParticleCount(), 6u);
    EXPECT_EQ(f.Initial().startRandom.w[0], before.w[0]) << "nothing was spawned";
    EXPECT_LE(f.Buffer().GetParticleCount(), f.Buffer().GetCapacity());
}

TEST(ParticleEmission, SpreadParticlesAreAgedAlongTheStepAndBurstsAreNot)
{
    struct Case
    {
        // How many of the leading particles are spread over the step; the rest of the emission
        // counts as bursts, which start at age 0.
        uint64_t spread;
        float ages[4];
    };
    // With a spacing of 0.25 s and three of four spread, the ages are 0, 0.25 and 0.5 s, and the
    // fourth, a burst particle, stays at 0.
    const Case cases[] = {{0, {0, 0, 0, 0}}, {3, {0, 0.25f, 0.5f, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.spread);
        EmissionFixture f;
        f.system->GetState().emission.spacing = 0.25f;
        f.system->GetState().emission.carry = 0.0f;
        ASSERT_EQ(EmitParticles(f.context, f.Buffer(), c.spread, 4, 1.0f, 1.0f, 0.0f), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            // Age is stored as a percentage of the 5 s lifetime: 0.25 s gives 5, and at speed 5
            // the particle has moved 1.25 units.
            EXPECT_FLOAT_EQ(f.Buffer().agePercent[i], c.ages[i] * 100.0f / 5.0f);
            EXPECT_FLOAT_EQ(f.Buffer().position.z[i], 5.0f * c.ages[i]) << "moved by its first age step";
        }
    }
}

TEST(ParticleEmission, StartSpeedAndInheritedVelocityUseTheirOwnSeedOffsets)
{
    for (int32_t space : {kWorldSpace, kLocalSpace})
    {
        SCOPED_TRACE(space);
        EmissionFixture f;
        f.system->GetSettings().moveWithTransform = space;
        f.system->GetState().emitterVelocity = Vector3f(2, 0, 0);
        // Init gives the upper constant and SetMinScalar the lower one, so the speed is 1 + 2r for
        // a random r between 0 and 1.
        f.Initial().startSpeed.Init(kMinMaxCurveTwoConstants, 3.0f);
        f.Initial().startSpeed.SetMinScalar(1.0f);
        InheritVelocityModule& inherit = f.system->GetModules().inheritVelocity;
        inherit.enabled = true;
        // The factor is 1 + r, which with an emitter speed of 2 along x gives an inherited
        // velocity between 2 and 4.
        inherit.m_Curve.Init(kMinMaxCurveTwoConstants, 2.0f);
        inherit.m_Curve.SetMinScalar(1.0f);
        ASSERT_EQ(EmitParticles(f.context, f.Buffer(), 0, 4, 0.0f, 0.0f, 0.0f), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            // The expected values are recomputed from the particle's stored seed with a separate
            // salt per property. If emission used one salt for both, or drew from the generator in
            // sequence, they would not match.
            const uint32_t seed = f.Buffer().particleSeed[i];
            EXPECT_FLOAT_EQ(f.Buffer().velocity.z[i], 1.0f + 2.0f * ModuleRandom01(seed, kStartSpeedSalt));
            const float inherited = space == kWorldSpace ? 2.0f * (1.0f + ModuleRandom01(seed, kInheritVelocitySalt)) : 0.0f;
            EXPECT_FLOAT_EQ(f.Buffer().velocity.x[i], inherited) << "inherited in world space only";
        }
    }

    // In curve mode the factor depends on the particle's age, so it cannot be folded into the
    // velocity at birth. The emitter's velocity of 4 is stored in its own column instead, and the
    // plain velocity stays 0.
    EmissionFixture curve;
    curve.system->GetSettings().moveWithTransform = kWorldSpace;
    curve.system->GetState().emitterVelocity = Vector3f(0, 4, 0);
    curve.system->GetModules().inheritVelocity.enabled = true;
    curve.system->GetModules().inheritVelocity.m_Curve.Init(kMinMaxCurveCurve, 1.0f);
    // The column has to exist before the emission writes to it.
    ASSERT_TRUE(curve.Buffer().SetHasInheritedVelocity(true));
    curve.system->Emit(2);
    EXPECT_EQ(curve.Buffer().inheritedVelocity.y[1], 4.0f) << "a curve factor is applied over the lifetime";
    EXPECT_EQ(curve.Buffer().velocity.y[1], 0.0f);
}

// A kill fills the hole with the last particle, so the same index must be looked at again. The
// second half covers trails that outlive their particles.
TEST(ParticleEmission, KillsReexamineTheMovedParticleAndTrailsKeepTheDead)
{
    EmissionFixture f;
    f.system->Emit(4);
    ParticleBuffer& b = f.Buffer();
    for (size_t i = 0; i < 4; ++i)
        b.position.x[i] = float(i);
    // Particles 0 and 3 are dead. Killing 0 moves 3 into its place; that one is dead too, so 2
    // moves in next, which leaves 2 and 1 in that order.
    b.agePercent[0] = 150.0f;
    b.agePercent[3] = 101.0f;
    // A step of zero length leaves positions and ages as set, so the x values still identify the
    // particles.
    SimulateParticles(f.context, b, 0, 0.0f);
    ASSERT_EQ(b.GetParticleCount(), 2u);
    EXPECT_EQ(b.position.x[0], 2.0f) << "the dead last particle moved into 0 was killed as well";
    EXPECT_EQ(b.position.x[1], 1.0f);

    EmissionFixture t;
    t.system->GetModules().trail.enabled = true;
    t.system->GetModules().trail.dieWithParticles = false;
    ASSERT_TRUE(t.Buffer().SetHasTrailHistory(true));
    t.system->Emit(2);
    // Particle 0 keeps three trail points and particle 1 none, so one of the two may go at once.
    t.Buffer().trailHistory.count[0] = 3;
    t.Buffer().trailHistory.count[1] = 0;
    // Ten seconds outlast the 5 s lifetime of both particles.
    SimulateParticles(t.context, t.Buffer(), 0, 10.0f);
    ASSERT_EQ(t.Buffer().GetParticleCount(), 1u) << "the particle without trail points died";
    // The kept particle is stopped and its age is pinned to the dead value, so it neither drifts
    // on nor ages further while its trail remains.
    EXPECT_EQ(t.Buffer().velocity.z[0], 0.0f);
    EXPECT_EQ(t.Buffer().moduleVelocity.z[0], 0.0f);
    EXPECT_EQ(t.Buffer().agePercent[0], ParticleDeadAgePercent());
    t.Buffer().trailHistory.count[0] = 0;
    SimulateParticles(t.context, t.Buffer(), 0, 0.01f);
    EXPECT_EQ(t.Buffer().GetParticleCount(), 0u) << "killed once its trail is empty";
}

TEST(ParticleEmission, AParticleDeadWithinItsFirstStepRaisesItsDeathEvents)
{
    struct Case
    {
        // The second case has its minimum of 5 above its maximum of 4; the count then comes out as
        // the minimum.
        uint32_t minCount, maxCount, perDeath;
    };
    for (const Case c : {Case{3, 3, 3}, Case{5, 4, 5}})
    {
        SCOPED_TRACE(c.minCount);
        EmissionFixture parent;
        EmissionFixture child;
        EmissionModule& bursts = child.system->GetModules().emission;
        bursts.m_BurstCount = 1;
        bursts.m_Bursts[0].minCount = c.minCount;
        bursts.m_Bursts[0].maxCount = c.maxCount;
        // The context keeps a pointer to this record, so the record has to live until the emission
        // below is done.
        const SubEmitterRecord death{0, 0, 0, kSubEmitterInheritColor, child.system};
        parent.context.subEmitters = &death;
        parent.context.deathCount = 1;
        parent.Initial().startLifetime.Init(kMinMaxCurveConstant, 0.1f);
        parent.Initial().startColor.ResetToWhite(kMinMaxGradientColor);
        parent.Initial().startColor.maxColor = ColorRGBA(1, 0, 0, 1);
        parent.system->GetState().emission.spacing = 0.25f;
        // Ages 0, 0.25, 0.5 and 0.75 s of a 1 s step: three outlive their 0.1 s at once.
        EXPECT_EQ(EmitParticles(parent.context, parent.Buffer(), 4, 4, 1.0f, 1.0f, 0.0f), 1u);
        // Three deaths with 3 or 5 particles per burst make 9 or 15 children.
        ASSERT_EQ(child.Buffer().GetParticleCount(), 3u * c.perDeath);
        EXPECT_EQ(child.Buffer().color[0], ColorRGBA8(255, 0, 0, 255)) << "the parent's colour is inherited";
    }
}

TEST(ParticleEmission, SubEmitterEventsEmitUnlessOlderThanTheTargetsLifetime)
{
    EmissionFixture target;
    target.system->GetSettings().moveWithTransform = kWorldSpace;
    // Zeroes the fields that are not set below.
    SubEmitterEvent event{};
    event.target = target.system;
    event.position = Vector3f(1, 2, 3);
    event.velocity = Vector3f(10, 0, 0);
    event.color = ColorRGBA8(255, 255, 255, 255);
    event.size = Vector3f(1, 1, 1);
    event.count = 3;
    // Six seconds exceed the 5 s lifetime, so particles of this event would already be dead at
    // birth.
    event.age = 6.0f;
    EmitFromSubEmitterEvent(event);
    EXPECT_EQ(target.Buffer().GetParticleCount(), 0u) << "older than the 5 s start lifetime";

    event.age = 0.1f;
    EmitFromSubEmitterEvent(event);
    ASSERT_EQ(target.Buffer().GetParticleCount(), 3u);
    // Heading along the event's velocity at 5 units/s, from the event's place, inheriting its velocity as
    // world systems do, then aged in steps of 0.02 s up to the event's age.
    EXPECT_NEAR(target.Buffer().agePercent[0], 0.1f / 5.0f * 100.0f, 0.05f);
    // The event's 10 units/s sets the direction here; the speed is the start speed of 5. After 0.1
    // s that adds 0.5 to the x position of 1.
    EXPECT_NEAR(target.Buffer().velocity.x[0], 5.0f, 1e-4f);
    EXPECT_NEAR(target.Buffer().position.x[0], 1.0f + 0.1f * 5.0f, 1e-3f);
    EXPECT_NEAR(target.Buffer().position.y[0], 2.0f, 1e-4f);
    EXPECT_EQ(target.Initial().emitTint, ColorRGBA8(255, 255, 255, 255)) << "the overrides are reset";
}

TEST(ParticleEmission, ClosedFormRecordsAreCutAgedAndMaterialisedWithGravity)
{
    FixedGravity physics;
    // The physics pointer is global while the object lives on this stack frame, hence the reset to
    // null at the end of the case.
    SetIPhysics(&physics);
    EmissionFixture f;
    f.Initial().maxNumParticles = 10;
    f.Initial().startSpeed.Init(kMinMaxCurveConstant, 2.0f);
    f.Initial().gravityModifier.Init(kMinMaxCurveConstant, 1.0f);
    // Three requests for 6 against a maximum of 10: the first is taken whole, the second is cut to
    // 4 and the third finds no room and leaves no record.
    RecordProceduralEmission(*f.system, 0, 6, 0.0f, 0.0f);
    RecordProceduralEmission(*f.system, 0, 6, 0.5f, 0.0f);
    RecordProceduralEmission(*f.system, 0, 6, 0.7f, 0.0f);
    dynamic_array<ParticleProceduralEmission>& records = f.system->GetState().proceduralEmissions;
    ASSERT_EQ(records.size(), 2u) << "the third had no room left";
    EXPECT_EQ(records[1].count, 4);
    AgeProceduralEmissions(*f.system, 1.0f);
    EXPECT_EQ(records[0].age, 1.0f);

    // Particles are computed from the records' ages without stepping. The buffer is rebuilt rather
    // than appended to, which is why later calls end with 4 and 0 particles.
    MaterialiseProceduralEmissions(f.context, f.Buffer());
    ParticleBuffer& b = f.Buffer();
    ASSERT_EQ(b.GetParticleCount(), 10u);
    // One second old: 2 units/s along z and half of g t^2 downwards.
    EXPECT_FLOAT_EQ(b.position.z[0], 2.0f);
    EXPECT_FLOAT_EQ(b.position.y[0], -5.0f);
    EXPECT_FLOAT_EQ(b.velocity.y[9], -10.0f);
    EXPECT_FLOAT_EQ(b.velocity.z[9], 2.0f);
    EXPECT_FLOAT_EQ(b.agePercent[9], 20.0f);

    // A last record past its particles' lifetime is dropped; an earlier one stays.
    records[0].age = 9.0f;
    MaterialiseProceduralEmissions(f.context, f.Buffer());
    EXPECT_EQ(b.GetParticleCount(), 4u);
    EXPECT_EQ(records.size(), 2u);
    // Now the last record has expired as well and is dropped, while the expired one before it
    // stays, so one record remains.
    records[1].age = 9.0f;
    MaterialiseProceduralEmissions(f.context, f.Buffer());
    EXPECT_EQ(b.GetParticleCount(), 0u);
    EXPECT_EQ(records.size(), 1u);
    SetIPhysics(nullptr);
}

// Delivery sends a pair of messages for a run of events with the same collider, one to the emitter
// and one to the collider's object, and then the trigger message.
TEST(ParticleEmission, CollisionMessagesGoOncePerColliderRunAndTriggersClampAges)
{
    GameObject* emitter = NewGameObjectWithComponents("Emitter", "Transform", "ParticleSystem",
                                                      "ParticleMessageRecorder", nullptr);
    GameObject* wall = NewGameObjectWithComponents("Wall", "Transform", "ParticleMessageRecorder", nullptr);
    GameObject* floor = NewGameObjectWithComponents("Floor", "Transform", "ParticleMessageRecorder", nullptr);
    emitter->QueryComponent<ParticleMessageRecorder>()->tag = "emitter";
    ParticleMessageRecorder* wallCollider = wall->QueryComponent<ParticleMessageRecorder>();
    ParticleMessageRecorder* floorCollider = floor->QueryComponent<ParticleMessageRecorder>();
    wallCollider->tag = "wall";
    floorCollider->tag = "floor";
    ParticleSystem& system = *emitter->QueryComponent<ParticleSystem>();
    ParticleBuffer& b = system.GetBuffer();
    b.SetRecordsCollisionEvents(true);
    // Two wall events in a row form one run, floor starts another, and the last ID is one for
    // which no message is expected.
    for (int32_t id : {wallCollider->GetInstanceID(), wallCollider->GetInstanceID(), floorCollider->GetInstanceID(),
                       123456789})
        b.collisionEvents.push_back(ParticleCollisionRecord{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}, id, id});
    system.Emit(2);
    // Five times the lifetime; delivery with triggers must bring it down to the dead value.
    b.agePercent[1] = 500.0f;

    ParticleMessages().clear();
    // With both flags off nothing is sent, and the recorded events are still there for the next
    // call.
    DeliverParticleMessages(system, false, false);
    EXPECT_TRUE(ParticleMessages().empty());
    DeliverParticleMessages(system, true, true);
    EXPECT_EQ(ParticleMessages(),
              (std::vector<std::string>{"emitter:OnParticleCollision:wall", "wall:OnParticleCollision:emitter",
                                        "emitter:OnParticleCollision:floor", "floor:OnParticleCollision:emitter",
                                        "emitter:OnParticleTrigger:-"}));
    EXPECT_EQ(b.agePercent[1], ParticleDeadAgePercent());
    EXPECT_EQ(b.agePercent[0], 0.0f);
    EXPECT_EQ(GetDisallowedCallsMask() & kDisallowImmediateDestruction, 0u) << "allowed again afterwards";
    for (GameObject* go : {emitter, wall, floor})
        DestroyObjectImmediateChecked(go, true);
}
