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
        // The engine lets its device go; the fixture then finds none of its own left.
        DestroyGfxDevice();
        device = nullptr;
        DrawDeviceFixture::TearDown();
    }
    static void StartPlayerWithGraphics(const char* bundle)
    {
        static const char* const kArguments[] = {"player"};
        PlatformPreInit(1, kArguments);
        InstallPlayerServices(bundle);
        SetGfxDeviceFactory([](int) -> GfxDevice* { return s_Device; });
        PlatformInitApplication(bundle);
        // As the application controller does once it made its OpenGL ES 3 context.
        SetSelectedRenderingAPI(3);
        PlatformInitGraphics(false);
    }

private:
    static inline GfxDeviceGLES* s_Device = nullptr;
};
