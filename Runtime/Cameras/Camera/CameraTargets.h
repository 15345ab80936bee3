#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RenderTexture;

// What render textures ask of the cameras; start-up installs these as the render textures' camera hooks.

// The current camera's rounded pixel size; false without a current camera.
bool GetCurrentCameraPixelSize(int* width, int* height);
// The current camera's rounded pixel rectangle while it renders; false otherwise.
bool GetRenderingCameraPixelRect(RectInt* rect);
// Every camera targeting the texture gets none, with an error for an active camera; the current camera
// stops rendering into it.
void ReleaseCameraTargetTexture(RenderTexture* texture);
