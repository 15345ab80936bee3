/*
 * Checks how an emitter's transform is turned into matrices and scales, and how bounds are derived
 * from them. The fixture builds a scaled parent with an emitter below it; a case changes settings,
 * calls RefreshEmitterFrame or RecomputeBounds and reads the results from the runtime state. The
 * settings must be in place before those calls, since the state holds what was last computed.
 */
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/Tests/ParticleTestClock.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

namespace
{
// An emitter at (0, 0, 1) under a parent at (5, 0, 0) scaled by 2, in a world that does not play.
struct FrameFixture
{
    FrameFixture()
    {
        clock.playing = false;
        parent = NewGameObjectWithComponents("Parent", "Transform", nullptr);
        child = NewGameObjectWithComponents("Emitter", "Transform", "ParticleSystem", nullptr);
        Transform& p = *static_cast<Transform*>(parent->GetTransformComponent());
        Transform& c = *static_cast<Transform*>(child->GetTransformComponent());
        p.SetLocalPosition(Vector3f(5, 0, 0));
        p.SetLocalScale(Vector3f(2, 2, 2));
        // The local position set next passes through the parent's scale: (5, 0, 0) + 2 * (0, 0, 1)
        // puts the emitter at (5, 0, 2) in the world.
        c.SetParent(&p, false);
        c.SetLocalPosition(Vector3f(0, 0, 1));
        system = child->QueryComponent<ParticleSystem>();
        // The reach below is that of particles born at the emitter, without a shape.
        system->GetModules().shape.enabled = false;
    }
    ~FrameFixture()
    {
        // The child goes first, so its pointer is still good when it is used here.
        DestroyObjectImmediateChecked(child, true);
        DestroyObjectImmediateChecked(parent, true);
    }
    ParticleRuntimeState& State() { return system->GetState(); }

    // Declared before the objects and so destroyed after them; it is still alive while the
    // destructor body destroys them.
    ParticleTestClock clock;
    GameObject* parent;
    GameObject* child;
    ParticleSystem* system;
};

void ExpectVector(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}
} // namespace

TEST(ParticleEmitterFrame, TheScalingModeDecidesWhatTheParentsScaleReaches)
{
    const struct
    {
        // The local point (1, 0, 0) lands at x = 5 + 2 = 7 when the parent's scale reaches the
        // emitter, otherwise at 5 + 1 = 6. Its z is 2 in all three modes, because the emitter's
        // own place is scaled by the parent regardless.
        int32_t mode;
        Vector3f emitterScale, shapeScale;
        // Where the emitter's local point (1, 0, 0) lands.
        Vector3f unitX;
    } cases[] = {
        {kHierarchyScaling, {2, 2, 2}, {1, 1, 1}, {7, 0, 2}},
        {kLocalScaling, {1, 1, 1}, {1, 1, 1}, {6, 0, 2}},
        {kShapeScaling, {1, 1, 1}, {2, 2, 2}, {6, 0, 2}},
    };
    for (const auto& c : cases)
    {
        FrameFixture f;
        f.system->GetSettings().scalingMode = c.mode;
        f.system->RefreshEmitterFrame();
        ExpectVector(f.State().emitterScale, c.emitterScale, "emitter scale");
        ExpectVector(f.State().shapeScale, c.shapeScale, "shape scale");
        ExpectVector(f.State().localToWorld.MultiplyPoint3(Vector3f(1, 0, 0)), c.unitX, "local to world");
        // Mapping the expected world point back catches an inverse built with a different scale
        // than the forward matrix.
        ExpectVector(f.State().worldToLocal.MultiplyPoint3(c.unitX), Vector3f(1, 0, 0), "its inverse");
        EXPECT_FALSE(f.State().rigidbodyValid) << "no physics, no rigid-body sample";
    }
}

TEST(ParticleEmitterFrame, BoundsHoldTheParticlesOrTheirReachWithTheSizeMargin)
{
    FrameFixture f;
    f.system->GetSettings().scalingMode = kLocalScaling;
    f.system->RefreshEmitterFrame();
    ParticleSystemModules& modules = f.system->GetModules();
    modules.initial.startSize.Init(kMinMaxCurveConstant, 2.0f);
    // A start size of 2 grows the box by 1.42 on each side.
    const float margin = 2.0f * 0.71f;

    // Particle bounds: an empty local system is a point at the origin, grown by the margin.
    f.State().proceduralBlocked = true;
    // The blocked flag set above selects bounds taken from the particles themselves.
    f.system->RecomputeBounds();
    ExpectVector(f.State().bounds.m_Min, Vector3f(-margin, -margin, -margin), "empty min");
    ExpectVector(f.State().bounds.m_Max, Vector3f(margin, margin, margin), "empty max");
    f.system->GetSettings().moveWithTransform = kWorldSpace;
    f.system->RecomputeBounds();
    // In world space the empty box is centred on the emitter's world position rather than on the
    // origin.
    ExpectVector(f.State().bounds.GetCenter(), Vector3f(5, 0, 2), "an empty world system sits at the emitter");
    f.system->GetSettings().moveWithTransform = kLocalSpace;
    f.system->Emit(2);
    // One particle is moved to x = -3 and the other to z = 4, with the other coordinates left at
    // 0, so the box runs from (-3, 0, 0) to (0, 0, 4) before the margin.
    f.system->GetBuffer().position.x[0] = -3.0f;
    f.system->GetBuffer().position.z[1] = 4.0f;
    f.system->RecomputeBounds();
    ExpectVector(f.State().bounds.m_Min, Vector3f(-3 - margin, -margin, -margin), "particles min");
    ExpectVector(f.State().bounds.m_Max, Vector3f(margin, margin, 4 + margin), "particles max");

    // Closed form: along z at the start speeds over the lifetime, then down by gravity's reach.
    f.State().proceduralBlocked = false;
    // Closed-form bounds need support for it as well as the block lifted above.
    f.State().supportsProcedural = true;
    modules.initial.startLifetime.Init(kMinMaxCurveConstant, 2.0f);
    // Speeds from -1 to 3 over a 2 s lifetime reach from z = -2 to z = 6. The two live particles
    // no longer count.
    modules.initial.startSpeed.Init(kMinMaxCurveTwoConstants, 3.0f);
    modules.initial.startSpeed.SetMinScalar(-1.0f);
    f.system->RecomputeBounds();
    ExpectVector(f.State().bounds.m_Min, Vector3f(-margin, -margin, -2 - margin), "reach min");
    ExpectVector(f.State().bounds.m_Max, Vector3f(margin, margin, 6 + margin), "reach max");
}
