/*
 * Brings a system's emitter frame up to date from its transform and works out the box its
 * particles can occupy. RefreshEmitterFrame writes the matrices and scales into the runtime state,
 * RecomputeBounds reads them to build a box in the space the particles are kept in, and
 * StoreRendererBounds hands that box to the renderer in world space. The three pass their results
 * on through the runtime state, so they belong in that order: an old matrix gives an old box.
 */
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleBufferRequirements.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemLightCulling.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
float MaxComponent(const Vector3f& v)
{
    return std::max(std::max(v.x, v.y), v.z);
}

// Each side is tested separately, so this also works on the inverted infinite box RecomputeBounds
// starts from: the first point becomes both its minimum and its maximum.
void Widen(MinMaxAABB& box, const Vector3f& p)
{
    box.m_Min = Vector3f(std::min(box.m_Min.x, p.x), std::min(box.m_Min.y, p.y), std::min(box.m_Min.z, p.z));
    box.m_Max = Vector3f(std::max(box.m_Max.x, p.x), std::max(box.m_Max.y, p.y), std::max(box.m_Max.z, p.z));
}

// Every point of the box moved by every displacement of the other.
void Widen(MinMaxAABB& box, const MinMaxAABB& displacements)
{
    // A box from 0 to 10 on one axis with displacements from -1 to 2 becomes -1 to 12.
    box.m_Min = box.m_Min + displacements.m_Min;
    box.m_Max = box.m_Max + displacements.m_Max;
}

// The largest start value a curve's constant or pair of constants gives.
float LargestScalar(const MinMaxCurve& curve)
{
    // The two constants may be stored in either order, so both are compared.
    return curve.GetMode() == kMinMaxCurveTwoConstants ? std::max(curve.GetScalar(), curve.GetMinScalar())
                                                       : curve.GetScalar();
}
float SmallestScalar(const MinMaxCurve& curve)
{
    // A single value is capped at zero, so the range from smallest to largest includes the start
    // point: 5 gives 0, and -3 gives -3.
    return curve.GetMode() == kMinMaxCurveTwoConstants ? std::min(curve.GetScalar(), curve.GetMinScalar())
                                                       : std::min(0.0f, curve.GetScalar());
}
} // namespace

void ParticleSystem::RefreshEmitterFrame()
{
    ParticleRuntimeState& state = *m_State;
    // Must come before localToWorld is rewritten below, or the position of the last refresh is
    // lost.
    state.previousEmitterPosition = state.localToWorld.GetPosition();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
    // Without a transform the matrices and scales of the last refresh stay in force.
    if (transform == nullptr)
        return;
    switch (m_Settings->scalingMode)
    {
    case kLocalScaling:
        state.emitterScale = transform->GetLocalScale();
        state.shapeScale = Vector3f(1, 1, 1);
        // The scale of the parents is left out and only the object's own is applied: under a
        // parent scaled by 2, an object scaled by 3 emits at 3.
        state.localToWorld = transform->GetLocalToWorldMatrixNoScale();
        state.localToWorld.Scale(state.emitterScale);
        break;
    case kShapeScaling:
        // Only the shape takes the scale. The matrix has none, and an emitter scale of one keeps
        // RecomputeBounds from enlarging its margin.
        state.emitterScale = Vector3f(1, 1, 1);
        state.localToWorld = transform->GetLocalToWorldMatrixNoScale();
        state.shapeScale = transform->GetWorldScaleLossy();
        break;
    default:
        state.shapeScale = Vector3f(1, 1, 1);
        state.localToWorld = transform->GetLocalToWorldMatrix();
        state.emitterScale = transform->GetWorldScaleLossy();
        break;
    }
    // This also stays the result in custom space when the chosen transform cannot be found.
    state.emitterToSimulation = state.localToWorld;
    if (m_Settings->moveWithTransform == kCustomSpace)
    {
        Transform* custom = static_cast<Transform*>(
            Object::IDToPointer(m_Settings->moveWithCustomTransform.GetInstanceID()));
        if (custom != nullptr && custom->Is<Transform>())
        {
            // Points go from the emitter to the world and then into the custom transform. With no
            // rotation or scale, an emitter at x = 5 and a custom transform at x = 2 put the
            // emitter's origin at 3. The order of the product matters.
            Matrix4x4f inverse = custom->GetWorldToLocalMatrix();
            inverse *= state.localToWorld;
            state.emitterToSimulation = inverse;
        }
    }
    QuaternionToMatrix3x3(transform->GetLocalRotation(), state.emitterRotation);
    // A scale of zero on any axis leaves the matrix without an inverse; identity then stands in,
    // so later users still read a defined matrix.
    if (!InvertMatrix4x4Full(state.localToWorld, state.worldToLocal))
        state.worldToLocal.SetIdentity();
    // No physics service reaches particles yet, so there is no rigid body to sample.
    state.rigidbodyValid = false;
    // The object cannot be null here, since the transform found above came from it.
    const ParticleSystemRenderer* renderer = gameObject->QueryComponent<ParticleSystemRenderer>();
    ParticleRendererNeeds needs;
    if (renderer != nullptr)
    {
        needs.meshes = renderer->GetSettings().m_RenderMode == kParticleRenderMesh;
        needs.noiseSums = renderer->GetVertexStreams().layout.usesNoiseSum;
        needs.noiseImpulses = renderer->GetVertexStreams().layout.usesNoiseImpulse;
    }
    ConfigureParticleBuffer(*m_Modules, needs, state, *m_Buffer);
    if (m_Modules->lights.enabled)
    {
        RegisterParticleSystemLightCulling();
        m_Modules->lights.AcquireTemplate();
    }
}

