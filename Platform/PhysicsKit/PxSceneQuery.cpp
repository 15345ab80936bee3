#include "Platform/PhysicsKit/PxGeometryQuery.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"

namespace physx
{
namespace
{
// Sorts one candidate before its geometry test; eNONE skips it.
PxQueryHitType::Enum PreFilterShape(const PxShape& shape, const PxRigidStatic& actor,
                                    const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall,
                                    PxHitFlags& hitFlags)
{
    if (!shape.getFlags().isSet(PxShapeFlag::eSCENE_QUERY_SHAPE))
        return PxQueryHitType::eNONE;
    if (filterCall != nullptr && filterData.flags.isSet(PxQueryFlag::ePREFILTER))
        return filterCall->preFilter(filterData.data, &shape, &actor, hitFlags);
    return filterData.flags.isSet(PxQueryFlag::eNO_BLOCK) ? PxQueryHitType::eTOUCH : PxQueryHitType::eBLOCK;
}

// Adds a touch to the buffer, flushing it when full; false when the callback ends the query.
template <typename HitType>
bool AddTouch(PxHitCallback<HitType>& hits, const HitType& hit)
{
    if (hits.maxNbTouches == 0)
        return true;
    hits.touches[hits.nbTouches++] = hit;
    if (hits.nbTouches < hits.maxNbTouches)
        return true;
    const bool go = hits.processTouches(hits.touches, hits.nbTouches);
    hits.nbTouches = 0;
    return go;
}

// The last touches go to processTouches; true when anything was found.
template <typename HitType>
bool FinishQuery(PxHitCallback<HitType>& hits, bool touched)
{
    if (hits.nbTouches > 0)
        hits.processTouches(hits.touches, hits.nbTouches);
    hits.finalizeQuery();
    return hits.hasBlock || touched;
}
} // namespace

bool PxScene::raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance,
                      PxHitCallback<PxRaycastHit>& hits, PxHitFlags hitFlags,
                      const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall)
{
    hits.hasBlock = false;
    hits.nbTouches = 0;
    const bool anyHit = filterData.flags.isSet(PxQueryFlag::eANY_HIT);
    const bool postFilter = filterCall != nullptr && filterData.flags.isSet(PxQueryFlag::ePOSTFILTER);
    bool touched = false;
    for (PxU32 a = 0; a < m_Actors.size(); ++a)
    {
        PxRigidStatic& actor = *m_Actors[a];
        PxShape* shapes[8];
        for (PxU32 start = 0, count; (count = actor.getShapes(shapes, 8, start)) > 0; start += count)
            for (PxU32 s = 0; s < count; ++s)
            {
                PxShape& shape = *shapes[s];
                PxHitFlags flags = hitFlags;
                PxQueryHitType::Enum type = PreFilterShape(shape, actor, filterData, filterCall, flags);
                if (type == PxQueryHitType::eNONE)
                    continue;
                const PxReal reach = hits.hasBlock ? hits.block.distance : distance;
                PxGeomRaycastHit found;
                if (!PxGeometryQuery::raycast(origin, unitDir, shape.getGeometry(), PxShapeGlobalPose(shape),
                                              reach, found))
                    continue;
                PxRaycastHit hit;
                hit.actor = &actor;
                hit.shape = &shape;
                hit.flags = flags;
                hit.position = found.position;
                hit.normal = found.normal;
                hit.distance = found.distance;
                if (postFilter)
                    type = filterCall->postFilter(filterData.data, hit);
                if (type == PxQueryHitType::eTOUCH)
                {
                    touched = true;
                    if (!AddTouch(hits, hit))
                        return FinishQuery(hits, touched);
                }
                else if (type == PxQueryHitType::eBLOCK &&
                         (!hits.hasBlock || hit.distance < hits.block.distance))
                {
                    hits.block = hit;
                    hits.hasBlock = true;
                    if (anyHit)
                        return FinishQuery(hits, touched);
                }
            }
    }
    return FinishQuery(hits, touched);
}

bool PxScene::overlap(const PxBoxGeometry& box, const PxTransform& pose, PxHitCallback<PxOverlapHit>& hits,
                      const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall)
{
    hits.hasBlock = false;
    hits.nbTouches = 0;
    const bool postFilter = filterCall != nullptr && filterData.flags.isSet(PxQueryFlag::ePOSTFILTER);
    bool touched = false;
    for (PxU32 a = 0; a < m_Actors.size(); ++a)
    {
        PxRigidStatic& actor = *m_Actors[a];
        PxShape* shapes[8];
        for (PxU32 start = 0, count; (count = actor.getShapes(shapes, 8, start)) > 0; start += count)
            for (PxU32 s = 0; s < count; ++s)
            {
                PxShape& shape = *shapes[s];
                PxHitFlags flags;
                PxQueryHitType::Enum type = PreFilterShape(shape, actor, filterData, filterCall, flags);
                if (type == PxQueryHitType::eNONE ||
                    !PxGeometryQuery::overlapBox(box, pose, shape.getGeometry(), PxShapeGlobalPose(shape)))
                    continue;
                PxOverlapHit hit;
                hit.actor = &actor;
                hit.shape = &shape;
                if (postFilter)
                    type = filterCall->postFilter(filterData.data, hit);
                if (type == PxQueryHitType::eTOUCH)
                {
                    touched = true;
                    if (!AddTouch(hits, hit))
                        return FinishQuery(hits, touched);
                }
                else if (type == PxQueryHitType::eBLOCK && !hits.hasBlock)
                {
                    hits.block = hit;
                    hits.hasBlock = true;
                }
            }
    }
    return FinishQuery(hits, touched);
}
} // namespace physx
