/*
 * Checks how particles react to trigger volumes: being killed, being listed for callbacks, and
 * being tested along the path of a step. The fixture replaces the global raycast interface with
 * one that treats a thin horizontal slab as the volume and records what it was asked, and it
 * points the module at a gate object. The tests step the module over particles at chosen heights,
 * then read ages, callback lists or the recorded calls. The earlier interface is put back when the
 * fixture ends.
 */
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/Modules/TriggerModule.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <gtest/gtest.h>

#include <vector>

// Stands in for the physics collider class, which the particle module finds by name.
class Collider : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(Collider, Component)
public:
    Collider(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
};
// Registration makes the type known under its name, which creating the gate with a "Collider"
// component relies on.
PLIMO_REGISTER_CLASS(Collider, 900903);

namespace
{
// A slab lo <= y <= hi that a particle's swept sphere touches when its path from start to end overlaps it.
class SlabRaycast final : public IRaycast
{
public:
    void TestParticleBatchCollision(dynamic_array<ParticleTriggerGroup>& groups, Object* const* colliders,
                                    int32_t colliderCount) override
    {
        // The list of colliders is that of the latest call, while starts keeps growing over all
        // calls.
        seen.assign(colliders, colliders + colliderCount);
        for (ParticleTriggerGroup& g : groups)
            for (int k = 0; k < 4; ++k)
            {
                // All four lanes are handled, so starts may also hold values from lanes without a
                // particle.
                starts.push_back(g.startY[k]);
                // The path becomes a range of heights widened by the radius. From 2 to -2 with
                // radius 0 it covers the slab although neither end lies in it; at rest at 3 it
                // misses.
                const float a = std::min(g.startY[k], g.endY[k]) - g.radius[k];
                const float b = std::max(g.startY[k], g.endY[k]) + g.radius[k];
                g.result[k] = (b >= lo && a <= hi) ? 1 : 0;
            }
    }
    bool RaycastClosest(const Ray&, float, uint32_t, int32_t, Hit&) override { return false; }
    void RaycastAll(const Ray&, float, uint32_t, int32_t, dynamic_array<Hit>&) override {}
    Object* GetHitGameObject(const Hit&) override { return nullptr; }

    float lo = 0.95f, hi = 1.05f;
    std::vector<Object*> seen;
    std::vector<float> starts;
};

// Particles at rest at the heights given, of size 0, and a gate game object whose collider comes after
// its transform.
struct TriggerFixture : ModuleTestParticles
{
    explicit TriggerFixture(std::initializer_list<float> heights) : ModuleTestParticles(heights.size())
    {
        settings.moveWithTransform = kWorldSpace;
        context.settings = &settings;
        context.state = &state;
        size_t i = 0;
        for (float y : heights)
        {
            SetVector(buffer.position, i, Vector3f(0, y, 0));
            // Size 0 leaves the centre alone to decide. The index moves on here, after both writes
            // for the particle.
            buffer.birthSize.x[i++] = 0.0f;
        }
        gate = NewGameObjectWithComponents("Gate", "Transform", "Collider", nullptr);
        module.enabled = true;
        // The reference names the transform and not the collider, so the module has to find the
        // collider on the same object.
        module.shapes[0].SetInstanceID(gate->GetComponentAtIndex(0).GetInstanceID());
        previous = GetIRaycast();
        SetIRaycast(&raycast);
    }
    ~TriggerFixture()
    {
        // The global must stop pointing at the raycast member before that member is destroyed.
        SetIRaycast(previous);
        if (gate != nullptr)
            DestroyObjectImmediateChecked(gate, true);
    }
    void Step() { module.UpdateTriggers(context, buffer, 0, 0.1f); }
    // A kill shows in the age, so the particle keeps its index and can still be asked about after
    // the step.
    bool Dead(size_t i) const { return !IsParticleAlive(buffer.agePercent[i]); }

    TriggerModule module;
    ParticleUpdateContext context;
    SlabRaycast raycast;
    IRaycast* previous = nullptr;
    GameObject* gate = nullptr;
};

std::vector<uint32_t> ListOf(const dynamic_array<uint32_t>& list)
{
    return std::vector<uint32_t>(list.begin(), list.end());
}
} // namespace

