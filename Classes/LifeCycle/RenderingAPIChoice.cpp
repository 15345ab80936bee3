/*
 * Remembers the rendering API and the Metal objects chosen at launch, as plain unowned values
 * without locking. The EAGL context is not recorded here: it is asked of the graphics platform
 * services on each call.
 */
#include "Classes/LifeCycle/RenderingAPIChoice.h"

#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"

namespace
{
int s_RenderingAPI = 0;
void* s_MetalBundle = nullptr;
void* s_MetalDevice = nullptr;
} // namespace

int PlimoSelectedRenderingAPI()
{
    return s_RenderingAPI;
}

void* MainEAGLContext()
{
    return GetMasterGraphicsContext();
}

void* MetalFrameworkBundle()
{
    return s_MetalBundle;
}

void* MainMetalDevice()
{
    return s_MetalDevice;
}

void RecordRenderingAPI(int api)
{
    s_RenderingAPI = api;
}

void RecordMetalObjects(void* bundle, void* device)
{
    s_MetalBundle = bundle;
    s_MetalDevice = device;
}
