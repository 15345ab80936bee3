#include "Classes/EngineClasses/StandInSettingsManagers.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"

PLIMO_REGISTER_CLASS(GraphicsSettings, 30);

void RenderSettingsPostInitialize()
{
    if (GetUncheckedGfxDevice() != nullptr)
        GenerateBuiltinTextures();
}