TEST(TriggerModule, InsideKillByDefaultAndEnterKillAlike)
{
    for (const bool byEnter : {false, true})
    {
        SCOPED_TRACE(byEnter ? "enter = kill" : "defaults");
        // The slab reaches from 0.95 to 1.05, so 1.0 and 0.97 are inside and 3.0 is not.
        TriggerFixture f({1.0f, 3.0f, 0.97f});
        if (byEnter)
        {
            // Being inside is ignored here, so a death can come only from entering.
            f.module.inside = kTriggerIgnore;
            f.module.enter = kTriggerKill;
        }
        f.Step();
        EXPECT_TRUE(f.Dead(0));
        EXPECT_FALSE(f.Dead(1));
        EXPECT_TRUE(f.Dead(2));
        EXPECT_FALSE(f.buffer.HasTriggerInsideBits()) << "no previous state is kept for a kill on entering";
        EXPECT_EQ(f.raycast.seen, std::vector<Object*>{&f.gate->GetComponentAtIndex(1)});
    }
}

TEST(TriggerModule, CallbacksListEachOutcomeAndExitsAfterTheCollidersGoAway)
{
    // Five particles do not fit one group of four, so index 4 in the lists shows that indices run
    // on across groups.
    TriggerFixture f({1.0f, 3.0f, 0.97f, 5.0f, 1.02f});
    f.module.inside = kTriggerCallback;
    f.module.outside = kTriggerCallback;
    f.module.enter = kTriggerCallback;
    f.module.exit = kTriggerCallback;
    f.Step();
    EXPECT_EQ(ListOf(f.buffer.triggerInside), (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_EQ(ListOf(f.buffer.triggerOutside), (std::vector<uint32_t>{1, 3}));
    // Nothing was inside before the first step, so each particle found inside also counts as
    // entering.
    EXPECT_EQ(ListOf(f.buffer.triggerEnter), (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_TRUE(f.buffer.triggerExit.empty());

    // Particle 2 leaves; the enter list keeps the first step's entries until they are delivered.
    ModuleTestParticles::SetVector(f.buffer.position, 2, Vector3f(0, 2, 0));
    f.Step();
    // The inside list holds the result of this step only, unlike the enter list, which still names
    // particle 2.
    EXPECT_EQ(ListOf(f.buffer.triggerInside), (std::vector<uint32_t>{0, 4}));
    EXPECT_EQ(ListOf(f.buffer.triggerExit), (std::vector<uint32_t>{2}));
    EXPECT_EQ(ListOf(f.buffer.triggerEnter), (std::vector<uint32_t>{0, 2, 4}));

    // Emptied by hand so that what appears next comes from the loss of the collider alone.
    f.buffer.triggerExit.clear();
    DestroyObjectImmediateChecked(f.gate, true);
    // Keeps the fixture's destructor from destroying the gate a second time.
    f.gate = nullptr;
    f.Step();
    EXPECT_EQ(ListOf(f.buffer.triggerExit), (std::vector<uint32_t>{0, 4})) << "every particle still inside";
    f.Step();
    // The list is not emptied before this step, so a second report would give {0, 4, 0, 4}. The
    // inside bits, cleared by the first report, prevent it.
    EXPECT_EQ(ListOf(f.buffer.triggerExit), (std::vector<uint32_t>{0, 4})) << "reported once";
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FALSE(f.buffer.triggerInsideBits.test(i)) << i;
}

TEST(TriggerModule, AFastParticleIsTestedAlongItsWholeStep)
{
    TriggerFixture f({-2.0f});
    // From y = 2 to y = -2 in one step: through the slab without ending in it.
    ModuleTestParticles::SetVector(f.buffer.velocity, 0, Vector3f(0, -40, 0));
    f.Step();
    ASSERT_FALSE(f.raycast.starts.empty());
    // The start is worked back from the present position: -2 - (-40 x 0.1) = 2.
    EXPECT_FLOAT_EQ(f.raycast.starts[0], 2.0f);
    EXPECT_TRUE(f.Dead(0));
}

TEST(TriggerModule, OneColliderNamedSixTimesIsTestedSixTimes)
{
    TriggerFixture f({3.0f});
    for (TriggerModule::ShapeReference& shape : f.module.shapes)
        shape.SetInstanceID(f.gate->GetComponentAtIndex(0).GetInstanceID());
    f.Step();
    EXPECT_EQ(f.raycast.seen, std::vector<Object*>(6, &f.gate->GetComponentAtIndex(1)));

    f.module.radiusScale = 0.0f;
    f.module.CheckConsistency();
    // The scale has a lower limit of 0.01, so a stored 0 does not survive the check.
    EXPECT_EQ(f.module.radiusScale, 0.01f);
}