// Simulated particles are measured where they are. In closed form the box is instead derived from
// the start values and modules, covering a whole lifetime. Both ways end with a margin for the
// size of the particles.
void ParticleSystem::RecomputeBounds()
{
    ParticleRuntimeState& state = *m_State;
    const ParticleBuffer& buffer = *m_Buffer;
    const ParticleSystemModules& modules = *m_Modules;
    const float inf = std::numeric_limits<float>::infinity();
    MinMaxAABB box(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    const bool world = m_Settings->moveWithTransform == kWorldSpace;
    const float lifetime = LargestScalar(modules.initial.startLifetime);
    if (!state.supportsProcedural || state.proceduralBlocked)
    {
        const size_t count = buffer.GetParticleCount();
        for (size_t i = 0; i < count; ++i)
            Widen(box, Vector3f(buffer.position.x[i], buffer.position.y[i], buffer.position.z[i]));
        if (count == 0)
        {
            // With no particles the box would still be inverted and infinite, so it shrinks to a
            // point: the emitter's position in world space, the origin in the other spaces.
            const Vector3f at = world ? state.localToWorld.GetPosition() : Vector3f(0, 0, 0);
            box = MinMaxAABB(at, at);
        }
    }
    else
    {
        // Where a particle can reach within its life: along the emitter's z at the start speeds, then
        // carried by gravity.
        const float s0 = SmallestScalar(modules.initial.startSpeed);
        const float s1 = LargestScalar(modules.initial.startSpeed);
        // Zero takes part because a particle starts at the emitter. Speeds of -1 and 3 with a
        // lifetime of 2 reach from z = -2 to z = 6.
        const float z0 = std::min(std::min(0.0f, s0 * lifetime), s1 * lifetime);
        const float z1 = std::max(std::max(0.0f, s0 * lifetime), s1 * lifetime);
        box = MinMaxAABB(Vector3f(0, 0, z0), Vector3f(0, 0, z1));
        if (modules.shape.enabled)
        {
            float bounds[6] = {box.m_Min.x, box.m_Min.y, box.m_Min.z, box.m_Max.x, box.m_Max.y, box.m_Max.z};
            const float distances[2] = {s0 * lifetime, s1 * lifetime};
            modules.shape.ComputeBounds(bounds, state.shapeScale, distances);
            box = MinMaxAABB(Vector3f(bounds[0], bounds[1], bounds[2]),
                             Vector3f(bounds[3], bounds[4], bounds[5]));
        }
        // Half of g times the square of the time: a lifetime of 2 and a modifier of 1 give a fall
        // of 19.62.
        Vector3f fall = Vector3f(0, -9.81f, 0) * (0.5f * lifetime * lifetime * modules.initial.gravityModifier.GetScalar());
        if (!world)
            fall = state.worldToLocal.MultiplyVector3(fall);
        const float fallComponents[3] = {fall.x, fall.y, fall.z};
        float* mins[3] = {&box.m_Min.x, &box.m_Min.y, &box.m_Min.z};
        float* maxs[3] = {&box.m_Max.x, &box.m_Max.y, &box.m_Max.z};
        for (int k = 0; k < 3; ++k)
        {
            // A particle passes through every stage of the fall from none to all of it, so only
            // the side it falls towards moves out and the other stays where it was.
            if (fallComponents[k] > 0)
                *maxs[k] += fallComponents[k];
            else
                *mins[k] += fallComponents[k];
        }
        // What the velocity and force modules can move a particle by within its life.
        if (modules.velocity.enabled)
            Widen(box, modules.velocity.GetBoundsContribution(state.worldToLocal, lifetime));
        if (modules.force.enabled)
            Widen(box, modules.force.GetBoundsExtent(state.worldToLocal, lifetime));
    }
    float size = LargestScalar(modules.initial.startSize);
    if (modules.initial.size3D)
        size = std::max(size, std::max(LargestScalar(modules.initial.startSizeY), LargestScalar(modules.initial.startSizeZ)));
    // The corner of a unit square lies about 0.707 from its centre, so 0.71 of the size covers a
    // square turned any way. A size of 2 gives 1.42 unless maxParticleSize is larger.
    float margin = std::max(size * 0.71f, state.maxParticleSize);
    // Clamped at zero so that the margin cannot turn negative and shrink the box.
    margin *= std::max(MaxComponent(state.emitterScale), 0.0f);
    box.m_Min = box.m_Min - Vector3f(margin, margin, margin);
    box.m_Max = box.m_Max + Vector3f(margin, margin, margin);
    state.bounds = box;
}

void ParticleSystem::StoreRendererBounds()
{
    GameObject* owner = GetGameObjectPtr();
    if (owner == nullptr)
        return;
    ParticleSystemRenderer* renderer = owner->QueryComponent<ParticleSystemRenderer>();
    if (renderer == nullptr)
        return;
    const MinMaxAABB& box = m_State->bounds;
    AABB bounds(box.GetCenter(), box.GetExtent());
    // A world-space box is already in world coordinates, and transforming it would apply the
    // emitter's placement twice.
    if (m_Settings->moveWithTransform != kWorldSpace)
        bounds = TransformAABB(bounds, m_State->localToWorld);
    renderer->SetStoredBounds(bounds);
    renderer->MarkBoundsDirty();
}
