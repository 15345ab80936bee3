/*
 * Provides the storage of a path search: nodes looked up by polygon reference, and a binary heap
 * that yields the node with the lowest total. Nodes sit in one array and are handed out in order,
 * while hash chains run through 16-bit indices with 0xFFFF ending a chain. The queue holds
 * pointers into that array, so a search clears both together, and a total lowered in place must be
 * followed by Modify.
 */
#include "Runtime/Navigation/Query/NavMeshNodePool.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>

NavMeshNodePool::NavMeshNodePool(int capacity, int hashSize)
    : m_Nodes(nullptr), m_First(nullptr), m_Next(nullptr), m_Capacity(capacity), m_HashSize(hashSize),
      m_Count(0)
{
    // Index 0xFFFF is the end mark, so capacity stops at 65535, whose last index is 65534. The
    // bucket count must be a power of two because lookups mask the hash with m_HashSize - 1. A
    // refused size leaves m_Nodes null, which IsReady reports.
    if (capacity <= 0 || capacity > 65535 || hashSize <= 0 || (hashSize & (hashSize - 1)) != 0)
        return;
    m_Nodes = static_cast<NavMeshNode*>(
        AllocateWithLabel(sizeof(NavMeshNode) * size_t(capacity), alignof(NavMeshNode), kMemAI));
    m_First = static_cast<uint16_t*>(
        AllocateWithLabel(sizeof(uint16_t) * size_t(hashSize), alignof(uint16_t), kMemAI));
    m_Next = static_cast<uint16_t*>(
        AllocateWithLabel(sizeof(uint16_t) * size_t(capacity), alignof(uint16_t), kMemAI));
    if (m_Nodes == nullptr || m_First == nullptr || m_Next == nullptr)
    {
        FreeWithLabel(m_Nodes, kMemAI);
        FreeWithLabel(m_First, kMemAI);
        FreeWithLabel(m_Next, kMemAI);
        m_Nodes = nullptr;
        return;
    }
    std::memset(m_Next, 0xFF, sizeof(uint16_t) * size_t(capacity));
    Clear();
}

NavMeshNodePool::~NavMeshNodePool()
{
    if (m_Nodes == nullptr)
        return;
    FreeWithLabel(m_Nodes, kMemAI);
    FreeWithLabel(m_First, kMemAI);
    FreeWithLabel(m_Next, kMemAI);
}

void NavMeshNodePool::Clear()
{
    // Emptying the bucket heads is enough: a node's m_Next entry is written again when its index
    // is handed out.
    std::memset(m_First, 0xFF, sizeof(uint16_t) * size_t(m_HashSize));
    m_Count = 0;
}

uint32_t NavMeshNodePool::HashRef(NavMeshPolyRef ref)
{
    uint64_t k = ref;
    k = ~k + (k << 18);
    k ^= k >> 31;
    k *= 21;
    k ^= k >> 11;
    k *= 65;
    k ^= k >> 22;
    return uint32_t(k);
}

NavMeshNode* NavMeshNodePool::FindNode(NavMeshPolyRef ref) const
{
    for (uint16_t i = m_First[HashRef(ref) & uint32_t(m_HashSize - 1)]; i != 0xFFFF; i = m_Next[i])
        if (m_Nodes[i].ref == ref)
            return &m_Nodes[i];
    return nullptr;
}

NavMeshNode* NavMeshNodePool::GetNode(NavMeshPolyRef ref)
{
    const uint32_t bucket = HashRef(ref) & uint32_t(m_HashSize - 1);
    for (uint16_t i = m_First[bucket]; i != 0xFFFF; i = m_Next[i])
        if (m_Nodes[i].ref == ref)
            return &m_Nodes[i];
    if (m_Count >= m_Capacity)
        return nullptr;
    const uint16_t index = uint16_t(m_Count++);
    NavMeshNode& node = m_Nodes[index];
    node.cost = 0;
    node.total = 0;
    node.state = 0;
    node.ref = ref;
    // The new node becomes the head of its chain. Its position is not set here; the caller fills
    // it in.
    m_Next[index] = m_First[bucket];
    m_First[bucket] = index;
    return &node;
}

NavMeshNodeQueue::NavMeshNodeQueue(int capacity) : m_Heap(nullptr), m_Capacity(capacity), m_Count(0)
{
    if (capacity > 0)
        m_Heap = static_cast<NavMeshNode**>(
            AllocateWithLabel(sizeof(NavMeshNode*) * size_t(capacity), alignof(NavMeshNode*), kMemAI));
}

NavMeshNodeQueue::~NavMeshNodeQueue()
{
    FreeWithLabel(m_Heap, kMemAI);
}

void NavMeshNodeQueue::BubbleUp(int index, NavMeshNode* node)
{
    while (index > 0)
    {
        const int parent = (index - 1) / 2;
        if (!(node->total < m_Heap[parent]->total))
            break;
        m_Heap[index] = m_Heap[parent];
        index = parent;
    }
    m_Heap[index] = node;
}

void NavMeshNodeQueue::TrickleDown(int index, NavMeshNode* node)
{
    int child = 2 * index + 1;
    while (child < m_Count)
    {
        if (child + 1 < m_Count && m_Heap[child + 1]->total < m_Heap[child]->total)
            ++child;
        m_Heap[index] = m_Heap[child];
        index = child;
        child = 2 * index + 1;
    }
    // The gap sank to the bottom without being compared with node, so node may be smaller than its
    // new ancestors and has to climb back.
    BubbleUp(index, node);
}

void NavMeshNodeQueue::Push(NavMeshNode* node)
{
    if (m_Count >= m_Capacity)
        return;
    ++m_Count;
    BubbleUp(m_Count - 1, node);
}

NavMeshNode* NavMeshNodeQueue::Pop()
{
    // Reads the heap without a check, so the caller must have seen Empty return false.
    NavMeshNode* top = m_Heap[0];
    --m_Count;
    if (m_Count > 0)
        TrickleDown(0, m_Heap[m_Count]);
    return top;
}

void NavMeshNodeQueue::Modify(NavMeshNode* node)
{
    // Finds the node by a linear scan, as nodes do not store their heap position; one that is not
    // queued is ignored.
    for (int i = 0; i < m_Count; ++i)
        if (m_Heap[i] == node)
        {
            BubbleUp(i, node);
            return;
        }
}
