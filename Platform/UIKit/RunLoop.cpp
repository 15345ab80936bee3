#include "Platform/UIKit/RunLoop.h"

#include "Runtime/Core/Memory/MemoryManager.h"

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
    // Never destroyed: the loop outlives the engine's memory, which ends before the process does.
    static RunLoop* s_Main = PLIMO_NEW(RunLoop, kMemDefault)();
    return *s_Main;
}

void RunLoop::PerformNextTurn(RunLoopBlock block, void* context)
{
    m_NextTurn.push_back({block, context, 0});
}

void RunLoop::PerformAfterTick(uint64_t tick, RunLoopBlock block, void* context)
{
    m_AfterTick.push_back({block, context, tick});
}

bool RunLoop::HasTurnObserver(RunLoopBlock block, void* context) const
{
    for (const Entry& entry : m_Observers)
        if (entry.block == block && entry.context == context)
            return true;
    return false;
}

void RunLoop::AddTurnObserver(RunLoopBlock block, void* context)
{
    m_Observers.push_back({block, context, 0});
}

bool RunLoop::RunOneTurn()
{
    // The links of this turn are those added before it: a link made during the turn first fires on the
    // next one. A link invalidated meanwhile is skipped. The copy allocates nothing, since a turn may run
    // after the engine has released its memory.
    DisplayLink* links[kMaxDisplayLinks];
    const size_t linkCount = m_Links.size() < kMaxDisplayLinks ? m_Links.size() : kMaxDisplayLinks;
    for (size_t i = 0; i < linkCount; ++i)
        links[i] = m_Links[i];

    // The display's pace first, then the input that arrived meanwhile, so a frame sees the newest.
    if (m_Hooks.waitForDisplay != nullptr)
    {
        for (size_t l = 0; l < linkCount; ++l)
        {
            if (links[l]->m_Paused)
                continue;
            m_Hooks.waitForDisplay(m_Hooks.context, links[l]->m_FrameInterval);
            break;
        }
    }
    if (m_Hooks.pumpEvents != nullptr)
        m_Hooks.pumpEvents(m_Hooks.context);

    // Blocks queued while this turn runs wait for the next one.
    m_Running.swap(m_NextTurn);
    for (const Entry& entry : m_Running)
        entry.block(entry.context);
    m_Running.clear();

    for (size_t l = 0; l < linkCount; ++l)
    {
        DisplayLink* link = links[l];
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
    m_Hooks = RunLoopHooks();
    m_Ticks = 0;
    m_InputPumps = 0;
    m_Stopped = false;
}
} // namespace uikit
