#pragma once

// Starts the engine in this process as plimo-player starts it in batch mode: the platform's early set-up,
// the one start-up function, the application and the graphics. Loading the first scene is left to the case.
void StartPlayerInProcess(const char* bundle);
