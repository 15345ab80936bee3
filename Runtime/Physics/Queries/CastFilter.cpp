/*
 * Decides, shape by shape, whether a scene query may report a candidate and as which kind of hit.
 * preFilter runs before the geometry test and works from the actor, the shape and the query's
 * filter words; postFilter runs on the computed hit and needs its distance. What passes gets the
 * block or touch type fixed in the constructor.
 */
#include "Runtime/Physics/Queries/CastFilter.h"

#include "Platform/PhysicsKit/PxRigidStatic.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/Physics/Colliders/Collider.h"

namespace
{
const Collider* ColliderOfQueryData(const physx::PxFilterData& data)
{
    // The querying collider's address is split over two words, word3 holding the high 32 bits and
    // word1 the low 32. Both words zero give null, which skips the pair test in preFilter.
    return reinterpret_cast<const Collider*>((static_cast<uintptr_t>(data.word3) << 32) | data.word1);
}
} // namespace

CastFilter::CastFilter(const physx::PxRigidStatic* ignoredActor, bool block, uint32_t layerMask,
                       bool hitTriggers)
    : m_HitType(block ? physx::PxQueryHitType::eBLOCK : physx::PxQueryHitType::eTOUCH),
      m_IgnoredActor(ignoredActor), m_LayerMask(layerMask), m_HitTriggers(hitTriggers)
{
}

physx::PxQueryHitType::Enum CastFilter::preFilter(const physx::PxFilterData& filterData,
                                                  const physx::PxShape* shape,
                                                  const physx::PxRigidStatic* actor, physx::PxHitFlags&)
{
    if (actor == m_IgnoredActor && m_IgnoredActor != nullptr)
        return physx::PxQueryHitType::eNONE;
    if (shape->getFlags().isSet(physx::PxShapeFlag::eTRIGGER_SHAPE) && !m_HitTriggers)
        return physx::PxQueryHitType::eNONE;
    // Static actors carry no body, so no body can have its collision detection off here.
    if (const Collider* querying = ColliderOfQueryData(filterData))
        if (const Collider* candidate = static_cast<const Collider*>(shape->userData))
            if (querying->IsIgnoringCollisionWith(*candidate))
                return physx::PxQueryHitType::eNONE;
    // The low five bits of word0 are the shape's layer; the & 31 keeps the shift within 32 bits.
    // Layer 8 tests bit 0x100 of the mask.
    if ((m_LayerMask & (1u << (shape->getQueryFilterData().word0 & 31))) == 0)
        return physx::PxQueryHitType::eNONE;
    return m_HitType;
}

physx::PxQueryHitType::Enum CastFilter::postFilter(const physx::PxFilterData&, const physx::PxQueryHit& hit)
{
    // The downcast holds for ray and sweep hits. An overlap hit carries no distance, so an overlap
    // filter has to override this or leave post-filtering off.
    return static_cast<const physx::PxLocationHit&>(hit).distance > 0.0f ? m_HitType
                                                                         : physx::PxQueryHitType::eNONE;
}
