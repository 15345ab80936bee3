#pragma once

#include "Runtime/Serialization/Preload/ProceduralLoadHooks.h"

#include <atomic>
#include <vector>

// Procedural work the loads see through their hooks: a count of outstanding work that each main-thread
// step lowers unless held, with every step's stop bit and the loads counted.
struct ProceduralLoadRecorder
{
    static ProceduralLoadRecorder& Get()
    {
        static ProceduralLoadRecorder recorder;
        return recorder;
    }

    void Install(int work)
    {
        outstanding.store(work);
        held.store(false);
        loads.store(0);
        steps.clear();
        ProceduralLoadHooks hooks;
        hooks.countLoad = [] { Get().loads.fetch_add(1); };
        hooks.isProcessing = [] { return Get().outstanding.load() > 0; };
        hooks.update = [](bool stopping)
        {
            ProceduralLoadRecorder& recorder = Get();
            recorder.steps.push_back(stopping);
            if (!recorder.held.load())
                recorder.outstanding.fetch_sub(1);
        };
        SetProceduralLoadHooks(hooks);
    }
    static void Uninstall() { SetProceduralLoadHooks(ProceduralLoadHooks()); }

    std::atomic<int> outstanding{0};
    std::atomic<bool> held{false};
    std::atomic<int> loads{0};
    // Main thread only.
    std::vector<bool> steps;
};
