#include "Platform/UIKit/RunLoop.h"

namespace uikit
{
void DisplayLink::AddToRunLoop(RunLoop& loop)
{
    if (m_Loop != nullptr)
        return;
    m_Loop = &loop;
    loop.m_Links.push_back(this);
}

void DisplayLink::Invalidate()
{
    if (m_Loop == nullptr)
        return;
    dynamic_array<DisplayLink*>& links = m_Loop->m_Links;
    for (size_t i = 0; i < links.size(); ++i)
    {
        if (links[i] == this)
        {
            links.erase(links.begin() + i);
            break;
        }
    }
    m_Loop = nullptr;
}

RunLoop& RunLoop::Main()
{
    static RunLoop s_Main;
    return s_Main;
}

void RunLoop::PerformNextTurn(RunLoopBlock block, void* context)
{
    m_NextTurn.push_back({block, context, 0});
}

void RunLoop::PerformAfterTick(uint64_t tick, RunLoopBlock block, void* context)
{
    m_AfterTick.push_back({block, context, tick});
}

void RunLoop::AddTurnObserver(RunLoopBlock block, void* context)
{
    m_Observers.push_back({block, context, 0});
}

bool RunLoop::RunOneTurn()
{
    // Blocks queued while this turn runs wait for the next one.
    m_Running.swap(m_NextTurn);
    for (const Entry& entry : m_Running)
        entry.block(entry.context);
    m_Running.clear();

    // A link invalidated or added by an action changes the list: walk a copy and skip the gone ones.
    dynamic_array<DisplayLink*> links(m_Links, kMemTempAlloc);
    for (DisplayLink* link : links)
    {
        bool stillAdded = false;
        for (DisplayLink* current : m_Links)
            stillAdded |= current == link;
        if (!stillAdded || link->m_Paused)
            continue;
        link->m_Action(link->m_Target);
        ++m_Ticks;
        for (size_t i = 0; i < m_AfterTick.size();)
        {
            if (m_AfterTick[i].tick > m_Ticks)
            {
                ++i;
                continue;
            }
            const Entry entry = m_AfterTick[i];
            m_AfterTick.erase(m_AfterTick.begin() + i);
            entry.block(entry.context);
        }
    }

    for (size_t i = 0; i < m_Observers.size(); ++i)
        m_Observers[i].block(m_Observers[i].context);
    return !m_NextTurn.empty() || !m_Links.empty();
}

void RunLoop::Run()
{
    m_Stopped = false;
    while (!m_Stopped && RunOneTurn())
    {
    }
}

void RunLoop::Reset()
{
    for (DisplayLink* link : m_Links)
        link->m_Loop = nullptr;
    m_Links.clear();
    m_NextTurn.clear();
    m_AfterTick.clear();
    m_Observers.clear();
    m_Ticks = 0;
    m_InputPumps = 0;
    m_Stopped = false;
}
} // namespace uikit
