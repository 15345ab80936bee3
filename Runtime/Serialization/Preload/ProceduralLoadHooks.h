#pragma once

// The loads' view of the procedural-material system above them; start-up fills it. Loads wait for the
// procedural work they start, so a loaded material's textures are ready when its load is done. An empty
// hook answers as if there were no system.
struct ProceduralLoadHooks
{
    // A loading thread's step begins; called from that thread.
    void (*countLoad)() = nullptr;
    // Procedural work is queued, being generated or awaiting upload.
    bool (*isProcessing)() = nullptr;
    // The system's main-thread step on behalf of the loads; stopping is the preload manager's stop bit.
    void (*update)(bool stopping) = nullptr;
    // Returns once no procedural work is left (main thread).
    void (*waitForAll)() = nullptr;
};
// Set once at start-up, before any loading thread runs.
void SetProceduralLoadHooks(const ProceduralLoadHooks& hooks);

void CountProceduralLoad();
bool IsProceduralWorkPending();
void UpdateProceduralWork(bool stopping);
void WaitForProceduralWork();
