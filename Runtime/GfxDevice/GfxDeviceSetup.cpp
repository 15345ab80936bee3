#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
GfxDevice* s_Device = nullptr;
GfxDeviceFactory s_Factory = nullptr;
} // namespace

GfxDevice& CurrentGfxDevice()
{
    return *s_Device;
}

GfxDevice* CurrentGfxDevicePtr()
{
    return s_Device;
}

bool IsGfxDevice()
{
    return s_Device != nullptr;
}

void SetGfxDeviceFactory(GfxDeviceFactory factory)
{
    s_Factory = factory;
}

bool InitializeGfxDevice()
{
    if (s_Device != nullptr)
        return true;
    if (s_Factory != nullptr && !IsBatchMode())
        s_Device = s_Factory();
    else
        s_Device = PLIMO_NEW(NullGfxDevice, kMemGfxDevice)();
    return s_Device != nullptr;
}

void DestroyGfxDevice()
{
    if (s_Device == nullptr)
        return;
    s_Device->FinishRendering();
    PLIMO_DELETE(s_Device, kMemGfxDevice);
    s_Device = nullptr;
}

core::string GetGraphicsCapsSupportMessage()
{
    return core::string();
}

core::string CheckGPURequirements(const GraphicsCaps& caps)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const int renderer = s_Device != nullptr ? s_Device->GetRenderer() : kGfxRendererNull;
    return CheckGPURequirements(caps, renderer, settings != nullptr ? settings->GetActiveColorSpace() : -1);
}
