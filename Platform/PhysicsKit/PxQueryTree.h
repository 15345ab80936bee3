#pragma once

#include "Platform/PhysicsKit/PxKitMemory.h"
#include "Platform/PhysicsKit/PxScene.h"

// Kit-internal: the scene's bounding-volume tree over the world boxes of its shapes, rebuilt on the next
// query after any actor, pose or geometry change. Leaves hold up to four shapes.
namespace physx
{
class PxRigidStatic;
class PxShape;

namespace kit
{
class QueryTree
{
public:
    struct Node
    {
        PxBounds3 bounds;
        // Inner node: children at first and first + 1; leaf: count shapes from first.
        PxU32 first;
        PxU32 count;
    };
    struct Entry
    {
        PxShape* shape;
        PxRigidStatic* actor;
        PxBounds3 bounds;
    };

    void markDirty() { m_Dirty = true; }
    void rebuild(const Array<PxRigidStatic*>& actors);
    bool isDirty() const { return m_Dirty; }
    const Node& node(PxU32 i) const { return m_Nodes[i]; }
    PxU32 nodeCount() const { return m_Nodes.size(); }
    const Entry& entry(PxU32 i) const { return m_Entries[i]; }

private:
    // Fills node with the entries [begin, end), splitting them below it; false when out of memory.
    bool build(PxU32 node, PxU32 begin, PxU32 end);

    Array<Node> m_Nodes;
    Array<Entry> m_Entries;
    bool m_Dirty = true;
};
} // namespace kit
} // namespace physx
