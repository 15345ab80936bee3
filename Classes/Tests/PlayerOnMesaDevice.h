#pragma once

#include "Classes/Startup/PlayerServices.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"

// The player started in this process on the fixture's Mesa device and its 64 x 64 back buffer, which
// the player's graphics start-up finds as its own.
class PlayerOnMesaDevice : public DrawDeviceFixture
{
protected:
    void SetUp() override
    {
        UseMesa();
        DrawDeviceFixture::SetUp();
        s_Device = device;
    }
    void TearDown() override
    {
        // A device the engine took is the engine's to let go; one it never took (the case ran in a process
        // of its own, or stopped before the player's graphics started) is still the fixture's.
        DestroyGfxDevice();
        if (s_Taken)
            device = nullptr;
        s_Taken = false;
        s_Device = nullptr;
        DrawDeviceFixture::TearDown();
    }
    static void StartPlayerWithGraphics(const char* bundle)
    {
        static const char* const kArguments[] = {"player"};
        PlatformPreInit(1, kArguments);
        InstallPlayerServices(bundle);
        SetGfxDeviceFactory([](int) -> GfxDevice* {
            s_Taken = true;
            return s_Device;
        });
        PlatformInitApplication(bundle);
        // As the application controller does once it made its OpenGL ES 3 context.
        SetSelectedRenderingAPI(3);
        PlatformInitGraphics(false);
    }

private:
    static inline GfxDeviceGLES* s_Device = nullptr;
    static inline bool s_Taken = false;
};
