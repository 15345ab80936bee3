#include "Runtime/Animation/Playables/Playable.h"

#include <limits>

Playable::Playable(PlayableKind kind)
    : m_Inputs(kMemDirector), m_Duration(std::numeric_limits<double>::max()), m_Kind(kind)
{
}

Playable::~Playable()
{
    ReleaseHandle();
}

PlayableHandle Playable::GetHandle()
{
    if (m_HandleNode == nullptr)
        m_HandleNode = GetPlayableHandleNodePool().Take(this);
    return {m_HandleNode, m_HandleNode->version};
}

void Playable::ReleaseHandle()
{
    if (m_HandleNode == nullptr)
        return;
    GetPlayableHandleNodePool().Return(m_HandleNode);
    m_HandleNode = nullptr;
}

bool Playable::SetInputCount(int32_t count)
{
    if (count < 0)
        return false;
    const size_t old = m_Inputs.size();
    m_Inputs.resize_uninitialized(static_cast<size_t>(count));
    for (size_t i = old; i < m_Inputs.size(); ++i)
        m_Inputs[i] = Input{0.0f, nullptr};
    m_Flags |= kFlagChanged;
    return true;
}

void Playable::SetTime(double time)
{
    m_PreviousTime = time;
    m_Time = time;
    m_Flags |= kFlagTimeSet;
}
