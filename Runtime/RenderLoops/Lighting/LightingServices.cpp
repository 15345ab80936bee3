#include "Runtime/RenderLoops/Lighting/LightingServices.h"

namespace
{
LightingServices s_LightingServices;
}

void SetLightingServices(const LightingServices& services)
{
    s_LightingServices = services;
}

const LightingServices& GetLightingServices()
{
    return s_LightingServices;
}
