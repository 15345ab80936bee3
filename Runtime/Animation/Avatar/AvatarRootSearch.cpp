/*
 * Scores the transforms under a root by how much of a skeleton they reproduce and picks the best.
 * FindAvatarRoot flattens the hierarchy into a list, then scores candidates either by walking
 * skeleton and transforms together on path hashes or by comparing the names of direct children.
 * The walk hands unfinished CRC registers down, so hashing a child costs its own name and not the
 * whole path.
 */
#include "Runtime/Animation/Avatar/AvatarRootSearch.h"

#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <cstring>

namespace
{
constexpr uint32_t kRootRegister = 0xFFFFFFFFu;

const char* NameOf(const Transform& transform)
{
    return transform.GetName();
}
} // namespace

uint32_t ExtendPathHash(uint32_t parentRegister, const char* name)
{
    uint32_t value = parentRegister;
    if (value != kRootRegister)
        value = CRC32Update(value, "/", 1);
    return CRC32Update(value, name, std::strlen(name));
}

Transform* FindChildByPathHash(Transform& transform, uint32_t parentRegister, uint32_t identifier,
                               uint32_t& childRegister, int32_t start)
{
    const int32_t count = transform.GetChildrenCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // Wraps round the children: with four of them and start 2 the order is 2, 3, 0, 1. Without
        // children the loop never runs, so the remainder by zero is not reached.
        Transform& child = transform.GetChild((start + i) % count);
        const uint32_t value = ExtendPathHash(parentRegister, NameOf(child));
        // Identifiers are finished hashes, hence the complement here; the caller gets the
        // uncomplemented register, which can be extended further.
        if (~value == identifier)
        {
            childRegister = value;
            return &child;
        }
    }
    return nullptr;
}

int32_t CountHierarchyMatches(Transform& transform, const kinevra::Skeleton& skeleton, int32_t node,
                              uint32_t parentRegister)
{
    int32_t total = 0;
    int32_t found = 0;
    const int32_t count = int32_t(skeleton.m_Count);
    // Starting at node relies on children being stored after their parent.
    for (int32_t j = node; j < count; ++j)
    {
        if (skeleton.m_Node[j].m_ParentId != node)
            continue;
        uint32_t childRegister = 0;
        // When the transforms keep the skeleton's order, starting at the number already found hits
        // at the first try.
        Transform* child =
            FindChildByPathHash(transform, parentRegister, skeleton.m_ID[j], childRegister, found);
        if (child == nullptr)
            continue;
        total += 1 + CountHierarchyMatches(*child, skeleton, j, childRegister);
        ++found;
    }
    return total;
}

int32_t CountDirectChildMatches(Transform& transform, const uint32_t* identifiers, uint32_t count)
{
    int32_t matches = 0;
    for (int32_t c = 0; c < transform.GetChildrenCount(); ++c)
    {
        const char* name = NameOf(transform.GetChild(c));
        const uint32_t hash = ComputeCRC32(name, std::strlen(name));
        for (uint32_t i = 0; i < count; ++i)
            if (identifiers[i] == hash)
                ++matches;
    }
    return matches;
}

void CollectHierarchy(Transform& transform, dynamic_array<Transform*>& list)
{
    list.push_back(&transform);
    for (int32_t c = 0; c < transform.GetChildrenCount(); ++c)
        CollectHierarchy(transform.GetChild(c), list);
}

Transform* FindAvatarRoot(const kinevra::Skeleton& skeleton, const uint32_t* identifiers, Transform& root,
                          bool hierarchical)
{
    dynamic_array<Transform*> list(kMemTempAlloc);
    list.reserve(size_t(skeleton.m_Count) * 2);
    CollectHierarchy(root, list);
    int32_t best = 0;
    Transform* result = nullptr;
    const size_t size = list.size();
    for (size_t i = 0; i < size; ++i)
    {
        Transform& candidate = *list[i];
        // The candidate stands for node 0, which earns no point itself. The flat score reads
        // m_Count identifiers, so the array must hold that many.
        const int32_t score = hierarchical
                                  ? CountHierarchyMatches(candidate, skeleton, 0, kRootRegister)
                                  : CountDirectChildMatches(candidate, identifiers, skeleton.m_Count);
        if (score > best)
        {
            best = score;
            result = &candidate;
        }
        // No later candidate can beat a best that is at least the number left.
        if (size_t(best) >= size - 1 - i)
            break;
    }
    return result;
}
