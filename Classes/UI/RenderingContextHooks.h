#pragma once

// Installs the platform layer's hooks of the OpenGL ES device: the main display's context as the
// rendering context, presenting through the application controller, and the final blit's program.
// Called once by the application's start-up, before the device is made.
void InstallRenderingContextHooks();
