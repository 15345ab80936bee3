#pragma once

#include "Platform/PhysicsKit/PxQueryFiltering.h"

#include <cstdint>

// The engine's filter of the kit's scene queries: the ignored actor, triggers, bodies with collision
// detection off, ignored collider pairs and the layer mask decide before the geometry test; after it a
// hit at distance 0 (a ray starting inside) is dropped.
class CastFilter : public physx::PxQueryFilterCallback
{
public:
    CastFilter(const physx::PxRigidStatic* ignoredActor, bool block, uint32_t layerMask, bool hitTriggers);

    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                          const physx::PxRigidStatic* actor,
                                          physx::PxHitFlags& queryFlags) override;
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData& filterData,
                                           const physx::PxQueryHit& hit) override;

private:
    physx::PxQueryHitType::Enum m_HitType;
    const physx::PxRigidStatic* m_IgnoredActor;
    uint32_t m_LayerMask;
    bool m_HitTriggers;
};
