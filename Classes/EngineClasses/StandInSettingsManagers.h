#pragma once

// The render settings' class post-initialisation, run at graphics start-up while their class is still to
// come: makes the built-in textures once a device exists.
void RenderSettingsPostInitialize();
