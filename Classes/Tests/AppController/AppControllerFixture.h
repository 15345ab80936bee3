#pragma once

#include "Classes/AppController/AppControllerRendering.h"
#include "Classes/AppController/PlimoAppController.h"
#include "Classes/Display/DisplayManager.h"
#include "Classes/Tests/AppController/RecordingEngine.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/RunLoop.h"
#include "Platform/UIKit/Views.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"

#include <gtest/gtest.h>

// An application controller on a recording engine, installed as the application's delegate, with the
// kit and the platform flags fresh for each case. Launch runs the launch; Start also the first
// activation and the start on the next turn.
class AppControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedEntryHooks = GetPlatformEntryHooks();
        Reset();
        controller = PLIMO_NEW(PlimoAppController, kMemDefault)(engine);
        uikit::Application::Shared().SetDelegate(controller);
    }

    void TearDown() override
    {
        uikit::Application::Shared().SetDelegate(nullptr);
        PLIMO_DELETE(controller, kMemDefault);
        Reset();
        // The launch installs the controller's sensors and touches for every later start of the player.
        GetPlatformEntryHooks() = savedEntryHooks;
    }

    static void Reset()
    {
        DisplayManager::DestroyForTests();
        uikit::RunLoop::Main().Reset();
        uikit::NotificationCenter::Default().Reset();
        uikit::Application::Shared().ResetForTests();
        uikit::Screen::ResetForTests();
        ResetPlatformFlags();
        ResetRenderingAPIForTests();
    }

    void Launch() { controller->DidFinishLaunching(uikit::Application::Shared(), nullptr); }

    void Start()
    {
        Launch();
        controller->DidBecomeActive(uikit::Application::Shared());
        uikit::RunLoop::Main().RunOneTurn();
        engine.Take();
        engine.framesWithoutPresent.clear();
    }

    // One turn of the main run loop: a display-link tick once the engine has started.
    void Tick() { uikit::RunLoop::Main().RunOneTurn(); }

    int Count(const std::vector<std::string>& calls, const std::string& call)
    {
        int count = 0;
        for (const std::string& c : calls)
            count += c == call;
        return count;
    }

    RecordingEngine engine;
    PlimoAppController* controller = nullptr;
    PlatformEntryHooks savedEntryHooks;
};
