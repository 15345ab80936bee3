#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Path/NavMeshPath.h"

#include <cstdint>

// A search node: where the search enters the polygon, the cost so far and with the heuristic, the
// closed and open bits over the parent's index + 1 (the next node's once the path is finished).
struct NavMeshNode
{
    static const uint32_t kClosed = 0x80000000u;
    static const uint32_t kOpen = 0x40000000u;
    static const uint32_t kParentMask = 0x3FFFFFFFu;

    Vector3f position;
    float cost;
    float total;
    uint32_t state;
    NavMeshPolyRef ref;

    uint32_t Parent() const { return state & kParentMask; }
    void SetParent(uint32_t indexPlusOne) { state = (state & ~kParentMask) | (indexPlusOne & kParentMask); }
};

// A fixed pool of nodes found by reference through an open hash: a search allocates nothing.
class NavMeshNodePool
{
public:
    NavMeshNodePool(int capacity, int hashSize);
    ~NavMeshNodePool();
    NavMeshNodePool(const NavMeshNodePool&) = delete;
    NavMeshNodePool& operator=(const NavMeshNodePool&) = delete;

    bool IsReady() const { return m_Nodes != nullptr; }
    void Clear();
    // The reference's node, made when the pool has room; null when it is full.
    NavMeshNode* GetNode(NavMeshPolyRef ref);
    NavMeshNode* FindNode(NavMeshPolyRef ref) const;
    uint32_t IndexOf(const NavMeshNode* node) const { return uint32_t(node - m_Nodes); }
    NavMeshNode* NodeAt(uint32_t index) const { return m_Nodes + index; }
    int GetCount() const { return m_Count; }
    int GetCapacity() const { return m_Capacity; }

    static uint32_t HashRef(NavMeshPolyRef ref);

private:
    NavMeshNode* m_Nodes;
    uint16_t* m_First;
    uint16_t* m_Next;
    int m_Capacity;
    int m_HashSize;
    int m_Count;
};

// The open list: a binary min-heap on the nodes' totals.
class NavMeshNodeQueue
{
public:
    explicit NavMeshNodeQueue(int capacity);
    ~NavMeshNodeQueue();
    NavMeshNodeQueue(const NavMeshNodeQueue&) = delete;
    NavMeshNodeQueue& operator=(const NavMeshNodeQueue&) = delete;

    bool IsReady() const { return m_Heap != nullptr; }
    void Clear() { m_Count = 0; }
    bool Empty() const { return m_Count == 0; }
    void Push(NavMeshNode* node);
    NavMeshNode* Pop();
    // The node's total went down: it moves up.
    void Modify(NavMeshNode* node);

private:
    void BubbleUp(int index, NavMeshNode* node);
    void TrickleDown(int index, NavMeshNode* node);

    NavMeshNode** m_Heap;
    int m_Capacity;
    int m_Count;
};
