#pragma once

#include "Runtime/Animation/Kinevra/Constants/Skeleton.h"
#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class Transform;

// Finding, under an Animator's game object, the transform whose subtree reproduces an avatar's skeleton
// best. Nodes are known by the CRC-32 of their slash-separated path below the avatar root; the walk
// carries the running register (before the final complement), 0xFFFFFFFF standing for the root.

// The register of a parent path extended by one name ("/" first unless the parent is the root).
uint32_t ExtendPathHash(uint32_t parentRegister, const char* name);
// The first child, trying from position start round the children, whose path hash is the identifier.
Transform* FindChildByPathHash(Transform& transform, uint32_t parentRegister, uint32_t identifier,
                               uint32_t& childRegister, int32_t start);
// How many skeleton nodes below node the transform's subtree reproduces.
int32_t CountHierarchyMatches(Transform& transform, const kinevra::Skeleton& skeleton, int32_t node,
                              uint32_t parentRegister);
// How many (direct child, identifier) pairs match by the child's name alone.
int32_t CountDirectChildMatches(Transform& transform, const uint32_t* identifiers, uint32_t count);
// The transform and all its descendants, each before its children.
void CollectHierarchy(Transform& transform, dynamic_array<Transform*>& list);
// The best-scoring transform of the root's hierarchy, the first met among equals; null when none
// scores. The search stops once no later candidate could score more than the best.
Transform* FindAvatarRoot(const kinevra::Skeleton& skeleton, const uint32_t* identifiers, Transform& root,
                          bool hierarchical);
