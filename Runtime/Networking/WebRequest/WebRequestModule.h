#pragma once

// The web-request module's life in the engine: initialised with the engine's modules (only then can
// requests be made), stepped every frame, shut down at quit (requests in flight are aborted).
void InitializeWebRequestModule();
void CleanupWebRequestModule();
void UpdateWebRequests();
