#pragma once

#include "Runtime/Animation/Kinevra/Constants/Human.h"

// Short ways from a human bone to its skeleton node, axes and pose entries.
namespace kinevra
{
inline int32_t HumanNode(const Human& human, int32_t bone)
{
    return human.m_HumanBoneIndex[bone];
}

inline bool HasHumanBone(const Human& human, int32_t bone)
{
    return human.m_HumanBoneIndex[bone] >= 0;
}

// The identity axes stand in for a node without a record, so frame maths stays defined.
inline const Axes& NodeAxes(const Skeleton& skeleton, int32_t node)
{
    static const Axes kNoAxes;
    const int32_t id = skeleton.m_Node[node].m_AxesId;
    return id >= 0 ? skeleton.m_AxesArray[id] : kNoAxes;
}

inline const Axes& HumanAxes(const Human& human, int32_t bone)
{
    return NodeAxes(*human.m_Skeleton, HumanNode(human, bone));
}

inline int32_t NodeParent(const Skeleton& skeleton, int32_t node)
{
    return skeleton.m_Node[node].m_ParentId;
}

inline const float3& HumanPosition(const Human& human, const SkeletonPose& global, int32_t bone)
{
    return global.m_X[HumanNode(human, bone)].t;
}
} // namespace kinevra
