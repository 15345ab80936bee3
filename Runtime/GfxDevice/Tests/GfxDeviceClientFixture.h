#pragma once

#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/CommandLogDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include <regex>
#include <sstream>
#include <string>
#include <vector>

inline CommandLogDevice* s_MadeDevice = nullptr;
inline bool s_MakeDevices = true;

inline GfxDevice* MakeLogDevice(int)
{
    if (!s_MakeDevices)
        return nullptr;
    s_MadeDevice = PLIMO_NEW(CommandLogDevice, kMemGfxDevice)();
    return s_MadeDevice;
}

// No render thread, operations run at once; recorded and run at the waits; recorded for the render thread.
constexpr uint32_t kDirectClient = 0;
constexpr uint32_t kThreadedWithoutThread = kGfxClientNoRenderThread | kGfxCreateThreaded;
constexpr uint32_t kThreadedClient = kGfxCreateThreaded;

inline std::string Text(const void* pointer)
{
    std::ostringstream text;
    text << pointer;
    return text.str();
}

// A client around a device that logs what it is asked, made through the device creation call with
// explicit flags. The log is read only after the client has waited for everything recorded.
class ClientFixture
{
public:
    explicit ClientFixture(uint32_t flags)
    {
        s_MadeDevice = nullptr;
        s_MakeDevices = true;
        SetGfxDeviceFactory(&MakeLogDevice);
        device = CreateGfxDeviceClient(kGfxRendererOpenGLES3x, flags);
        client = dynamic_cast<GfxDeviceClient*>(device);
        real = s_MadeDevice;
        if (real != nullptr)
            real->destroyed = &realDestroyed;
    }
    ~ClientFixture()
    {
        Destroy();
        SetGfxDeviceFactory(nullptr);
    }
    void Destroy()
    {
        if (device != nullptr)
            PLIMO_DELETE(device, kMemGfxDevice);
        device = nullptr;
        client = nullptr;
    }

    // Waits for everything recorded, then gives the device's calls since the last look without the
    // calls that only hand the device between threads.
    std::vector<std::string> TakeCalls(bool keepPointers = false)
    {
        client->FinishRendering();
        std::vector<std::string> calls;
        static const std::regex pointer("0x[0-9a-f]+");
        for (const std::string& call : real->calls)
        {
            if (call == "FinishRendering()" || call == "AcquireThreadOwnership()" ||
                call == "ReleaseThreadOwnership()" || call == "OnRenderThreadAttached()")
                continue;
            calls.push_back(keepPointers ? call : std::regex_replace(call, pointer, "P"));
        }
        real->calls.clear();
        return calls;
    }

    GfxDevice* device = nullptr;
    GfxDeviceClient* client = nullptr;
    CommandLogDevice* real = nullptr;
    bool realDestroyed = false;
};
