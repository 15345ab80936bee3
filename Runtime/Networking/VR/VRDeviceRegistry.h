#pragma once

#include "Runtime/Networking/VR/VRDevicePlugin.h"

#include <cstddef>
#include <cstdint>

class RuntimeInitializeAndCleanupTable;

// The VR devices native plug-ins announce, kept only when the build settings list them among the
// enabled VR devices. Nothing here activates a device. Main thread only.

// Copies the descriptor when its name equals an enabled VR device's, ASCII letters compared without
// case; a descriptor of the same name announced before is dropped, so the newer copy ends the list. The
// name ends at its NUL or at the descriptor's end.
void RegisterVRDevice(const void* descriptor);
// The active VR device's answer; without one (always, in this player) null.
void* QueryActiveVRDevice();

size_t GetVRDeviceCount();
// A copy of kPluginVRDeviceDescriptorSize bytes; null past the list.
const uint8_t* GetVRDeviceDescriptor(size_t index);
void ForgetVRDevicesForTests();

// Registers the record (order 0, no clean-up) that publishes the two-entry interface in the plug-in
// interface registry at runtime initialisation.
void RegisterVRDevicePluginInterface(RuntimeInitializeAndCleanupTable& table);
