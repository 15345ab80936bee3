/*
 * Sweeps each particle's movement of the step against the chosen colliders and acts on the
 * outcome. UpdateTriggers resolves the shapes to colliders, packs the sweeps in groups of four,
 * hands them to the physics interface as one batch, then reads one result per particle. Callback
 * actions list particle indices in the buffer and kill actions only raise the age, so indices stay
 * valid throughout. Bits kept in the buffer from one step to the next tell entering and leaving
 * from staying.
 */
#include "Runtime/Particles/Modules/TriggerModule.h"

#include "Runtime/Particles/Modules/ParticleModuleSupport.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

namespace
{
// The first collider of the game object the reference's component belongs to; physics sits above
// particles, so the class is found by name.
Object* FirstCollider(const TriggerModule::ShapeReference& reference, const TypeRecord* colliderType)
{
    if (reference.GetInstanceID() == 0 || colliderType == nullptr)
        return nullptr;
    Object* object = Object::FindInstanceIDInMap(reference.GetInstanceID());
    if (object == nullptr || !object->Is<Component>())
        return nullptr;
    GameObject* owner = static_cast<Component*>(object)->GetGameObjectPtr();
    if (owner == nullptr)
        return nullptr;
    // The first match in component order wins; further colliders on the same object are not looked
    // at.
    for (int i = 0; i < owner->GetComponentCount(); ++i)
    {
        Component& component = owner->GetComponentAtIndex(i);
        if (component.GetTypeRecord()->IsDerivedFrom(colliderType))
            return &component;
    }
    return nullptr;
}

void SetTriggerColumn(ParticleTriggerGroup& g, int k, int32_t index, const Vector3f& start, const Vector3f& end,
                      float radius)
{
    SetSweepColumn(g, k, index, start, end, radius);
    // The groups start uninitialized, so the result must be cleared here; a column that no test
    // marks then reads as outside.
    g.result[k] = 0;
}
} // namespace

void TriggerModule::UpdateTriggers(const ParticleUpdateContext& c, ParticleBuffer& b, size_t first, float dt) const
{
    // Cleared ahead of the early returns, so a step that ends early leaves no indices from a
    // previous one in these lists.
    b.triggerInside.clear();
    b.triggerOutside.clear();
    const size_t count = b.GetParticleCount();
    if (first == count)
        return;
    if (inside == kTriggerIgnore && outside == kTriggerIgnore && enter == kTriggerIgnore && exit == kTriggerIgnore)
        return;
    b.SetHasTriggerInsideBits(NeedsInsideBits());
    const bool bits = b.HasTriggerInsideBits();
    const float dead = ParticleDeadAgePercent();

    const TypeRecord* colliderType = GetTypeRegistry().FindTypeByName("Collider");
    Object* colliders[kShapeCount];
    int32_t colliderCount = 0;
    for (const ShapeReference& reference : shapes)
        if (Object* collider = FirstCollider(reference, colliderType))
            colliders[colliderCount++] = collider;
    // With nothing left to test against, particles that were inside count as having left: exit
    // acts on them once and the bits are cleared. The inside and outside actions do not run.
    if (colliderCount == 0)
    {
        if (bits)
        {
            for (size_t i = 0; i < count; ++i)
            {
                if (!b.triggerInsideBits.test(i))
                    continue;
                if (exit == kTriggerCallback)
                    b.triggerExit.push_back(uint32_t(i));
                else if (exit == kTriggerKill)
                    b.agePercent[i] = dead;
            }
            b.triggerInsideBits.reset_all();
        }
        return;
    }

    const size_t n = count - first;
    dynamic_array<ParticleTriggerGroup> groups(kMemTempAlloc);
    // Rounds up to whole groups: 6 particles need 2. There is at least one, since the empty case
    // returned earlier, so groups.back() exists.
    groups.resize_uninitialized((n + 3) / 4);
    const bool world = c.settings->moveWithTransform == kWorldSpace;
    const Matrix4x4f& m = c.state->localToWorld;
    for (size_t i = first; i < count; ++i)
    {
        Vector3f p(b.position.x[i], b.position.y[i], b.position.z[i]);
        Vector3f start = ParticleStepStart(b, i, dt);
        // Particles simulated in another space are brought to world space, both ends of the sweep
        // alike.
        if (!world)
        {
            p = m.MultiplyPoint3(p);
            start = m.MultiplyPoint3(start);
        }
        // The radius is half the largest size times the scale: size 2 at scale 1 gives 1.
        SetTriggerColumn(groups[(i - first) / 4], int((i - first) % 4), int32_t(i), start, p,
                         radiusScale * 0.5f * ParticleLargestSize(b, i));
    }
    // Fills the unused columns of a partial group with copies of its first, so the batch reads no
    // uninitialized data. With 6 particles, columns 2 and 3 of the second group are filled. Their
    // index is count, one past the last particle, and their results are never read.
    ParticleTriggerGroup& last = groups.back();
    for (size_t k = n % 4; k != 0 && k < 4; ++k)
        SetTriggerColumn(last, int(k), int32_t(count), Vector3f(last.startX[0], last.startY[0], last.startZ[0]),
                         Vector3f(last.endX[0], last.endY[0], last.endZ[0]), last.radius[0]);
    // Without a physics interface the results keep their 0 and each particle counts as outside.
    if (IRaycast* raycast = GetIRaycast())
        raycast->TestParticleBatchCollision(groups, colliders, colliderCount);

    const auto isInside = [&](size_t i) { return groups[(i - first) / 4].result[(i - first) % 4] != 0; };
    if (inside == kTriggerCallback)
        for (size_t i = first; i < count; ++i)
            if (isInside(i))
                b.triggerInside.push_back(uint32_t(i));
    if (outside == kTriggerCallback)
        for (size_t i = first; i < count; ++i)
            if (!isInside(i))
                b.triggerOutside.push_back(uint32_t(i));
    if (bits)
    {
        // Must run before the loop below, which overwrites the previous state that enter and exit
        // are judged by.
        for (size_t i = first; i < count; ++i)
        {
            const bool now = isInside(i), before = b.triggerInsideBits.test(i);
            if (enter == kTriggerCallback && now && !before)
                b.triggerEnter.push_back(uint32_t(i));
            if (exit == kTriggerCallback && !now && before)
                b.triggerExit.push_back(uint32_t(i));
        }
        for (size_t i = first; i < count; ++i)
        {
            const bool now = isInside(i);
            // The old bit is tested before set() replaces it with this step's state.
            if (exit == kTriggerKill && !now && b.triggerInsideBits.test(i))
                b.agePercent[i] = dead;
            b.triggerInsideBits.set(i, now);
        }
    }
    for (size_t i = first; i < count; ++i)
    {
        const bool now = isInside(i);
        // Kill on enter needs no earlier state: a particle found inside is killed whether or not
        // it was inside before. That is why NeedsInsideBits() asks for the bits on enter only for
        // callbacks.
        if ((now && (inside == kTriggerKill || enter == kTriggerKill)) || (!now && outside == kTriggerKill))
            b.agePercent[i] = dead;
    }
}
