/*
 * Looks up the blend tree a state plays for a motion set, and rewrites the clip identifiers of old
 * states into indices in place. Both step over missing tables and entries.
 */
#include "Runtime/Animation/Kinevra/StateMachine/StateMachineConstants.h"

namespace kinevra
{
const BlendTreeConstant* GetBlendTreeConstant(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.m_BlendTreeIndexCount || state.m_BlendTreeConstantIndexArray.IsNull())
        return nullptr;
    const int32_t index = state.m_BlendTreeConstantIndexArray[motionSet];
    if (index < 0 || static_cast<uint32_t>(index) >= state.m_BlendTreeCount || state.m_BlendTreeConstantArray.IsNull())
        return nullptr;
    return state.m_BlendTreeConstantArray[static_cast<uint32_t>(index)].Get();
}

void ConvertLeafClipIDs(StateConstant& state, const LeafInfoConstant* leafInfo, uint32_t leafInfoCount)
{
    if (leafInfo == nullptr || state.m_BlendTreeConstantArray.IsNull())
        return;
    for (uint32_t t = 0; t < state.m_BlendTreeCount; ++t)
    {
        BlendTreeConstant* tree = state.m_BlendTreeConstantArray[t].Get();
        if (tree == nullptr || tree->m_NodeArray.IsNull())
            continue;
        for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
        {
            BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
            if (node == nullptr)
                continue;
            // Kept apart from the field, so that an index just written is not matched against
            // later entries as if it were an identifier.
            const uint32_t stored = node->m_ClipID;
            for (uint32_t k = 0; k < leafInfoCount; ++k)
            {
                const LeafInfoConstant& entry = leafInfo[k];
                // An entry with offset 10 whose third identifier matches gives clip index 12.
                for (uint32_t l = 0; l < entry.m_Count && !entry.m_IDArray.IsNull(); ++l)
                    if (entry.m_IDArray[l] == stored)
                        node->m_ClipID = entry.m_IndexOffset + l;
            }
        }
    }
}
} // namespace kinevra
