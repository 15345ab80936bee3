#include "Runtime/Animation/Playables/PlayableOutput.h"

PlayableOutput::~PlayableOutput()
{
    if (m_HandleNode != nullptr)
        GetOutputHandleNodePool().Return(m_HandleNode);
}

PlayableOutputHandle PlayableOutput::GetHandle()
{
    if (m_HandleNode == nullptr)
        m_HandleNode = GetOutputHandleNodePool().Take(this);
    return {m_HandleNode, m_HandleNode->version};
}

bool PlayableOutput::SetSourcePlayable(Playable* playable)
{
    if (playable == nullptr)
    {
        m_Source = {nullptr, 0};
        return true;
    }
    if (playable->GetKind() != kPlayableKindGeneric && playable->GetKind() != m_Kind)
        return false;
    m_Changed = true;
    m_Source = playable->GetHandle();
    return true;
}

Playable* PlayableOutput::GetSourcePlayable() const
{
    return m_Source.IsValid() ? static_cast<Playable*>(m_Source.node->target) : nullptr;
}
