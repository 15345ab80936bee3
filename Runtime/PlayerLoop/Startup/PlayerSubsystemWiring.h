#pragma once

// Connects the frame, start-up and platform entries to the time, input and screen managers. Entries
// that are already filled (by tests or another subsystem) are kept.
void InstallPlayerManagerServices();
