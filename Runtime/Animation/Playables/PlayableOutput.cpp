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
