/*
 * Answers ray casts and box overlaps against a scene's shapes. Both queries reset the caller's hit
 * record, walk the candidates with VisitShapes and end in FinishQuery; they differ in the box test
 * that prunes the tree and in the exact geometry test. A candidate passes the pre-filter, the
 * geometry test and the post-filter in that order before it counts as a touch or a block. The hit
 * callback holds the running state: its nearest block shortens a ray during the walk, and a false
 * from processTouches ends the walk.
 */
#include "Platform/PhysicsKit/PxGeometryQuery.h"
#include "Platform/PhysicsKit/PxQueryTree.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace physx
{
namespace
{
// Sorts one candidate before its geometry test; eNONE skips it.
PxQueryHitType::Enum PreFilterShape(const PxShape& shape, const PxRigidStatic& actor,
                                    const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall,
                                    PxHitFlags& hitFlags)
{
    // Tested ahead of the callback, so the pre-filter is not asked about shapes that are closed to
    // queries.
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
    // Without a touch buffer the hit is dropped and the walk goes on; the caller's touched flag
    // still makes the query answer true.
    if (hits.maxNbTouches == 0)
        return true;
    // The index stays in range because a full buffer is emptied at once. With room for 2, the
    // second touch raises the count to 2, processTouches gets both, and the count returns to 0.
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
    // The answer is ignored, as there is no walk left to stop. After a flush the count is 0, so no
    // batch is handed over twice.
    if (hits.nbTouches > 0)
        hits.processTouches(hits.touches, hits.nbTouches);
    hits.finalizeQuery();
    // touched is needed beside the count, which reads 0 after a flush or when there is no buffer.
    return hits.hasBlock || touched;
}
// Hands visit the candidate shapes, through the query tree when it can be built, else every shape of every
// actor; enter says whether a box may hold shapes the query reaches, visit answers false to stop.
template <typename Enter, typename Visit>
void VisitShapes(kit::QueryTree* tree, const kit::Array<PxRigidStatic*>& actors, Enter enter, Visit visit)
{
    // Changes to the scene only mark the tree, and the next query pays for the rebuild. A query
    // can therefore write to the shared tree.
    if (tree != nullptr && tree->isDirty())
        tree->rebuild(actors);
    // A tree still dirty here could not be rebuilt. This path does not consult enter, so visit has
    // to do its own exact test.
    if (tree == nullptr || tree->isDirty())
    {
        for (PxU32 a = 0; a < actors.size(); ++a)
        {
            PxShape* shapes[8];
            // Fetches shapes in pages of 8: an actor with 10 gives 8, then 2, then 0, which ends
            // the loop.
            for (PxU32 start = 0, count; (count = actors[a]->getShapes(shapes, 8, start)) > 0; start += count)
                for (PxU32 s = 0; s < count; ++s)
                    if (!visit(*shapes[s], *actors[a]))
                        return;
        }
        return;
    }
    // An empty tree has no root, and the walk below starts by reading node 0.
    if (tree->nodeCount() == 0)
        return;
    // Median splits keep the depth near log2 of the shape count, far below the stack's size.
    PxU32 stack[96];
    PxU32 top = 0;
    stack[top++] = 0;
    while (top > 0)
    {
        const kit::QueryTree::Node& node = tree->node(stack[--top]);
        // Tested when a node is popped, not when it is pushed, so a block found in between can
        // still prune it.
        if (!enter(node.bounds))
            continue;
        // A positive count marks a leaf, whose entries run from first to first + count - 1. A
        // count of 0 marks an inner node, whose two children sit at first and first + 1.
        if (node.count > 0)
        {
            for (PxU32 i = node.first; i < node.first + node.count; ++i)
                if (!visit(*tree->entry(i).shape, *tree->entry(i).actor))
                    return;
        }
        else if (top + 2 <= 96)
        {
            // The second child goes in first, so the first child is popped next. One node out and
            // two in means the stack grows by at most one per level.
            stack[top++] = node.first + 1;
            stack[top++] = node.first;
        }
    }
}

// Whether the ray enters the box within reach.
bool RayEntersBox(const PxVec3& origin, const PxVec3& inverseDir, PxReal reach, const PxBounds3& box)
{
    // Narrows the stretch of the ray that lies inside the box, axis by axis. Starting at 0 rejects
    // boxes behind the origin and accepts an origin inside the box. From x = 0 along +x, a box
    // from 2 to 4 gives 2 to 4; with a reach of 1.5, leave is 1.5, below enter, and the answer is
    // false.
    PxReal enter = 0.0f, leave = reach;
    const PxReal o[3] = {origin.x, origin.y, origin.z};
    const PxReal inv[3] = {inverseDir.x, inverseDir.y, inverseDir.z};
    const PxReal lo[3] = {box.minimum.x, box.minimum.y, box.minimum.z};
    const PxReal hi[3] = {box.maximum.x, box.maximum.y, box.maximum.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // The ray does not advance along this axis, so it has to start between the two planes.
        // Going on to the multiplication could give 0 times infinity, a NaN.
        if (std::isinf(inv[axis]))
        {
            if (o[axis] < lo[axis] || o[axis] > hi[axis])
                return false;
            continue;
        }
        PxReal t0 = (lo[axis] - o[axis]) * inv[axis];
        PxReal t1 = (hi[axis] - o[axis]) * inv[axis];
        // A negative direction meets the far plane first, so the two are put in order.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

// Bounds are inclusive: a box ending at x = 1 touches one starting at x = 1.
bool BoxesTouch(const PxBounds3& a, const PxBounds3& b)
{
    return a.minimum.x <= b.maximum.x && b.minimum.x <= a.maximum.x && a.minimum.y <= b.maximum.y &&
           b.minimum.y <= a.maximum.y && a.minimum.z <= b.maximum.z && b.minimum.z <= a.maximum.z;
}

// Zero of either sign gives positive infinity, which RayEntersBox recognises as an axis without
// movement.
PxReal Inverse(PxReal v)
{
    return v != 0.0f ? 1.0f / v : std::numeric_limits<PxReal>::infinity();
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
    const PxVec3 inverseDir(Inverse(unitDir.x), Inverse(unitDir.y), Inverse(unitDir.z));
    // Evaluated again for each box and shape: after a block at 7 on a ray of 100, anything beyond
    // 7 is out of reach.
    auto reach = [&]() { return hits.hasBlock ? hits.block.distance : distance; };
    VisitShapes(
        m_QueryTree, m_Actors,
        [&](const PxBounds3& box) { return RayEntersBox(origin, inverseDir, reach(), box); },
        [&](PxShape& shape, PxRigidStatic& actor)
        {
            // A fresh copy for each shape, since PreFilterShape takes the flags by reference and a
            // change for one shape must not reach the next.
            PxHitFlags flags = hitFlags;
            PxQueryHitType::Enum type = PreFilterShape(shape, actor, filterData, filterCall, flags);
            if (type == PxQueryHitType::eNONE)
                return true;
            PxGeomRaycastHit found;
            if (!PxGeometryQuery::raycast(origin, unitDir, shape.getGeometry(), PxShapeGlobalPose(shape),
                                          reach(), found, flags))
                return true;
            PxRaycastHit hit;
            hit.actor = &actor;
            hit.shape = &shape;
            hit.flags = flags;
            hit.position = found.position;
            hit.normal = found.normal;
            hit.distance = found.distance;
            hit.faceIndex = found.faceIndex;
            // The post-filter's answer replaces the earlier type; eNONE matches neither branch
            // below, so the hit is dropped.
            if (postFilter)
                type = filterCall->postFilter(filterData.data, hit);
            if (type == PxQueryHitType::eTOUCH)
            {
                touched = true;
                return AddTouch(hits, hit);
            }
            // The strict comparison keeps the first of two blocks at equal distance.
            if (type == PxQueryHitType::eBLOCK && (!hits.hasBlock || hit.distance < hits.block.distance))
            {
                hits.block = hit;
                hits.hasBlock = true;
                return !anyHit;
            }
            return true;
        });
    return FinishQuery(hits, touched);
}

bool PxScene::overlap(const PxBoxGeometry& box, const PxTransform& pose, PxHitCallback<PxOverlapHit>& hits,
                      const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall)
{
    hits.hasBlock = false;
    hits.nbTouches = 0;
    const bool postFilter = filterCall != nullptr && filterData.flags.isSet(PxQueryFlag::ePOSTFILTER);
    bool touched = false;
    PxGeometryHolder query = PxGeometryHolder::of(box);
    const PxBounds3 reach = PxGeometryQuery::getWorldBounds(query, pose);
    VisitShapes(
        m_QueryTree, m_Actors, [&](const PxBounds3& bounds) { return BoxesTouch(bounds, reach); },
        [&](PxShape& shape, PxRigidStatic& actor)
        {
            PxHitFlags flags;
            PxQueryHitType::Enum type = PreFilterShape(shape, actor, filterData, filterCall, flags);
            if (type == PxQueryHitType::eNONE ||
                !PxGeometryQuery::overlapBox(box, pose, shape.getGeometry(), PxShapeGlobalPose(shape)))
                return true;
            PxOverlapHit hit;
            hit.actor = &actor;
            hit.shape = &shape;
            if (postFilter)
                type = filterCall->postFilter(filterData.data, hit);
            if (type == PxQueryHitType::eTOUCH)
            {
                touched = true;
                return AddTouch(hits, hit);
            }
            // Overlaps have no distance to rank by, so the first block found stays, and the walk
            // goes on to collect touches.
            if (type == PxQueryHitType::eBLOCK && !hits.hasBlock)
            {
                hits.block = hit;
                hits.hasBlock = true;
            }
            return true;
        });
    return FinishQuery(hits, touched);
}
} // namespace physx
