#pragma once

// Stands in for the iOS device information and the application's idle timer: the device model, the
// processor count from the system, and whether the screen may dim.

// The device model string; "iPhone" until a test or the start-up sets another. Never null.
const char* GetPlatformDeviceModel();
// Copies the model (null restores the default).
void SetPlatformDeviceModel(const char* model);

// Processors online, at least 1.
int GetPlatformProcessorCount();

// The application's idle-timer-disabled property; false until set.
bool GetPlatformIdleTimerDisabled();
void SetPlatformIdleTimerDisabled(bool disabled);
