/*
 * Generates the built-in textures at graphics start-up, but only if a device exists.
 */
#include "Classes/EngineClasses/StandInSettingsManagers.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"

void RenderSettingsPostInitialize()
{
    if (GetUncheckedGfxDevice() != nullptr)
        GenerateBuiltinTextures();
}
