#pragma once

// The rendering API chosen at launch and what the choice made, for the displays below the application
// controller as for the controller that chooses. Main thread only.
int PlimoSelectedRenderingAPI();
void* MainEAGLContext();
void* MetalFrameworkBundle();
void* MainMetalDevice();
// The controller's choice; 0 forgets it.
void RecordRenderingAPI(int api);
// The Metal framework and device the choice made; both null where Metal was not made.
void RecordMetalObjects(void* bundle, void* device);
