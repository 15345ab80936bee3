#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// Stands in for the main run loop and the display link: blocks performed on the next turn, display links
// that fire once per turn back to back (no display paces them), and blocks waiting for a link tick.
namespace uikit
{
typedef void (*RunLoopBlock)(void* context);

class RunLoop;

// A frame timer: its action runs once per turn of the run loop it was added to, unless paused.
class DisplayLink
{
public:
    DisplayLink(RunLoopBlock action, void* target) : m_Action(action), m_Target(target) {}
    void AddToRunLoop(RunLoop& loop);
    // Removes the link from its run loop; it never fires again.
    void Invalidate();
    bool IsValid() const { return m_Loop != nullptr; }
    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }
    // Display refreshes per frame; kept for callers, ticks are not paced by a display.
    void SetFrameInterval(int32_t interval) { m_FrameInterval = interval; }
    int32_t GetFrameInterval() const { return m_FrameInterval; }

private:
    friend class RunLoop;
    RunLoopBlock m_Action;
    void* m_Target;
    RunLoop* m_Loop = nullptr;
    bool m_Paused = false;
    int32_t m_FrameInterval = 1;
};

// What a window system gives the loop: its events, delivered at the start of every turn, and the pace of
// the display (before a turn's links fire, a wait given the first link's frame interval). Unset, a turn
// neither waits nor takes input.
struct RunLoopHooks
{
    void (*pumpEvents)(void* context) = nullptr;
    void (*waitForDisplay)(void* context, int32_t frameInterval) = nullptr;
    void* context = nullptr;
};

class RunLoop
{
public:
    // Links beyond this many in one loop do not fire.
    static constexpr size_t kMaxDisplayLinks = 16;

    static RunLoop& Main();

    // Runs the block at the start of the next turn ("perform after a delay of 0"), in the order given.
    void PerformNextTurn(RunLoopBlock block, void* context);
    // Runs the block right after the display-link tick of that number (ticks count from 1); a tick already
    // past runs it after the next tick.
    void PerformAfterTick(uint64_t tick, RunLoopBlock block, void* context);
    // Called at the end of every turn.
    void AddTurnObserver(RunLoopBlock block, void* context);
    bool HasTurnObserver(RunLoopBlock block, void* context) const;
    uint64_t GetTickCount() const { return m_Ticks; }

    // One turn: the blocks queued before it, then each display link added before it that is not paused
    // (each fire is a tick, followed by the blocks waiting for it), then the observers. False when nothing is
    // left that could ever run.
    bool RunOneTurn();
    // Turns until Stop or until nothing is left; a stop request ends the loop after its turn.
    void Run();
    void Stop() { m_Stopped = true; }

    // Lets pending input events through between frames; the desktop has none, so it only counts.
    void AcceptInput() { ++m_InputPumps; }
    uint64_t GetInputPumpCount() const { return m_InputPumps; }

    void SetHooks(const RunLoopHooks& hooks) { m_Hooks = hooks; }
    const RunLoopHooks& GetHooks() const { return m_Hooks; }

    // Forgets every block, link, observer, hook and count (tests).
    void Reset();

private:
    friend class DisplayLink;
    struct Entry
    {
        RunLoopBlock block;
        void* context;
        uint64_t tick;
    };
    dynamic_array<Entry> m_NextTurn{kMemDefault};
    dynamic_array<Entry> m_AfterTick{kMemDefault};
    dynamic_array<Entry> m_Observers{kMemDefault};
    dynamic_array<DisplayLink*> m_Links{kMemDefault};
    dynamic_array<Entry> m_Running{kMemDefault};
    RunLoopHooks m_Hooks;
    uint64_t m_Ticks = 0;
    uint64_t m_InputPumps = 0;
    bool m_Stopped = false;
};
} // namespace uikit
