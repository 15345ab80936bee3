/*
 * Builds the bounding-volume tree that scene queries walk. rebuild collects one entry with a world
 * box for each shape of the given actors, then build splits the entries top-down, reordering them
 * in place so that every leaf is a contiguous range of m_Entries. Nodes refer to children and
 * entries by index. Running out of memory at any step leaves the tree marked dirty.
 */
#include "Platform/PhysicsKit/PxQueryTree.h"

#include "Platform/PhysicsKit/PxGeometryQuery.h"
#include "Platform/PhysicsKit/PxRigidStatic.h"
#include "Platform/PhysicsKit/PxShape.h"

#include <algorithm>

namespace physx
{
namespace kit
{
namespace
{
PxBounds3 Union(const PxBounds3& a, const PxBounds3& b)
{
    PxBounds3 u;
    u.minimum = PxVec3(std::min(a.minimum.x, b.minimum.x), std::min(a.minimum.y, b.minimum.y),
                       std::min(a.minimum.z, b.minimum.z));
    u.maximum = PxVec3(std::max(a.maximum.x, b.maximum.x), std::max(a.maximum.y, b.maximum.y),
                       std::max(a.maximum.z, b.maximum.z));
    return u;
}

// Twice the centre, since the sum is not halved; that is enough for comparing positions and
// spreads along an axis.
PxReal Centre(const PxBounds3& b, int axis)
{
    return axis == 0   ? b.minimum.x + b.maximum.x
           : axis == 1 ? b.minimum.y + b.maximum.y
                       : b.minimum.z + b.maximum.z;
}

constexpr PxU32 kLeafSize = 4;
} // namespace

void QueryTree::rebuild(const Array<PxRigidStatic*>& actors)
{
    m_Entries.clear();
    m_Nodes.clear();
    // Cleared up front and set again by each failure path. With no shapes the tree ends up clean
    // with no nodes, so readers must check nodeCount before taking node 0.
    m_Dirty = false;
    for (PxU32 a = 0; a < actors.size(); ++a)
    {
        PxShape* shapes[8];
        // Shapes are fetched in batches of 8 until a call returns none: 20 shapes come as 8, 8 and
        // 4.
        for (PxU32 start = 0, count; (count = actors[a]->getShapes(shapes, 8, start)) > 0; start += count)
            for (PxU32 s = 0; s < count; ++s)
            {
                Entry entry{
                    shapes[s], actors[a],
                    PxGeometryQuery::getWorldBounds(shapes[s]->getGeometry(), PxShapeGlobalPose(*shapes[s]))};
                if (!m_Entries.pushBack(entry))
                {
                    // Out of memory: leave the tree dirty so that the next query tries again.
                    m_Dirty = true;
                    return;
                }
            }
    }
    if (m_Entries.empty())
        return;
    // The root goes first; the nodes of a tree of n entries are fewer than 2n.
    Node root{};
    if (!m_Nodes.pushBack(root))
    {
        m_Dirty = true;
        return;
    }
    if (!build(0, 0, m_Entries.size()))
        m_Dirty = true;
}

bool QueryTree::build(PxU32 node, PxU32 begin, PxU32 end)
{
    const Entry& head = m_Entries[begin];
    PxBounds3 bounds = head.bounds;
    const PxVec3 headCentre(Centre(head.bounds, 0), Centre(head.bounds, 1), Centre(head.bounds, 2));
    PxBounds3 centres{headCentre, headCentre};
    for (PxU32 i = begin + 1; i < end; ++i)
    {
        const PxBounds3& b = m_Entries[i].bounds;
        bounds = Union(bounds, b);
        const PxVec3 c(Centre(b, 0), Centre(b, 1), Centre(b, 2));
        centres = Union(centres, PxBounds3{c, c});
    }
    m_Nodes[node].bounds = bounds;
    if (end - begin <= kLeafSize)
    {
        m_Nodes[node].first = begin;
        m_Nodes[node].count = end - begin;
        return true;
    }
    // Split at the median along the axis where the centres spread most.
    const PxVec3 spread(centres.maximum.x - centres.minimum.x, centres.maximum.y - centres.minimum.y,
                        centres.maximum.z - centres.minimum.z);
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
    // The split is by count, not position, so both halves are non-empty even when all centres
    // coincide, and the recursion ends. Nine entries become 4 and 5, and the 5 become 2 and 3.
    const PxU32 middle = begin + (end - begin) / 2;
    // Reorders the entries, so head no longer refers to the same shape after this.
    std::nth_element(m_Entries.begin() + begin, m_Entries.begin() + middle, m_Entries.begin() + end,
                     [axis](const Entry& a, const Entry& b)
                     { return Centre(a.bounds, axis) < Centre(b.bounds, axis); });
    const PxU32 first = m_Nodes.size();
    const Node child{};
    // Both children are added before either is built, because the descendants of the first would
    // otherwise land between them and break the first + 1 rule.
    if (!m_Nodes.pushBack(child) || !m_Nodes.pushBack(child))
        return false;
    m_Nodes[node].first = first;
    m_Nodes[node].count = 0;
    return build(first, begin, middle) && build(first + 1, middle, end);
}
} // namespace kit
} // namespace physx
