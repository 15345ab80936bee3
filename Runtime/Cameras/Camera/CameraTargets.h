#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RenderTexture;

// What render textures ask of the cameras; start-up installs these as the render textures' camera hooks.

// The current camera's rounded pixel size; false without a current camera.
bool GetCurrentCameraPixelSize(int* width, int* height);
// The current camera's rounded pixel rectangle while it renders; false otherwise.
bool GetRenderingCameraPixelRect(RectInt* rect);
// The texture is going: every camera targeting it gets none, with an error for an enabled camera; the
// current camera stops rendering into it.
void ReleaseCameraTargetTexture(RenderTexture* texture);
// The texture's surfaces are going: cameras drawing into them draw into none, with an error for an
// enabled camera that was given them as explicit target buffers.
void ReleaseCameraTargetSurfaces(RenderTexture* texture);
