#include "Runtime/GfxDevice/GfxThreadableDevice.h"

#include "Runtime/Core/Logging/LogMessage.h"

void GfxThreadableDevice::SetShadersMainThread(const ShaderLab::SubProgram* const*,
                                               const ShaderPropertySheet*, const ShaderPropertySheet*)
{
    LogMessage("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead", 0,
               __FILE__, __LINE__, kLogModeError, 0);
}

void GfxThreadableDevice::OnRenderThreadAttached()
{
}
