#pragma once

// Installs the platform layer's hooks of the OpenGL ES device: the main display's context as the
// rendering context, presenting through the application controller, and the final blit's program.
// The Metal device's hooks likewise: the main display's queue, its drawable taken on first use of the
// screen's colour surface, and the end of its frame after presenting.
// Called once by the application's start-up, before the device is made.
void InstallRenderingContextHooks();
