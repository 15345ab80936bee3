/*
 * Ties the global illumination runtime to the engine's start-up and clean-up. The start function
 * creates the runtime and then hooks up its frame step, the default falloff table and the choice
 * of irradiance format; the teardown takes the hooks out and destroys the runtime.
 */
#include "Classes/Startup/GIStages.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"

namespace
{
void ChooseIrradianceFormat()
{
    // Runs as a callback once the graphics capabilities are computed, because the choice depends
    // on them: the shared-exponent format if it can be sampled, otherwise RGBA32.
    const GraphicsFormat format = GetGraphicsFormatFromTextureFormat(kTexFormatRGB9e5Float, false);
    SetIrradianceOutputFormat(IsFormatSampleable(GetGraphicsCaps(), format, kFormatQueryExact) ? kTexFormatRGB9e5Float
                                                                                               : kTexFormatRGBA32);
}

LightFalloff::Table* DefaultFalloffTable()
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    // Null tells the caller that no manager exists at the moment.
    return manager != nullptr ? &manager->GetDefaultFalloffTable() : nullptr;
}

void TearDownGI()
{
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    // Every hook set by StartGI is removed before the runtime is destroyed, so a hook added there
    // needs its counterpart here, above the last call.
    hub.cleanupEngineFirst.Unregister(&TearDownGI);
    hub.graphicsCapsComputed.Unregister(&ChooseIrradianceFormat);
    PlayerLoopCallbacks[kSlotGIUpdate] = nullptr;
    LightFalloff::SetDefaultTableQuery(nullptr);
    DestroyEnlightenRuntime();
}

void StartGI(void*)
{
    CreateEnlightenRuntime();
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.cleanupEngineFirst.Register(&TearDownGI);
    PlayerLoopCallbacks[kSlotGIUpdate] = &EnlightenRuntimeFrameStep;
    LightFalloff::SetDefaultTableQuery(&DefaultFalloffTable);
    hub.graphicsCapsComputed.Register(&ChooseIrradianceFormat);
}
} // namespace

void InstallGIStages()
{
    // The runtime goes before the clean-up's other steps; should those run without it, this removes it.
    RegisterRuntimeInitializeAndCleanup::Register(&StartGI, [](void*) { TearDownGI(); }, 0, nullptr);
}
