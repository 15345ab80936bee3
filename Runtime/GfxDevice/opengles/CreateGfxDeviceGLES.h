#pragma once

class GfxDevice;

// The OpenGL ES device for renderer 8 (OpenGL ES 2), 11 (OpenGL ES 3, its level from the platform's API
// choice) or 17 (desktop core), initialised on the master context; null when it would not initialise.
GfxDevice* CreateGfxDeviceGLES(int rendererId);
