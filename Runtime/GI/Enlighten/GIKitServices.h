#pragma once

// Hands the GI kit the engine's memory (label "GI") and log. Installed once at start-up, removed last
// at shutdown.
void InstallGIKitServices();
void RemoveGIKitServices();
