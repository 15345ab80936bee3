#pragma once

// Stands in for the iOS device information and the application's idle timer: the device model and its
// generation, the processor count and memory size from the system, and whether the screen may dim.

// The device model string; "iPhone" until a test or the start-up sets another. Never null.
const char* GetPlatformDeviceModel();
// Copies the model (null restores the default). A generation already computed stays, as on a device
// whose model never changes: set the model before anything asks.
void SetPlatformDeviceModel(const char* model);

// Processors online, at least 1.
int GetPlatformProcessorCount();

// The application's idle-timer-disabled property; false until set.
bool GetPlatformIdleTimerDisabled();
void SetPlatformIdleTimerDisabled(bool disabled);

// The generation number of a model string ("iPhone5,3" is 17; any other "iPhone"/"iPad"/"iPod" model
// 10001/10002/10003; anything else 0), and that of the current model.
int DeviceGenerationFromModel(const char* model);
// Cached once known; an unknown model (0) is asked again on the next call.
int GetDeviceGeneration();
void ForgetDeviceGenerationForTests();
// Screen density of a generation in dots per inch, 0 for generations without a known screen.
float DeviceDPIFromGeneration(int generation);

// Physical memory in MB, 0 when unknown: the system's page count, else the free, active, inactive and
// locked memory of /proc/meminfo. A value set here (tests) replaces the system's until 0 is set.
int GetPhysicalMemoryMB();
// The fallback's sum from a /proc/meminfo text, in MB; 0 when none of its lines are there.
int MemoryMBFromMeminfo(const char* text);
void SetPhysicalMemoryMB(int megabytes);
