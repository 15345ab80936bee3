#include "Runtime/RenderLoops/Camera/CubemapFiltering.h"

bool BlendCubemaps(Texture*, Texture*, RenderTexture*, float)
{
    return false;
}

int FilterCubemapMips(RenderTexture*, RenderTexture*, uint32_t, uint32_t, int, int, bool)
{
    return -1;
}

float GetCubemapFilterSampleLevel(int, int)
{
    return 0.0f;
}

void SetupDisplayPixelViewport(int) {}
void SetViewportFromRect(const Rectf&) {}
void ForgetCubemapFilterMaterials() {}
