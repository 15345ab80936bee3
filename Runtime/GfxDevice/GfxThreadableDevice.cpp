/*
 * Gives threadable devices their defaults: the main-thread shader call only logs an error and
 * binds nothing, and the attach notification does nothing.
 */
#include "Runtime/GfxDevice/GfxThreadableDevice.h"

#include "Runtime/Core/Logging/LogMessage.h"

void GfxThreadableDevice::SetShadersMainThread(const ShaderLab::SubProgram* const*,
                                               const ShaderPropertySheet*, const ShaderPropertySheet*)
{
    LogReport(kLogModeError, 0,
              "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxThreadableDevice::OnRenderThreadAttached()
{
}
