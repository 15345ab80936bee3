#pragma once

// Hands the render loops this subsystem's side of their lighting services.
void InstallLightingServices();
