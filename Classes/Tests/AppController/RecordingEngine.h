/*
 * Takes the engine's place behind the application controller: many calls are appended as text to
 * one list, in order, and questions are answered from public fields that a test sets. Take hands
 * over the list and empties it, so each comparison covers just what happened since the last one.
 * Some overrides leave no entry, so an exact list of calls says nothing about them.
 */
#pragma once

#include "Classes/LifeCycle/AppControllerEngine.h"
#include "Classes/LifeCycle/PlatformFlags.h"

#include <string>
#include <vector>

// An engine that records what the application controller asks of it, with answers a case sets.
class RecordingEngine : public AppControllerEngine
{
public:
    std::vector<std::string> calls;
    bool batchMode = true;
    bool paused = false;
    int32_t backgroundBehavior = 0;
    int32_t targetFrameRate = 30;
    std::vector<int> apiList = {2};
    bool autorotation = false;
    int32_t requestedOrientation = 3;
    bool orientationPending = false;
    int antiAliasing = 0;
    // Whether a frame was marked as not to be presented, per player-loop run.
    std::vector<bool> framesWithoutPresent;

    void Record(const std::string& call) { calls.push_back(call); }
    // The calls since the last Take.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        // Swapping leaves calls empty, so no separate clear is needed.
        taken.swap(calls);
        return taken;
    }

    bool IsBatchMode() override { return batchMode; }
    void StartWithoutGraphics(const char*) override { Record("StartWithoutGraphics"); }
    void StartGraphics(int resetFlag) override { Record("StartGraphics " + std::to_string(resetFlag)); }
    void LoadFirstScene() override { Record("LoadFirstScene"); }
    void UpdateInput() override { Record("UpdateInput"); }
    void RunPlayerLoop() override
    {
        Record("RunPlayerLoop");
        // The flag is sampled during the run, since it can differ from one frame to the next: the
        // first start expects true, then false.
        framesWithoutPresent.push_back(frameWithoutPresent);
    }
    void Shutdown() override { Record("Shutdown"); }
    bool IsPaused() override { return paused; }
    void WillPause() override { Record("WillPause"); }
    void WillResume() override { Record("WillResume"); }
    void Pause(int pause) override
    {
        Record("Pause " + std::to_string(pause));
        // Kept in step with the request, so IsPaused answers from the last Pause unless a test
        // sets the field itself.
        paused = pause != 0;
    }
    void SetFocus(bool focused) override { Record(focused ? "SetFocus true" : "SetFocus false"); }
    void OnLowMemory() override { Record("OnLowMemory"); }
    int32_t BackgroundBehavior() override { return backgroundBehavior; }
    int32_t TargetFrameRate() override { return targetFrameRate; }
    int RenderingAPIList(int maxCount, int* apis) override
    {
        int count = 0;
        for (int api : apiList)
        {
            // Entries past maxCount are dropped: 3, 3, 3, 2 with room for three yields 3, 3, 3 and
            // the count 3.
            if (count < maxCount)
                apis[count++] = api;
        }
        return count;
    }
    void ShowPendingKeyboard() override {}
    bool AutorotationEnabled() override { return autorotation; }
    int32_t RequestedOrientation() override { return requestedOrientation; }
    bool OrientationChangePending() override
    {
        // The question itself is recorded, which lets tests see that a tick checked the
        // orientation even when it ran no frame.
        Record("OrientationChangePending");
        return orientationPending;
    }
    // Clears the pending flag without an entry, so the next tick does not find the same request
    // again.
    void OrientationRequestApplied() override { orientationPending = false; }
    bool OrientationAllowed(int) override { return true; }
    void OrientationChanged() override { Record("OrientationChanged"); }
    bool UsesSystemAutorotation() override { return false; }
    int32_t ViewSizeChanged(uint32_t, uint32_t, int32_t orientation) override { return orientation; }
    void RenderingResolution(int32_t* width, int32_t* height) override
    {
        *width = 0;
        *height = 0;
    }
    int AntiAliasingSamples() override { return antiAliasing; }
    bool LinearColorSpace() override { return false; }
    bool DepthStencilDisabled() override { return false; }
    void SetMainSurfaces(RenderSurfaceBase*, RenderSurfaceBase*) override { Record("SetMainSurfaces"); }
    void UpdateDisplays(int displayCount) override
    {
        Record("UpdateDisplays " + std::to_string(displayCount));
    }
};
